// One showing of the intro: its data loaded from the program's resources, its renderer and its animation
// thread. Creating it starts the animation (IntroStart); destroying it stops the thread and frees
// everything (IntroStop).
#pragma once

#include "presentation/intro_data.h"
#include "presentation/intro_render.h"
#include "presentation/intro_thread.h"

#include <cstdint>

class TIntro
{
  public:
    // Loads the data from the resources and starts the thread with a seed of its own. Throws
    // EResourceError when a resource is missing or damaged.
    TIntro();
    // The same from given data and seed.
    TIntro(TIntroData data, std::uint32_t seed);
    ~TIntro() = default;
    TIntro(const TIntro &) = delete;
    TIntro &operator=(const TIntro &) = delete;

    // The paint step: takes a copy of the animation values and renders a new frame when they changed
    // since the last one, or when there is no frame yet. Returns true when it rendered.
    bool UpdateFrame();

    // The frame to show (380 x 260, bottom-up).
    std::span<const std::uint32_t> Frame() const { return renderer.Frame(); }
    const TIntroRenderer &Renderer() const { return renderer; }
    TIntroThread &Thread() { return thread; }
    // The values the last frame was rendered from.
    const TIntroVars &IntroRenderVars() const { return renderVars; }

  private:
    TIntroRenderer renderer;
    TIntroThread thread;
    TIntroVars renderVars;
    bool haveFrame = false;
};
