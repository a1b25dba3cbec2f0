#include "presentation/intro.h"

#include <random>

TIntro::TIntro() : TIntro(IntroLoadData(), std::random_device{}()) {}

TIntro::TIntro(TIntroData data, std::uint32_t seed)
    : renderer(std::move(data)), thread(renderer.Data().ScrollWrap, seed)
{
    thread.Resume();
}

bool TIntro::UpdateFrame()
{
    // The first paint always renders: the frame holds nothing of this showing yet.
    if (!thread.copyvars(renderVars) && haveFrame) return false;
    renderer.RenderFrame(renderVars);
    haveFrame = true;
    return true;
}
