// Board rendering: the border and the squares in the back buffer, and the window surface they reach the
// screen through, with the cursor laid over it.
#include "presentation/board_view.h"

#include <algorithm>
#include <utility>

#include "presentation/cursor_effects.h"
#include "presentation/draw_primitives.h"
#include "presentation/skins.h"

namespace
{

// More rectangles than this between two takes are merged into their bounding box: the window has fallen
// behind and repaints the lot.
constexpr std::size_t MaxDirtyRects = 64;

// Requires a non-empty list. For example, {0,0,10,10} and {5,20,10,5} give right 15 and bottom 25,
// so the result is {0,0,15,25}.
TWindowRect Bounds(const std::vector<TWindowRect> &rects)
{
    std::int32_t left = rects.front().Left, top = rects.front().Top;
    std::int32_t right = left + rects.front().Width, bottom = top + rects.front().Height;
    for (const TWindowRect &r : rects) {
        left = std::min(left, r.Left);
        top = std::min(top, r.Top);
        right = std::max(right, r.Left + r.Width);
        bottom = std::max(bottom, r.Top + r.Height);
    }
    return {left, top, right - left, bottom - top};
}

// Rows of the back buffer its block really holds.
std::int32_t BufferRowsHeld(const TBlockLock &lock)
{
    // Guards the division. For example, width 10, height 8 and a block of 50 pixels hold min(8, 5)
    // = 5 rows, and a negative height counts as 0.
    if (BackBufferWidth < 1) return 0;
    return static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(BackBufferHeight, 0)),
                              lock.PixelCount() / static_cast<std::size_t>(BackBufferWidth)));
}

} // namespace

std::int32_t RestingBand(std::uint8_t cell, bool even)
{
    // White uses bands 6 and 7 and every other value uses 4 and 5; odd squares take the higher
    // band, so White on an odd square gives 7.
    return (cell == White ? 6 : 4) + (even ? 0 : 1);
}

std::int32_t RestingFrame(std::uint8_t cell, std::int32_t animfrms)
{
    // White and Black show the last frame column, and every other value shows column 0.
    return cell == White || cell == Black ? animfrms : 0;
}

std::int32_t TBoardView::Size() const
{
    // Any BoardSize other than 8 is drawn as 10 x 10.
    return BoardSize == 8 ? 8 : 10;
}

std::int32_t TBoardView::SqSize() const
{
    return SquareSizeFor(BoardSize);
}

std::int32_t TBoardView::CellIndex(std::int32_t c, std::int32_t r) const
{
    return CellOf(Size(), c, r);
}

std::uint8_t TBoardView::LiveCell(std::int32_t c, std::int32_t r) const
{
    // Reads the live position without a bounds check, so callers pass only squares on the board.
    return Boards[0][static_cast<std::size_t>(CellIndex(c, r))];
}

void TBoardView::PutSheetSquare(std::int32_t c, std::int32_t r, TMemBlock *sheet, std::int32_t sheetW,
                                std::int32_t sheetH, std::int32_t srcX, std::int32_t srcRow,
                                std::int32_t alpha)
{
    const std::int32_t sq = SqSize();
    const std::int32_t x = SquareX(c), row = SquareRow(r);
    // Rejects a picture that reaches outside the sheet's stated size.
    if (sheet == nullptr || srcX < 0 || srcRow < 0 || srcX + sq > sheetW || srcRow + sq > sheetH) return;
    // The stated size must fit the pixels actually allocated; the product is taken in size_t to
    // avoid overflow.
    if (static_cast<std::size_t>(sheetW) * static_cast<std::size_t>(sheetH) > sheet->PixelCount()) return;
    if (x < 0 || row < 0 || x + sq > BackBufferWidth || row + sq > BackBufferHeight) return;
    // Set before each blit so the copy works with this sheet's dimensions.
    SetSourceImageSize(sheetW, sheetH);
    if (alpha == 0)
        BlitRect(x, row, sq, sq, srcX, srcRow, sheet);
    else
        BlendRect(x, row, sq, sq, srcX, srcRow, alpha, sheet);
}

