// Times the board view: a whole DrawBoard, and the 35 ms animation tick while a flip plays with the flaming
// cursor on the board, on both board sizes. Each flip tick is timed on its own; the mean and the slowest
// 1 % are printed. The tick's budget is 0.2 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/engine_unit.h"
#include "engine/new_game.h"
#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

namespace
{

using TClock = std::chrono::steady_clock;

double Micros(TClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A sheet of the right size with a pattern in it; the pixels' values do not change the work.
std::unique_ptr<TMemBlock> PatternImage(std::int32_t w, std::int32_t h)
{
    auto block = TMemBlock::Create(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const TBlockLock lock(block.get());
    for (std::int32_t i = 0; i < w * h; ++i)
        lock.Pixels()[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
    return block;
}

void MakeSkins(std::int32_t n, std::int32_t figureStyle)
{
    const std::int32_t sq = SquareSizeFor(n);
    LinehImage = PatternImage(LinehWidth, LinehHeight);
    LinevImage = PatternImage(LinevWidth, LinevHeight);
    FigureImageWidth = FigureFrameCount(figureStyle) * sq, FigureImageHeight = FigureBandCount * sq;
    FigureImage = PatternImage(FigureImageWidth, FigureImageHeight);
    HelpImageWidth = HelpFrameCount * sq, HelpImageHeight = HelpBandCount * sq;
    HelpImage = PatternImage(HelpImageWidth, HelpImageHeight);
    CreateBackBuffer(BackBufferSideFor(n), BackBufferSideFor(n));
}

void Put(std::int32_t n, std::int32_t c, std::int32_t r, std::uint8_t v)
{
    Boards[0][static_cast<std::size_t>(CellOf(n, c, r))] = v;
}

// A position where colour 2 playing the top-right corner turns a whole row, a whole column and the long
// diagonal: 3 x (n - 2) discs, the heaviest flip a move can make along three lines.
std::int32_t HeavyMovePosition(std::int32_t n)
{
    for (std::int32_t c = 0; c < n; ++c)
        for (std::int32_t r = 0; r < n; ++r)
            Put(n, c, r, CellEmpty);
    Put(n, 0, 0, White), Put(n, n - 1, n - 1, White), Put(n, 0, n - 1, White);
    for (std::int32_t k = 1; k <= n - 2; ++k)
        Put(n, k, 0, Black), Put(n, n - 1, k, Black), Put(n, n - 1 - k, k, Black);
    return CellOf(n, n - 1, 0);
}

// Colour 2's first move on the start position: one disc placed, one turned.
std::int32_t OpeningPosition(std::int32_t n)
{
    InitBoard();
    return CellOf(n, n / 2 - 1, n / 2 + 1);
}

struct TTickTimes {
    double Mean = 0, P99 = 0;
};

// Plays the move's flip Flips times and times every tick; the cursor moves to the next square each tick.
TTickTimes TimeFlipTicks(TBoardView &view, std::int32_t n, std::int32_t (*position)(std::int32_t), int flips)
{
    std::vector<double> t;
    for (int i = 0; i < flips; ++i) {
        const std::int32_t sq = position(n);
        view.DrawBoard();
        view.Repaint();
        view.ClearDirtyRects();
        view.SaveBoardSnapshot();
        Boards[0][static_cast<std::size_t>(sq)] = White;
        MakeMove(Boards[0], sq, White, Black);
        view.PrepareFlipAnimation();
        while (view.MoveAnimationEnabled) {
            view.NewPosX = (view.NewPosX + 1) % n;
            const auto start = TClock::now();
            view.AnimationTimerTimer();
            view.ClearDirtyRects();
            t.push_back(Micros(TClock::now() - start));
        }
    }
    std::sort(t.begin(), t.end());
    TTickTimes out;
    for (double v : t)
        out.Mean += v / static_cast<double>(t.size());
    out.P99 = t[t.size() * 99 / 100];
    return out;
}

} // namespace

int main()
{
    AnimationOn = true;
    SetCursorStyle(1);
    SetFireSeed(7);
    std::printf("%-8s %-7s %14s %30s %30s\n", "board", "figures", "DrawBoard us",
                "opening flip tick us mean/p99", "heavy flip tick us mean/p99");
    for (std::int32_t n : {8, 10}) {
        BoardSize = n;
        NewGame();
        for (std::int32_t style : {0, 1}) {
            MakeSkins(n, style);
            TBoardView view;
            view.SetStyleFrames(style, 0);
            view.CursorAnimationEnabled = true;
            constexpr int draws = 400;
            const auto start = TClock::now();
            for (int i = 0; i < draws; ++i)
                view.DrawBoard();
            const double draw = Micros(TClock::now() - start) / draws;
            const TTickTimes opening = TimeFlipTicks(view, n, OpeningPosition, 400);
            const TTickTimes heavy = TimeFlipTicks(view, n, HeavyMovePosition, 400);
            std::printf("%2d x %-3d %-7d %14.1f %20.1f / %6.1f %20.1f / %6.1f\n", n, n, style, draw,
                        opening.Mean, opening.P99, heavy.Mean, heavy.P99);
        }
    }
    FreeSkinImages();
    return 0;
}
