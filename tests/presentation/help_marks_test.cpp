// Help marks: what a right click marks, the fade and outline arithmetic, and how the marks end.
#include "board_view_fixture.h"

#include "presentation/draw_primitives.h"

#include <algorithm>

namespace
{

TEST(HelpFade, RisesHoldsAndFallsBack)
{
    // Both rows are equal: 40 frames that rise to 255, hold there for six frames and fall back to
    // 0 in mirror order.
    const std::array<std::int32_t, 40> expected = {
        0,   8,   16,  32,  48,  64,  80,  96,  112, 128, 144, 160, 176, 192, 208, 224, 240, 255, 255, 255,
        255, 255, 255, 240, 224, 208, 192, 176, 160, 144, 128, 112, 96,  80,  64,  48,  32,  16,  8,   0};
    EXPECT_EQ(HelpFadeTable[0], expected);
    EXPECT_EQ(HelpFadeTable[1], expected);
}

// Per-byte blend of two pixels, Alpha being the weight kept from the first.
std::uint32_t Blend(std::uint32_t kept, std::uint32_t src, std::int32_t alpha)
{
    // Matches the primitive's rule that alpha 0 copies the source whole.
    if (alpha == 0) return src;
    // The fourth byte comes from the kept pixel, and the three colour bytes are blended one by one
    // with BlendByte.
    std::uint32_t out = kept & 0xFF000000u;
    for (int shift : {0, 8, 16})
        out |= std::uint32_t(BlendByte(static_cast<std::uint8_t>(kept >> shift),
                                       static_cast<std::uint8_t>(src >> shift), alpha))
               << shift;
    return out;
}

class HelpMarksTest : public BoardViewTest
{
  protected:
    // In these tests, 1 marks an available move and 2 marks a square changed by the last move.
    std::int32_t Marks(std::uint8_t kind) const
    {
        return static_cast<std::int32_t>(
            std::count(View.WhereCanMove.begin(), View.WhereCanMove.end(), kind));
    }
    // Colour 2 plays below the centre (on 8 x 8 at (3, 5), turning (3, 4)); the flip is played out.
    void MoveAndFlip()
    {
        // On 8 x 8 this is square (3, 5); each timer tick advances the flip until
        // MoveAnimationEnabled drops, so the board is at rest afterwards.
        PlayMove(BoardSize / 2 - 1, BoardSize / 2 + 1);
        while (View.MoveAnimationEnabled)
            View.AnimationTimerTimer();
    }
};

TEST_F(HelpMarksTest, RightClickIsRefusedWhileBusyBrowsingOrAtThePeersTurn)
{
    Start(8);
    struct TCase {
        const char *name;
        std::function<void()> set;
    };
    const TCase cases[] = {
        {"browsing", [&] { View.UndoRedoF = true; }},
        {"searching", [] { EngineRunning = true; }},
        {"help running", [&] { View.HelpAnimationEnabled = true; }},
        {"flip running", [&] { View.MoveAnimationEnabled = true; }},
        {"peer to move", [] { NetGame = true, PlayerSide = Black, SideToMove = White; }},
    };
    for (const TCase &c : cases) {
        // Every blocking flag is cleared before a case sets exactly one, so each refusal has a
        // single cause.
        View.UndoRedoF = View.HelpAnimationEnabled = View.MoveAnimationEnabled = false;
        EngineRunning = NetGame = false;
        View.CursorAnimationEnabled = true;
        // The 9s are a sentinel: all 144 entries still holding 9 show the call returned before it
        // touched the marks.
        View.WhereCanMove.fill(9);
        c.set();
        EXPECT_FALSE(View.StartHelpMarks()) << c.name;
        EXPECT_EQ(Marks(9), 144) << c.name << ": the marks are not even cleared";
        EXPECT_TRUE(View.CursorAnimationEnabled) << c.name;
    }
}

TEST_F(HelpMarksTest, MarksAvailableMovesAndTheLastMovesChanges)
{
    Start(8);
    ASSERT_TRUE(View.HelpMoveNoMoves1st);
    ASSERT_TRUE(View.StartHelpMarks());
    // The opening position offers four moves and no changed squares; starting turns the cursor
    // animation off and the help animation on at frame 0.
    EXPECT_EQ(Marks(1), 4);
    EXPECT_EQ(Marks(2), 0) << "no last move after a new game";
    EXPECT_FALSE(View.CursorAnimationEnabled);
    EXPECT_TRUE(View.HelpAnimationEnabled);
    EXPECT_EQ(View.HelpMoveAnimFrame, 0);

    // The old marks are erased before the move, so only the new position's marks are counted.
    View.EraseHelpMarks();
    MoveAndFlip();
    EXPECT_FALSE(View.HelpMoveNoMoves1st);
    ASSERT_TRUE(View.StartHelpMarks());
    // Both the placed disc at (3, 5) and the turned disc at (3, 4) are marked as changed.
    EXPECT_EQ(View.WhereCanMove[static_cast<std::size_t>(CellOf(8, 3, 5))], 2);
    EXPECT_EQ(View.WhereCanMove[static_cast<std::size_t>(CellOf(8, 3, 4))], 2);
    EXPECT_EQ(Marks(2), 2);
    EXPECT_EQ(Marks(1), 3) << "colour 3's answers";
}

TEST_F(HelpMarksTest, NothingToMarkStartsNothing)
{
    Start(8);
    for (std::int32_t c = 0; c < 8; ++c)
        for (std::int32_t r = 0; r < 8; ++r)
            Cell(c, r) = White;
    // A board full of one colour offers no move, so nothing starts and the cursor animation stays
    // on.
    EXPECT_FALSE(View.StartHelpMarks());
    EXPECT_FALSE(View.HelpAnimationEnabled);
    EXPECT_TRUE(View.CursorAnimationEnabled);
}

class HelpMarksSizeTest : public HelpMarksTest, public ::testing::WithParamInterface<std::int32_t>
{
};

TEST_P(HelpMarksSizeTest, FortyFramesOfMarksThenTheSquaresAreRestored)
{
    Start(GetParam());
    MoveAndFlip();
    // The snapshot is taken after the flip, so the final comparison shows that ending the marks
    // restores each square exactly.
    const std::vector<std::uint32_t> atRest = Buffer();
    ASSERT_TRUE(View.StartHelpMarks());
    std::int32_t ticks = 0;
    // The 100-tick cap stops the loop if the animation never ends.
    while (View.HelpAnimationEnabled && ticks < 100) {
        const std::int32_t f = View.HelpMoveAnimFrame;
        View.AnimationTimerTimer();
        ++ticks;
        // The tick after frame 39 ends the animation and restores the squares, so the frame check
        // is skipped for it.
        if (f == 39) break;
        // Every available square shows frame f of the band for its parity.
        for (std::int32_t c = 0; c < BoardSize; ++c)
            for (std::int32_t r = 0; r < BoardSize; ++r)
                if (View.WhereCanMove[static_cast<std::size_t>(CellOf(BoardSize, c, r))] == 1) {
                    const bool even = (c + r) % 2 == 0;
                    ASSERT_TRUE(SquareIs(
                        c, r,
                        [&](std::int32_t dx, std::int32_t drow) { return HelpPixel(even, f, dx, drow); }))
                        << "square " << c << "," << r << " frame " << f;
                }
    }
    // Ticks run for frames 0 to 39, which is 40 ticks, matching the fade table's length.
    EXPECT_EQ(ticks, 40);
    EXPECT_FALSE(View.HelpAnimationEnabled);
    EXPECT_TRUE(View.CursorAnimationEnabled);
    EXPECT_EQ(Buffer(), atRest);
}

TEST_P(HelpMarksSizeTest, ChangedSquareCrossFadesInsideAShrinkingOutline)
{
    Start(GetParam());
    MoveAndFlip();
    ASSERT_TRUE(View.StartHelpMarks());
    // The turned disc, colour 3 before and colour 2 now, on an odd square.
    const std::int32_t c = BoardSize / 2 - 1, r = BoardSize / 2, sq = Sq(), mid = sq / 2;
    const auto now = [&](std::int32_t dx, std::int32_t drow) { return FigurePixel(7, 14, dx, drow); };
    const auto before = [&](std::int32_t dx, std::int32_t drow) { return FigurePixel(5, 14, dx, drow); };
    // Weight 255 on the current look keeps almost none of the earlier one.
    const auto faded = [&](std::int32_t dx, std::int32_t drow) {
        return Blend(now(dx, drow), before(dx, drow), 255);
    };
    const std::int32_t x = View.SquareX(c), row = View.SquareRow(r);
    // Draws the square at frame f with weight 255 minus the fade value, so frame 17 (fade 255)
    // gives weight 0, which is the earlier look exactly.
    const auto mark = [&](std::int32_t f) {
        View.HelpMoveAnimFrame = f;
        View.DrawPreviousMoveMarks(c, r, 255 - HelpFadeTable[0][static_cast<std::size_t>(f)]);
    };

    // Frame 0: nearly the current look, and a nearly solid outline from the lowest buffer row, one pixel in.
    mark(0);
    EXPECT_EQ(BufferPixel(x + mid, row + mid), faded(mid, mid));
    // At frame f the outline is inset by f pixels and blended with weight f * 8 + 1, so frame 0
    // uses weight 1 and is nearly solid.
    EXPECT_EQ(BufferPixel(x + 1, row), Blend(faded(1, 0), 0xF0C459, 1));
    EXPECT_EQ(BufferPixel(x + sq - 1, row + sq - 2), Blend(faded(sq - 1, sq - 2), 0xF0C459, 1));
    EXPECT_EQ(BufferPixel(x, row), faded(0, 0)) << "left of the outline";

    // Frame 17: exactly the look before the move, with the outline 17 pixels further in and fainter.
    mark(17);
    EXPECT_EQ(BufferPixel(x + mid, row + mid), before(mid, mid));
    // 17 * 8 + 1 = 137; column x + 17 lies left of the outline and keeps the plain cross-fade.
    EXPECT_EQ(BufferPixel(x + 18, row + 17), Blend(before(18, 17), 0xF0C459, 17 * 8 + 1));
    EXPECT_EQ(BufferPixel(x + 17, row + 17), before(17, 17));

    // The outline's last frame is Sq / 2 - 1 (29 or 23); from then on the square only fades.
    const std::int32_t lastOutline = (sq >> 1) - 1;
    mark(lastOutline);
    EXPECT_NE(BufferPixel(x + 1 + lastOutline, row + lastOutline),
              Blend(now(1 + lastOutline, lastOutline), before(1 + lastOutline, lastOutline),
                    255 - HelpFadeTable[0][static_cast<std::size_t>(lastOutline)]));
    // One frame later the whole square equals the plain cross-fade, with no outline left.
    mark(lastOutline + 1);
    EXPECT_TRUE(SquareIs(c, r, [&](std::int32_t dx, std::int32_t drow) {
        return Blend(now(dx, drow), before(dx, drow),
                     255 - HelpFadeTable[0][static_cast<std::size_t>(sq >> 1)]);
    }));
    // Fade value 0 at frame 39 gives weight 255 again, the same as frame 0 without the outline.
    mark(39);
    EXPECT_TRUE(SquareIs(c, r, faded));
}

// Both parameters run the fade and outline checks, whose square sizes differ.
INSTANTIATE_TEST_SUITE_P(BothSizes, HelpMarksSizeTest, ::testing::Values(8, 10));

TEST_F(HelpMarksTest, WithBothMarksSwitchedOffOnlyTheCursorIsDrawn)
{
    Start(8);
    MoveAndFlip();
    ShowAvailMoves = ShowPrevMove = false;
    const std::vector<std::uint32_t> before = Buffer();
    ASSERT_TRUE(View.StartHelpMarks());
    // Clearing first means only the rectangles reported by the ticks are counted.
    View.ClearDirtyRects();
    for (int i = 0; i < 39; ++i) {
        View.AnimationTimerTimer();
        EXPECT_EQ(Buffer(), before);
        // With both kinds of mark off, each tick leaves the buffer alone and reports only the
        // cursor's square (0, 0) as changed.
        EXPECT_EQ(View.TakeDirtyRects(), (std::vector<TWindowRect>{SquareRect(0, 0)})) << "only the cursor";
    }
    View.AnimationTimerTimer();
    EXPECT_FALSE(View.HelpAnimationEnabled);
    EXPECT_EQ(Buffer(), before);
}

TEST_F(HelpMarksTest, CursorIsDrawnOverAMarkedSquare)
{
    Start(8);
    ASSERT_TRUE(View.StartHelpMarks());
    View.NewPosX = 3, View.NewPosY = 5; // an available move, even
    View.AnimationTimerTimer();
    // The surface shows the cursor's frame one pixel in, while SquareIs still finds frame 0 of the
    // even-square mark.
    EXPECT_EQ(View.SurfacePixel(View.SquareX(3) + 1, View.WindowY(5) + 1), OuterFrameEven);
    EXPECT_TRUE(
        SquareIs(3, 5, [&](std::int32_t dx, std::int32_t drow) { return HelpPixel(true, 0, dx, drow); }));
}

TEST_F(HelpMarksTest, BrowsingOrAMoveEndsTheMarks)
{
    Start(8);
    const std::vector<std::uint32_t> atRest = Buffer();
    ASSERT_TRUE(View.StartHelpMarks());
    View.AnimationTimerTimer();
    View.UndoRedoF = true;
    // Browsing is picked up on the next tick: the marks end, the cursor resumes and every square
    // returns to its resting look.
    View.AnimationTimerTimer();
    EXPECT_FALSE(View.HelpAnimationEnabled);
    EXPECT_TRUE(View.CursorAnimationEnabled);
    EXPECT_EQ(Buffer(), atRest);

    View.UndoRedoF = false;
    ASSERT_TRUE(View.StartHelpMarks());
    View.AnimationTimerTimer();
    // Taking a snapshot also ends the marks, copies Boards[0] into oldbrd and clears
    // HelpMoveNoMoves1st.
    View.SaveBoardSnapshot();
    EXPECT_FALSE(View.HelpAnimationEnabled);
    EXPECT_TRUE(View.CursorAnimationEnabled);
    EXPECT_EQ(Buffer(), atRest);
    EXPECT_EQ(View.oldbrd, Boards[0]);
    EXPECT_FALSE(View.HelpMoveNoMoves1st);

    // SaveBoardSnapshot turns the cursor animation back on even when no marks are showing.
    View.CursorAnimationEnabled = false;
    View.SaveBoardSnapshot();
    EXPECT_TRUE(View.CursorAnimationEnabled) << "also with no marks showing";
}

} // namespace
