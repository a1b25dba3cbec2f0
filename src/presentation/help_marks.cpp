// Help marks after a right click: the available moves from the animated help sheet, and the squares the
// last move changed, cross-fading to their look before the move inside a shrinking outline.
#include "presentation/board_view.h"

#include <algorithm>

#include "presentation/cursor_effects.h"
#include "presentation/draw_primitives.h"
#include "presentation/skins.h"

namespace
{

// Builds a 40-entry ramp: 0, then 8, then 16 * (i - 1) up to 240 at index 16, and 255 at indexes
// 17 to 19. Indexes 20 to 39 mirror 19 down to 0. For example, index 5 holds 64, and so does index
// 34.
constexpr std::array<std::int32_t, 40> MakeFadeRow()
{
    std::array<std::int32_t, 40> row{};
    row[1] = 8;
    for (std::int32_t i = 2; i <= 16; ++i)
        row[static_cast<std::size_t>(i)] = 16 * (i - 1);
    for (std::int32_t i = 17; i <= 19; ++i)
        row[static_cast<std::size_t>(i)] = 255;
    for (std::size_t i = 0; i < 20; ++i)
        row[39 - i] = row[i];
    return row;
}

} // namespace

// Both rows are built the same way, so HelpSet selects between equal fades.
const std::array<std::array<std::int32_t, 40>, 2> HelpFadeTable = {MakeFadeRow(), MakeFadeRow()};

bool TBoardView::StartHelpMarks()
{
    // Help is refused while the view is suspended, during undo or redo, while the engine runs, and
    // while help or a move is already animating.
    if (Suspended || UndoRedoF || EngineRunning.load() || HelpAnimationEnabled || MoveAnimationEnabled)
        return false;
    if (NetGame && !IsHumanTurn()) return false;
    // Clearing the array drops the marks of the previous showing, so EraseHelpMarks redraws only
    // this showing's squares.
    WhereCanMove.fill(0);
    const auto own = static_cast<std::uint8_t>(SideToMove);
    const auto opp = static_cast<std::uint8_t>(OpponentOfSideToMove());
    bool marked = false;
    for (std::int32_t c = 0; c < Size(); ++c) {
        for (std::int32_t r = 0; r < Size(); ++r) {
            const auto cell = static_cast<std::size_t>(CellIndex(c, r));
            // Mark 1 is a legal move for the side to move. Without an IsLegalMove callback, no
            // move marks are set.
            if (IsLegalMove != nullptr && IsLegalMove(Boards[0], CellIndex(c, r), own, opp)) {
                WhereCanMove[cell] = 1;
                marked = true;
            }
            // This check runs second, so a changed square that is also a legal move keeps mark 2.
            if (!HelpMoveNoMoves1st && Boards[0][cell] != oldbrd[cell]) {
                WhereCanMove[cell] = 2;
                marked = true;
            }
        }
    }
    // With nothing marked, the cursor animation is left untouched.
    if (!marked) return false;
    CursorAnimationEnabled = false;
    HelpAnimationEnabled = true;
    HelpMoveAnimFrame = 0;
    return true;
}

void TBoardView::DrawHelpFrame()
{
    if (UndoRedoF || HelpMoveAnimFrame > FHelpFrms - 1) {
        // Past the last frame the marks could never end by themselves: end them here.
        EraseHelpMarks();
        return;
    }
    // The flame field advances once per help frame, which keeps it moving while the cursor
    // animation is off.
    FireStep();
    const auto &fade = HelpFadeTable[HelpSet == 1 ? 1 : 0];
    // Frames past 39 read index 39, which is 0. The alpha handed on, 255 - fade, runs from 255
    // down to 0 at frames 17 to 19 and back to 255 by frame 39.
    const std::int32_t fadeValue = fade[static_cast<std::size_t>(std::clamp(HelpMoveAnimFrame, 0, 39))];
    bool cursorShown = false;
    for (std::int32_t c = 0; c < Size(); ++c) {
        for (std::int32_t r = 0; r < Size(); ++r) {
            switch (WhereCanMove[static_cast<std::size_t>(CellIndex(c, r))]) {
            case 1:
                cursorShown |= DrawAvailableMark(c, r, HelpMoveAnimFrame);
                break;
            case 2:
                cursorShown |= DrawPreviousMoveMarks(c, r, 255 - fadeValue);
                break;
            default:
                break;
            }
        }
    }
    // The cursor is drawn on its own only when no marked square reported drawing it.
    if (!cursorShown) CursorOverlay();
    // The counter advances after drawing, so the last frame is shown before the marks are erased.
    if (++HelpMoveAnimFrame > FHelpFrms - 1) EraseHelpMarks();
}

bool TBoardView::DrawAvailableMark(std::int32_t c, std::int32_t r, std::int32_t frame)
{
    if (!ShowAvailMoves || !OnBoard(c, r)) return false;
    const std::int32_t sq = SqSize();
    // Band 0 (the upper one) serves even squares, band 1 odd ones.
    PutSheetSquare(c, r, HelpImage.get(), HelpImageWidth, HelpImageHeight, frame * sq,
                   (c + r) % 2 == 0 ? sq : 0);
    return ShowSquareWithCursor(c, r);
}

bool TBoardView::DrawPreviousMoveMarks(std::int32_t c, std::int32_t r, std::int32_t alpha)
{
    if (!ShowPrevMove || !OnBoard(c, r)) return false;
    // The square's current look is drawn first, then its look before the move is drawn over it
    // with the given alpha.
    PutRestingPicture(c, r, LiveCell(c, r));
    PutRestingPicture(c, r, oldbrd[static_cast<std::size_t>(CellIndex(c, r))], alpha);
    const std::int32_t f = HelpMoveAnimFrame, sq = SqSize();
    // The outline shrinks one pixel per side each frame and disappears once f reaches half the
    // square. Its alpha, f * 8 + 1, runs 1, 9, 17 and so on. For example, f = 10 gives an inset of
    // 10 and alpha 81.
    if (f < sq >> 1) {
        // Nearly solid one pixel inside the square at first, one pixel further in and fainter each frame.
        const std::int32_t x = SquareX(c), row = SquareRow(r);
        BlendFrame(x + 1 + f, row + f, x + sq - 1 - f, row + sq - 2 - f, GetCursorFrameColour(), f * 8 + 1);
    }
    return ShowSquareWithCursor(c, r);
}

void TBoardView::EraseHelpMarks()
{
    // Marked squares are repainted only while help was running and the view is not suspended. The
    // flags are reset in every case.
    if (HelpAnimationEnabled && !Suspended) {
        for (std::int32_t c = 0; c < Size(); ++c)
            for (std::int32_t r = 0; r < Size(); ++r) {
                const std::uint8_t mark = WhereCanMove[static_cast<std::size_t>(CellIndex(c, r))];
                if (mark == 1 || mark == 2) RedrawSquares(c, r);
            }
    }
    HelpAnimationEnabled = false;
    CursorAnimationEnabled = true;
}