void TBoardView::PutRestingPicture(std::int32_t c, std::int32_t r, std::uint8_t cell, std::int32_t alpha)
{
    const std::int32_t sq = SqSize();
    const std::int32_t band = RestingBand(cell, (c + r) % 2 == 0);
    // Sheet rows are bottom-up, so band b starts at row (FigureBandCount-1-b)*sq. For example,
    // White on 8 x 8 with animfrms 14 reads from column 14*61 = 854.
    PutSheetSquare(c, r, FigureImage.get(), FigureImageWidth, FigureImageHeight,
                   RestingFrame(cell, FAnimFrms) * sq, (FigureBandCount - 1 - band) * sq, alpha);
}

void TBoardView::DrawBoard()
{
    if (Suspended) return;
    const std::int32_t n = Size(), sq = SqSize();
    const std::int32_t side = n * sq + 2 * BoardMargin;
    // The buffer must hold the board and its border: 8*61+40 = 528 pixels, or 10*49+40 = 530.
    if (!BackBuffer || BackBufferWidth < side || BackBufferHeight < side) return;
    const bool small = n != 8;
    const std::int32_t far =
        n * sq + BoardMargin; // first row of the top strip, first column of the right one
    // Source rows and columns are bottom-up: the 8 x 8 strips lie at the top of the horizontal picture and
    // use its upper 488 rows of the vertical one; the 10 x 10 strips fill the rest.
    SetSourceImageSize(LinehWidth, LinehHeight);
    // Buffer row 0 is the bottom edge; the top strip goes at row far, which is 508 on 8 x 8.
    BlitRect(0, 0, side, BoardMargin, 0, small ? 0 : 40, LinehImage.get());
    BlitRect(0, far, side, BoardMargin, 0, small ? 20 : 60, LinehImage.get());
    SetSourceImageSize(LinevWidth, LinevHeight);
    // The vertical strips cover only the n*sq rows between the two horizontal strips.
    BlitRect(0, BoardMargin, BoardMargin, n * sq, small ? 40 : 0, small ? 0 : 2, LinevImage.get());
    BlitRect(far, BoardMargin, BoardMargin, n * sq, small ? 60 : 20, small ? 0 : 2, LinevImage.get());
    // Draws no cursor, so the back buffer stays free of it.
    for (std::int32_t c = 0; c < n; ++c)
        for (std::int32_t r = 0; r < n; ++r)
            PutRestingPicture(c, r, LiveCell(c, r));
}

void TBoardView::Repaint()
{
    if (Suspended) return;
    EnsureSurface();
    CopyBufferRect(0, 0, BackBufferWidth, BackBufferHeight);
}

void TBoardView::RedrawSquares(std::int32_t c, std::int32_t r)
{
    if (Suspended || !OnBoard(c, r)) return;
    PutRestingPicture(c, r, LiveCell(c, r));
    // The cursor may lie on (c, r) itself or on another square.
    DrawCursorIntoBuffer();
    // When the cursor lies elsewhere, its square reaches the surface with the cursor and the
    // cursor is taken out again, so the copy of (c, r) below shows the plain square.
    if (!IsCursorSquare(c, r)) {
        CopySquareToWindow(NewPosX, NewPosY);
        RestoreCursor();
    }
    // Passing (c, r) keeps the old cursor square from being copied twice when it is (c, r).
    ClearOldCursorSquare(c, r);
    CopySquareToWindow(c, r);
    // Removes the cursor only when it was left in the buffer for (c, r); otherwise this does
    // nothing.
    RestoreCursor();
}

void TBoardView::CursorOverlay()
{
    if (Suspended) return;
    DrawCursorIntoBuffer();
    CopySquareToWindow(NewPosX, NewPosY);
    RestoreCursor();
    ClearOldCursorSquare(NewPosX, NewPosY);
}

void TBoardView::DrawCursorIntoBuffer()
{
    // Off the board nothing is drawn and the flag stays false, so RestoreCursor does nothing.
    if (!OnBoard(NewPosX, NewPosY)) return;
    // One buffer row below the square: the effect's frames start one pixel in, so the cursor still covers
    // the square itself.
    FCursorX = SquareX(NewPosX);
    FCursorRow = SquareRow(NewPosY) - 1;
    // Square parity chooses which cursor colour goes outside.
    DrawCursorEffect(FCursorX, FCursorRow, (NewPosX + NewPosY) % 2 == 0);
    // Lets RestoreCursor undo the drawing exactly once.
    FCursorInBuffer = true;
}

