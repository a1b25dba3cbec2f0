// The board view: composes the board in the back buffer from the skin images, plays the disc flips, the
// cursor and the help marks on the animation tick, and keeps the window surface, the picture the window
// currently shows. Plain C++: the window forwards its events here and paints from the surface.
//
// Three images, one layout (bottom-up 32-bit rows, BackBufferWidth x BackBufferHeight):
// - the back buffer (BackBuffer) holds the board and never keeps the cursor between calls;
// - the window surface holds what is on screen: "copying a square to the window" copies it from the back
//   buffer into the surface, and the cursor reaches the screen only through the surface;
// - the animation state (flags, frame counters, the board before the last move, the marks).
//
// Every change of the surface is reported as a dirty rectangle in window coordinates (y downwards), to be
// taken by the window after each call and turned into repaints of those rectangles.
//
// The view reads the game state of the engine (Boards[0], BoardSize, SideToMove, EngineRunning, NetGame,
// IsLegalMove) and the settings AnimationOn, ShowAvailMoves, ShowPrevMove and HelpSet. The square size
// follows BoardSize: 61 on 8 x 8 and 49 on 10 x 10, as the skins and the cursor do.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine_unit.h"
#include "presentation/mem_block.h"

// A rectangle of the window (and of the surface), x to the right and y downwards from the top-left corner.
struct TWindowRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    friend bool operator==(const TWindowRect &, const TWindowRect &) = default;
};

// Width of the border around the squares.
inline constexpr std::int32_t BoardMargin = 20;

// Animation code of a cell from its value now and before the last move: 1 colour 2 placed, 2 colour 3
// placed, 3 turned from colour 3 to 2, 4 turned from colour 2 to 3, 0 not animated.
std::int32_t FlipAnimationCode(std::uint8_t newCell, std::uint8_t oldCell);
// The disc sheet band that shows frame f of a square with animation code (1..4) on an even or odd square.
std::int32_t FlipBand(std::int32_t code, bool even, std::int32_t f, std::int32_t animfrms);
// Band and frame column of the picture a square shows at rest with the given cell value.
std::int32_t RestingBand(std::uint8_t cell, bool even);
std::int32_t RestingFrame(std::uint8_t cell, std::int32_t animfrms);

// How strongly a changed square shows its look from before the last move, per help style and frame:
// 0, 8, 16, 32 .. 240, six frames of 255, and back down to 0.
extern const std::array<std::array<std::int32_t, 40>, 2> HelpFadeTable;

class TBoardView
{
  public:
    // --- State the window reads and writes directly ---
    // Which animations the tick runs. All off until the window has been created.
    bool MoveAnimationEnabled = false;
    bool CursorAnimationEnabled = false;
    bool HelpAnimationEnabled = false;
    // The board shows an earlier position of the history (kept by the browsing code).
    bool UndoRedoF = false;
    // The position was replaced other than by a move: there is no last move to show, and a running flip no
    // longer belongs to the board (the next tick drops it).
    bool HelpMoveNoMoves1st = true;
    // The cursor square (kept within the board by mouse and keyboard) and where it was last shown.
    std::int32_t NewPosX = 0, NewPosY = 0;
    std::int32_t OldPosX = 0, OldPosY = 0;
    // Called when a flip starts: the window drops the hand pointer for the default arrow.
    std::function<void()> OnDefaultPointer;
    // The skins and the back buffer are being replaced (on another thread, behind the loading panel): the
    // view draws nothing and reads neither, the tick stands still, and the surface keeps the last picture
    // until the window redraws the whole board.
    bool Suspended = false;

    // --- Animation state, readable for the window and tests ---
    tBoard oldbrd{};                         // the position before the last move
    std::array<std::int32_t, 144> animmap{}; // animation code per cell
    std::int32_t CurrentAnimFrame = 0;       // next flip frame, 0..animfrms
    tBoard WhereCanMove{};                   // help mark per cell: 1 available move, 2 changed square
    std::int32_t HelpMoveAnimFrame = 0;      // current help frame, 0..helpfrms - 1
    std::int32_t animfrms() const { return FAnimFrms; } // last frame column of the disc sheet: 14 or 24
    std::int32_t helpfrms() const { return FHelpFrms; } // help frames: 40

    // Frame counts of the styles: animfrms 14 for figure style 0 and 24 for style 1, helpfrms 40 for help
    // styles 0 and 1; other values keep the old counts. A change of the figure style ends a running flip:
    // the window redraws the board with the new sheet anyway.
    void SetStyleFrames(std::int32_t figureSet, std::int32_t helpSet);

    // --- Board rendering ---
    // Redraws border and squares of the live board into the back buffer; the surface is not touched.
    void DrawBoard();
    // Copies the whole back buffer into the surface (the window's repaint after DrawBoard).
    void Repaint();
    // Redraws one square from the live board and brings it, with the cursor, to the surface. A square
    // outside the board is ignored.
    void RedrawSquares(std::int32_t c, std::int32_t r);
    // Shows the cursor on (NewPosX, NewPosY) in the surface without leaving it in the back buffer, and
    // clears it from the square where it was last shown.
    void CursorOverlay();

