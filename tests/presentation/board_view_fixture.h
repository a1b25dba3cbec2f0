// A board view over skins made in memory. Every skin pixel holds its own image tag and memory position,
// so a pixel of the back buffer tells exactly which picture, column and row it was copied from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/engine_unit.h"
#include "engine/new_game.h"
#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

inline void PrintTo(const TWindowRect &r, std::ostream *os)
{
    *os << "{" << r.Left << ", " << r.Top << ", " << r.Width << ", " << r.Height << "}";
}

enum TSkinTag : std::uint32_t { TagLineh = 1, TagLinev = 2, TagFigure = 3, TagHelp = 4 };

// Image tag in bits 21-23, memory row in bits 12-20, column in bits 0-11; the fourth byte stays 0.
constexpr std::uint32_t SkinCode(std::uint32_t tag, std::int32_t x, std::int32_t row)
{
    return tag << 21 | static_cast<std::uint32_t>(row) << 12 | static_cast<std::uint32_t>(x);
}

inline std::unique_ptr<TMemBlock> CodedImage(std::uint32_t tag, std::int32_t w, std::int32_t h)
{
    auto block = TMemBlock::Create(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    auto *p = static_cast<std::uint32_t *>(block->Lock());
    for (std::int32_t row = 0; row < h; ++row)
        for (std::int32_t x = 0; x < w; ++x)
            p[row * w + x] = SkinCode(tag, x, row);
    block->Unlock();
    return block;
}

class BoardViewTest : public ::testing::Test
{
  protected:
    TBoardView View;

    void TearDown() override
    {
        FreeSkinImages();
        AnimationOn = ShowAvailMoves = ShowPrevMove = NetGame = false;
        EngineRunning = false;
        BoardSize = 8;
    }

    // A new game on a board of size with coded skins of the figure style, a drawn board and a repainted
    // surface, the plain cursor on (0, 0) and the tick given to the cursor.
    void Start(std::int32_t size, std::int32_t figureStyle = 0)
    {
        BoardSize = size;
        NewGame();
        AnimationOn = ShowAvailMoves = ShowPrevMove = true;
        NetGame = false;
        HelpSet = 0;
        SetCursorStyle(0);
        MakeSkins(figureStyle);
        View.SetStyleFrames(figureStyle, 0);
        View.CursorAnimationEnabled = true;
        View.DrawBoard();
        View.Repaint();
        View.ClearDirtyRects();
    }

    void MakeSkins(std::int32_t figureStyle)
    {
        const std::int32_t sq = SquareSizeFor(BoardSize);
        LinehImage = CodedImage(TagLineh, LinehWidth, LinehHeight);
        LinevImage = CodedImage(TagLinev, LinevWidth, LinevHeight);
        FigureImageWidth = FigureFrameCount(figureStyle) * sq;
        FigureImageHeight = FigureBandCount * sq;
        FigureImage = CodedImage(TagFigure, FigureImageWidth, FigureImageHeight);
        HelpImageWidth = HelpFrameCount * sq;
        HelpImageHeight = HelpBandCount * sq;
        HelpImage = CodedImage(TagHelp, HelpImageWidth, HelpImageHeight);
        CreateBackBuffer(BackBufferSideFor(BoardSize), BackBufferSideFor(BoardSize));
    }

    std::int32_t Sq() const { return View.SqSize(); }

    std::vector<std::uint32_t> Buffer() const
    {
        auto *p = static_cast<std::uint32_t *>(BackBuffer->Lock());
        std::vector<std::uint32_t> copy(p, p + BackBufferWidth * BackBufferHeight);
        BackBuffer->Unlock();
        return copy;
    }
    std::uint32_t BufferPixel(std::int32_t x, std::int32_t row) const
    {
        return Buffer()[static_cast<std::size_t>(row * BackBufferWidth + x)];
    }
    // The surface as a bottom-up copy, comparable with Buffer().
    std::vector<std::uint32_t> Surface() const
    {
        const std::uint32_t *p = View.SurfacePixels();
        return {p, p + View.SurfaceWidth() * View.SurfaceHeight()};
    }

    // Disc sheet pixel of band and frame at (dx, drow) inside the square, rows bottom-up.
    std::uint32_t FigurePixel(std::int32_t band, std::int32_t frame, std::int32_t dx, std::int32_t drow) const
    {
        return SkinCode(TagFigure, frame * Sq() + dx, (7 - band) * Sq() + drow);
    }
    std::uint32_t HelpPixel(bool even, std::int32_t frame, std::int32_t dx, std::int32_t drow) const
    {
        return SkinCode(TagHelp, frame * Sq() + dx, (even ? Sq() : 0) + drow);
    }
    // True when every pixel of square (c, r) in the back buffer is picture(dx, drow).
    template <class Picture> bool SquareIs(std::int32_t c, std::int32_t r, Picture picture) const
    {
        const std::vector<std::uint32_t> buffer = Buffer();
        const std::int32_t x = View.SquareX(c), row = View.SquareRow(r);
        for (std::int32_t drow = 0; drow < Sq(); ++drow)
            for (std::int32_t dx = 0; dx < Sq(); ++dx)
                if (buffer[static_cast<std::size_t>((row + drow) * BackBufferWidth + x + dx)] !=
                    picture(dx, drow))
                    return false;
        return true;
    }
    bool SquareShows(std::int32_t c, std::int32_t r, std::int32_t band, std::int32_t frame) const
    {
        return SquareIs(
            c, r, [&](std::int32_t dx, std::int32_t drow) { return FigurePixel(band, frame, dx, drow); });
    }
    TWindowRect SquareRect(std::int32_t c, std::int32_t r) const
    {
        return {View.SquareX(c), View.WindowY(r), Sq(), Sq()};
    }
    std::uint8_t &Cell(std::int32_t c, std::int32_t r) const
    {
        return Boards[0][static_cast<std::size_t>(CellOf(BoardSize, c, r))];
    }
    // Plays a legal move on the live board the way the move code does.
    void PlayMove(std::int32_t c, std::int32_t r)
    {
        const std::int32_t sq = CellOf(BoardSize, c, r);
        ASSERT_TRUE(IsLegalMove(Boards[0], sq, static_cast<std::uint8_t>(SideToMove),
                                static_cast<std::uint8_t>(OpponentOfSideToMove())));
        View.SaveBoardSnapshot();
        Boards[0][static_cast<std::size_t>(sq)] = static_cast<std::uint8_t>(SideToMove);
        MakeMove(Boards[0], sq, static_cast<std::uint8_t>(SideToMove),
                 static_cast<std::uint8_t>(OpponentOfSideToMove()));
        View.PrepareFlipAnimation();
        SideToMove = OpponentOfSideToMove();
    }
};

// Plain cursor colours as they show after the blend at weight 1.
inline constexpr std::uint32_t OuterFrameEven = 0xEFC358;
inline constexpr std::uint32_t OuterFrameOdd = 0xCF9348;
