// The animation tick: disc flips after a move and the cursor on every tick (the help marks have their own
// file). Everything runs on the main thread.
#include "presentation/board_view.h"

#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

std::int32_t FlipAnimationCode(std::uint8_t newCell, std::uint8_t oldCell)
{
    if (oldCell == CellEmpty) return newCell == White ? 1 : newCell == Black ? 2 : 0;
    if (newCell == White && oldCell == Black) return 3;
    if (newCell == Black && oldCell == White) return 4;
    return 0;
}

std::int32_t FlipBand(std::int32_t code, bool even, std::int32_t f, std::int32_t animfrms)
{
    const std::int32_t odd = even ? 0 : 1;
    switch (code) {
    case 1:
        return 6 + odd;
    case 2:
        return 4 + odd;
    // A turning disc ends on the resting picture of its new colour.
    case 3:
        return (f < animfrms ? 2 : 6) + odd;
    case 4:
        return (f < animfrms ? 0 : 4) + odd;
    default:
        return -1;
    }
}

void TBoardView::SetStyleFrames(std::int32_t figureSet, std::int32_t helpSet)
{
    const std::int32_t frames = figureSet == 0 ? 14 : figureSet == 1 ? 24 : FAnimFrms;
    if (frames != FAnimFrms) {
        FAnimFrms = frames;
        // The running flip's frames belong to the old sheet.
        if (MoveAnimationEnabled) ResetAnimFlags();
    }
    if (helpSet < 2) FHelpFrms = 40;
}

void TBoardView::AnimationTimerTimer()
{
    if (Suspended) return;
    if (MoveAnimationEnabled) DrawFlipFrame();
    if (CursorAnimationEnabled) DrawCursor();
    if (HelpAnimationEnabled) DrawHelpFrame();
}

void TBoardView::SaveBoardSnapshot()
{
    EraseHelpMarks();
    oldbrd = Boards[0];
    HelpMoveNoMoves1st = false;
}

void TBoardView::PrepareFlipAnimation()
{
    if (!AnimationOn) return;
    for (std::size_t i = 0; i < animmap.size(); ++i)
        animmap[i] = FlipAnimationCode(Boards[0][i], oldbrd[i]);
    if (OnDefaultPointer) OnDefaultPointer();
    CurrentAnimFrame = 0;
    CursorAnimationEnabled = false;
    MoveAnimationEnabled = true;
}

void TBoardView::ResetAnimFlags()
{
    MoveAnimationEnabled = false;
    CursorAnimationEnabled = true;
}

void TBoardView::DrawFlipFrame()
{
    // The flip belongs to the position its move made. Browsing, or a command that put another position on
    // the board meanwhile (a dropped match shows its last position at once, without browsing), drops it
    // without drawing: that command has drawn its own board, which the flip's frames would overwrite.
    if (UndoRedoF || HelpMoveNoMoves1st) {
        ResetAnimFlags();
        return;
    }
    const std::int32_t n = Size(), sq = SqSize();
    if (CurrentAnimFrame > FAnimFrms) {
        // A frame past the sheet's last one can only come from a shorter sheet chosen mid-flip: show the
        // squares at rest and end the flip, which the turn loop waits for.
        for (std::int32_t c = 0; c < n; ++c)
            for (std::int32_t r = 0; r < n; ++r)
                if (animmap[static_cast<std::size_t>(CellIndex(c, r))] > 0) RedrawSquares(c, r);
        ResetAnimFlags();
        return;
    }
    FireStep();
    const std::int32_t f = CurrentAnimFrame;
    bool cursorShown = false;
    for (std::int32_t c = 0; c < n; ++c) {
        for (std::int32_t r = 0; r < n; ++r) {
            const std::int32_t band =
                FlipBand(animmap[static_cast<std::size_t>(CellIndex(c, r))], (c + r) % 2 == 0, f, FAnimFrms);
            if (band < 0) continue;
            PutSheetSquare(c, r, FigureImage.get(), FigureImageWidth, FigureImageHeight, f * sq,
                           (FigureBandCount - 1 - band) * sq);
            cursorShown |= ShowSquareWithCursor(c, r);
        }
    }
    if (!cursorShown) CursorOverlay();
    if (++CurrentAnimFrame > FAnimFrms) ResetAnimFlags();
}

void TBoardView::DrawCursor()
{
    if (UndoRedoF) return;
    FireStep();
    CursorOverlay();
}