    // --- Animations ---
    // The 35 ms tick: a flip frame, the cursor and a help frame, each when its flag is set at that moment.
    void AnimationTimerTimer();
    // Before a move is applied to the live board: ends the help marks and remembers the position.
    void SaveBoardSnapshot();
    // After the move: with AnimationOn, marks the changed squares and starts the flip.
    void PrepareFlipAnimation();
    // Ends a flip and gives the tick back to the cursor.
    void ResetAnimFlags();
    void DrawFlipFrame();
    void DrawCursor();

    // --- Help marks ---
    // The right click: marks the available moves and the squares the last move changed and starts the
    // marks. Refused (false) while browsing, searching, animating or at the peer's turn, or with nothing to
    // mark.
    bool StartHelpMarks();
    void DrawHelpFrame();
    // Draw one mark and bring the square to the surface; true when it was the cursor square.
    bool DrawAvailableMark(std::int32_t c, std::int32_t r, std::int32_t frame);
    bool DrawPreviousMoveMarks(std::int32_t c, std::int32_t r, std::int32_t alpha);
    // Ends the marks, redrawing the marked squares, and gives the tick back to the cursor.
    void EraseHelpMarks();

    // --- Window surface ---
    // Bottom-up 0x00RRGGBB rows like the back buffer: surface row m is window row Height - 1 - m.
    const std::uint32_t *SurfacePixels() const { return FSurface.data(); }
    std::int32_t SurfaceWidth() const { return FSurfaceWidth; }
    std::int32_t SurfaceHeight() const { return FSurfaceHeight; }
    // The surface pixel at window point (x, y), 0 outside.
    std::uint32_t SurfacePixel(std::int32_t x, std::int32_t y) const;
    // Rectangles of the surface changed since the last clear; one that lies inside an earlier one is not
    // repeated, and a long list is merged into its bounding box.
    const std::vector<TWindowRect> &DirtyRects() const { return FDirty; }
    void ClearDirtyRects() { FDirty.clear(); }
    std::vector<TWindowRect> TakeDirtyRects();

    // --- Geometry ---
    std::int32_t Size() const;   // board size N: 8 or 10
    std::int32_t SqSize() const; // 61 or 49
    std::int32_t SquareX(std::int32_t c) const { return BoardMargin + c * SqSize(); }
    // Lowest buffer row of a square of board row r (rows counted from the top).
    std::int32_t SquareRow(std::int32_t r) const { return BoardMargin + (Size() - 1 - r) * SqSize(); }
    std::int32_t WindowY(std::int32_t r) const { return BoardMargin + r * SqSize(); }
    bool OnBoard(std::int32_t c, std::int32_t r) const
    {
        return c >= 0 && r >= 0 && c < Size() && r < Size();
    }

  private:
    // Copies the Sq x Sq picture at (srcX, srcRow) of a sheet into square (c, r), blended at alpha (0 is a
    // plain copy). Drawn only when the picture lies wholly inside the sheet and the square inside the back
    // buffer.
    void PutSheetSquare(std::int32_t c, std::int32_t r, TMemBlock *sheet, std::int32_t sheetW,
                        std::int32_t sheetH, std::int32_t srcX, std::int32_t srcRow, std::int32_t alpha = 0);
    // The resting picture of a cell value on square (c, r).
    void PutRestingPicture(std::int32_t c, std::int32_t r, std::uint8_t cell, std::int32_t alpha = 0);
    std::uint8_t LiveCell(std::int32_t c, std::int32_t r) const;
    std::int32_t CellIndex(std::int32_t c, std::int32_t r) const;

    void CopySquareToWindow(std::int32_t c, std::int32_t r);
    void CopyBufferRect(std::int32_t x, std::int32_t row, std::int32_t w, std::int32_t h);
    void EnsureSurface();
    void AddDirty(const TWindowRect &rect);

    // The cursor drawn into the back buffer on (NewPosX, NewPosY), and taken out again.
    bool IsCursorSquare(std::int32_t c, std::int32_t r) const { return c == NewPosX && r == NewPosY; }
    void DrawCursorIntoBuffer();
    void RestoreCursor();
    // When the cursor has moved, brings the old cursor square (unless it is (c, r)) from the buffer to the
    // surface; then the cursor counts as shown on (NewPosX, NewPosY).
    void ClearOldCursorSquare(std::int32_t c, std::int32_t r);
    // An animated or marked square to the surface, with the cursor over it when it is the cursor square.
    bool ShowSquareWithCursor(std::int32_t c, std::int32_t r);

    std::int32_t FAnimFrms = 14;
    std::int32_t FHelpFrms = 40;
    bool FCursorInBuffer = false;
    std::int32_t FCursorX = 0, FCursorRow = 0;
    std::vector<std::uint32_t> FSurface;
    std::int32_t FSurfaceWidth = 0, FSurfaceHeight = 0;
    std::vector<TWindowRect> FDirty;
};