void TBoardView::RestoreCursor()
{
    if (!FCursorInBuffer) return;
    RestoreCursorCell(FCursorX, FCursorRow);
    FCursorInBuffer = false;
}

void TBoardView::ClearOldCursorSquare(std::int32_t c, std::int32_t r)
{
    const bool moved = NewPosX != OldPosX || NewPosY != OldPosY;
    // An old square that lies off the board (left from a larger board) is not copied.
    if (moved && !(c == OldPosX && r == OldPosY)) CopySquareToWindow(OldPosX, OldPosY);
    // After this, a second call without a move copies nothing.
    OldPosX = NewPosX;
    OldPosY = NewPosY;
}

bool TBoardView::ShowSquareWithCursor(std::int32_t c, std::int32_t r)
{
    const bool cursor = IsCursorSquare(c, r);
    if (cursor) {
        DrawCursorIntoBuffer();
        ClearOldCursorSquare(c, r);
    }
    CopySquareToWindow(c, r);
    if (cursor) RestoreCursor();
    return cursor;
}

void TBoardView::CopySquareToWindow(std::int32_t c, std::int32_t r)
{
    if (!OnBoard(c, r)) return;
    CopyBufferRect(SquareX(c), SquareRow(r), SqSize(), SqSize());
}

void TBoardView::CopyBufferRect(std::int32_t x, std::int32_t row, std::int32_t w, std::int32_t h)
{
    EnsureSurface();
    // The header describes the back buffer whenever the buffer goes to the window.
    SetSourceImageSize(BackBufferWidth, BackBufferHeight);
    if (!BackBuffer) return;
    // Clips against the surface; for example, x = -5 and w = 61 give left 0 and right 56.
    const std::int32_t left = std::max(x, 0), bottom = std::max(row, 0);
    const std::int32_t right = std::min(x + w, FSurfaceWidth), top = std::min(row + h, FSurfaceHeight);
    if (right <= left || top <= bottom) return;
    TBlockLock lock(BackBuffer.get());
    // Source rows are limited to those the block holds.
    CopyPixelRect({FSurface.data(), FSurfaceWidth, FSurfaceHeight}, left, bottom, right - left, top - bottom,
                  {lock.Pixels(), BackBufferWidth, BufferRowsHeld(lock)}, left, bottom);
    // Converts bottom-up rows to window y. For example, rows 20..80 on a 528-high surface give Top
    // 528-81 = 447 and Height 61.
    AddDirty({left, FSurfaceHeight - top, right - left, top - bottom});
}

void TBoardView::EnsureSurface()
{
    const std::int32_t w = std::max(BackBufferWidth, 0), h = std::max(BackBufferHeight, 0);
    // At the same size, the contents and the dirty list are kept.
    if (w == FSurfaceWidth && h == FSurfaceHeight) return;
    // A new size zeroes the surface and marks it all dirty; the earlier rectangles are dropped
    // because the full one covers them.
    FSurface.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    FSurfaceWidth = w;
    FSurfaceHeight = h;
    FDirty.clear();
    if (w > 0 && h > 0) FDirty.push_back({0, 0, w, h});
}

void TBoardView::AddDirty(const TWindowRect &rect)
{
    const auto inside = [&](const TWindowRect &r) {
        return rect.Left >= r.Left && rect.Top >= r.Top && rect.Left + rect.Width <= r.Left + r.Width &&
               rect.Top + rect.Height <= r.Top + r.Height;
    };
    // A rectangle that covers earlier ones is still added, and the earlier ones stay.
    if (std::any_of(FDirty.begin(), FDirty.end(), inside)) return;
    FDirty.push_back(rect);
    // The 65th rectangle collapses the list into its bounding box.
    if (FDirty.size() > MaxDirtyRects) FDirty.assign(1, Bounds(FDirty));
}

std::vector<TWindowRect> TBoardView::TakeDirtyRects()
{
    // Hands over the list and leaves it empty.
    return std::exchange(FDirty, {});
}

std::uint32_t TBoardView::SurfacePixel(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= FSurfaceWidth || y >= FSurfaceHeight) return 0;
    // Window y runs downward, so y = 0 on a 528-high surface reads row 527.
    return FSurface[static_cast<std::size_t>(FSurfaceHeight - 1 - y) *
                        static_cast<std::size_t>(FSurfaceWidth) +
                    static_cast<std::size_t>(x)];
}
