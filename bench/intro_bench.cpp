// Times the About box intro: a whole frame of the built-in intro (all seven passes) over a stretch of its
// animation, pass by pass on a typical frame, and unpacking the packed pictures. The intro shows at most
// 40 frames a second, so a frame's budget is well under 25 ms; a few milliseconds leave the main thread
// free.
#include "presentation/intro_data.h"
#include "presentation/intro_render.h"
#include "presentation/intro_thread.h"
#include "presentation/resources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace
{

using TClock = std::chrono::steady_clock;

double Micros(TClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Mean microseconds of f over n runs.
double Time(int n, const std::function<void()> &f)
{
    const auto start = TClock::now();
    for (int i = 0; i < n; ++i)
        f();
    return Micros(TClock::now() - start) / n;
}

} // namespace

int main()
{
    TIntroRenderer r(IntroLoadData());
    TIntroMotion m;
    std::minstd_rand random(1);
    std::vector<double> frames;
    for (int t = 0; t < 3000; ++t) {
        m.Tick(r.Data().ScrollWrap, [&random] { return static_cast<std::int32_t>(random() % 100); });
        const auto start = TClock::now();
        r.RenderFrame(m.Vars());
        frames.push_back(Micros(TClock::now() - start));
    }
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames)
        sum += f;
    std::printf("whole frame:        mean %7.1f us, median %7.1f us, slowest 1%% %7.1f us\n",
                sum / frames.size(), frames[frames.size() / 2], frames[frames.size() * 99 / 100]);

    const TIntroVars v = m.Vars();
    std::printf("  message + fade:   %7.1f us\n", Time(500, [&] {
                    r.DrawGlyphText(IntroWidth - v.ScrlPos, 5, r.Data().ScrollGlyphs);
                    r.FadeTextEdges();
                }));
    std::printf("  mesh:             %7.1f us\n", Time(500, [&] {
                    r.ClearMeshBuffers();
                    r.RenderMesh(v);
                }));
    std::printf("  background:       %7.1f us\n", Time(500, [&] { r.DrawBackground(v); }));
    std::printf("  mesh layer:       %7.1f us\n", Time(500, [&] { r.ComposeMeshLayer(); }));
    std::printf("  front image:      %7.1f us\n", Time(500, [&] { r.ComposeFrontImage(); }));

    std::vector<std::uint8_t> out(BackImageSize);
    const char *names[] = {"INTRO_FONTIM", "INTRO_FRONTIM_ENG", "INTRO_BACKFONE"};
    const std::size_t sizes[] = {FontStripSize, FrontImageSize, BackImageSize};
    for (int i = 0; i < 3; ++i) {
        out.resize(sizes[i]);
        std::printf("unpack %-18s %7.1f us for %zu bytes\n", names[i],
                    Time(50, [&] { UnpackResource(names[i], out); }), sizes[i]);
    }
    return 0;
}
