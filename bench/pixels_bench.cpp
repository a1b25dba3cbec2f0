// Times the pixel work behind the board: one flaming-cursor tick (field step, draw, restore) on both board
// sizes, and the box resampling of each sheet for the 10 x 10 board.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/engine_unit.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

namespace
{

// Median of Runs timings of Body, each over Reps calls, in microseconds per call.
template <class F> double MedianMicros(int Runs, int Reps, F Body)
{
    std::vector<double> t;
    for (int r = 0; r < Runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Reps; ++i)
            Body();
        const std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - start;
        t.push_back(d.count() / Reps);
    }
    std::nth_element(t.begin(), t.begin() + Runs / 2, t.end());
    return t[static_cast<std::size_t>(Runs / 2)];
}

} // namespace

int main()
{
    SetCursorStyle(1);
    for (int n : {8, 10}) {
        BoardSize = n;
        const int side = BackBufferSideFor(n), sq = SquareSizeFor(n);
        CreateBackBuffer(side, side);
        {
            TBlockLock lock(BackBuffer.get());
            std::fill(lock.Pixels(), lock.Pixels() + side * side, 0x00304050u);
        }
        const int x = 20 + 3 * sq, y = (n - 1 - 4) * sq + 19;
        const double us = MedianMicros(15, 2000, [&] {
            FireStep();
            DrawCursorEffect(x, y, true);
            RestoreCursorCell(x, y);
        });
        std::printf("flaming cursor tick %2d x %-2d  %8.2f us\n", n, n, us);
    }
    struct Sheet {
        const char *name;
        int w, h;
    };
    for (const Sheet s : {Sheet{"Figs1", 915, 488}, Sheet{"Figs2", 1525, 488}, Sheet{"Help", 2440, 122}}) {
        const std::vector<std::uint32_t> src(static_cast<std::size_t>(s.w * s.h), 0x00806040u);
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(s.w / 61 * 49 * (s.h / 61 * 49)));
        const double us = MedianMicros(
            7, 5, [&] { ResampleImage(src.data(), dst.data(), s.w, s.h, s.w / 61 * 49, s.h / 61 * 49); });
        std::printf("resample %-5s %4d x %-3d  %8.0f us\n", s.name, s.w, s.h, us);
    }
    FreeSkinImages();
}
