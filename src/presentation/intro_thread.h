// The intro's animation thread: every 25 ms it advances the values the renderer draws from. The main
// thread takes a copy of them under the thread's lock; nothing else is shared.
#pragma once

#include "presentation/intro_render.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

// The thread's variables, with their start values.
struct TIntroMotion {
    std::int32_t ddr = 1;          // direction of the swing: +1 or -1
    std::int32_t dr = 0;           // swing value, changing by ddr every tick
    std::int32_t dr_t = 0;         // this tick's speed: dr limited to -80..80
    std::int32_t rotlim = 150;     // the swing's current limit: 150 plus 0..99
    std::int32_t rot = 0;          // background rotation, 0..32767
    std::int32_t ScrlPos = 0;      // message scroll position, 0..ScrollWrap
    std::int32_t dist = 0x1000000; // background zoom, 8.24 fixed point
    std::int32_t x = 0;            // texture offsets, 8.24 fixed point, wrapping
    std::int32_t y = 0;
    std::int32_t alfa = 1536; // mesh angles, 0..2047
    std::int32_t beta = 40;
    std::int32_t gamma = 0;

    // One tick: the speed follows the swing, the background turns, drifts and zooms with it, the swing
    // reverses past its limit (drawing a new limit from random, which yields 0..99), the message moves
    // one pixel and the mesh turns one step.
    template <class Random> void Tick(std::int32_t ScrollWrap, Random &&random);

    // The values the renderer reads.
    TIntroVars Vars() const { return {rot, ScrlPos, dist, x, y, alfa, beta, gamma}; }
};

class TIntroThread
{
  public:
    // The start values, with a swing limit drawn from the seed; the thread itself starts with Resume.
    TIntroThread(std::int32_t ScrollWrap, std::uint32_t Seed);
    // Terminates the thread and waits for it: no thread outlives its object.
    ~TIntroThread();
    TIntroThread(const TIntroThread &) = delete;
    TIntroThread &operator=(const TIntroThread &) = delete;

    // Starts the tick loop (at a raised priority where the system allows). Does nothing the second time.
    void Resume();
    // Ends the tick loop at once; a tick in progress completes first.
    void Terminate();
    bool Running() const { return worker.joinable(); }

    // Copies the animation values into renderVars and returns true when any of them differs from it;
    // returns false and leaves it alone when all are equal.
    bool copyvars(TIntroVars &renderVars);
    // A copy of every variable.
    TIntroMotion Motion() const;

  private:
    void Execute();
    // 0..99, for the swing's next limit.
    std::int32_t Random100();

    const std::int32_t scrollWrap;
    std::minstd_rand random;
    mutable std::mutex lock;
    std::condition_variable wake;
    bool terminated = false;
    TIntroMotion motion;
    std::thread worker;
};

template <class Random> void TIntroMotion::Tick(std::int32_t ScrollWrap, Random &&random)
{
    dr_t = dr < -80 ? -80 : dr > 80 ? 80 : dr;
    rot += dr_t;
    if (rot > 32767) rot -= 32768;
    if (rot < 0) rot += 32768;
    // The drift wraps modulo 2^32, like the texture coordinates it feeds.
    const auto drift = static_cast<std::uint32_t>(dr_t) << 18;
    x = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + drift);
    y = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + drift);
    const std::int32_t zoom = dr_t * 512;
    if (dist > 0x800000 && dr_t < 0)
        dist += zoom;
    else if (dist < 0x2000000 && dr_t > 0)
        dist += zoom;
    if ((ddr > 0 && dr > rotlim) || (ddr < 0 && dr < -rotlim)) {
        rotlim = 150 + random();
        ddr = -ddr;
    }
    dr += ddr;
    if (++ScrlPos > ScrollWrap) ScrlPos = 0;
    ++gamma;
    for (std::int32_t *a : {&alfa, &beta, &gamma})
        if (*a > 2047) *a -= 2048;
}
