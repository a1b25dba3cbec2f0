// Disc flips after a move and the cursor on the animation tick.
#include "board_view_fixture.h"

#include <algorithm>

namespace
{

// The code depends only on the cell value now and the value before it. 2 over 1 gives 1, 3 over 1
// gives 2, 2 over 3 gives 3 and 3 over 2 gives 4. An unchanged cell and any other pair, such as 1
// over 2 or 2 over 0, gives 0, so nothing animates for it.
TEST(FlipTables, CodesAndBandsFollowTheCellsBeforeAndAfter)
{
    struct TCode {
        std::uint8_t now, before;
        std::int32_t code;
    };
    for (const TCode &t : {TCode{2, 1, 1},
                           {3, 1, 2},
                           {2, 3, 3},
                           {3, 2, 4},
                           {1, 1, 0},
                           {2, 2, 0},
                           {3, 3, 0},
                           {1, 2, 0},
                           {0, 0, 0},
                           {2, 0, 0}})
        EXPECT_EQ(FlipAnimationCode(t.now, t.before), t.code) << int(t.now) << " after " << int(t.before);

    // code: even square before the last frame, even at the last frame, odd before, odd at the last.
    const std::int32_t bands[5][4] = {
        {-1, -1, -1, -1}, {6, 6, 7, 7}, {4, 4, 5, 5}, {2, 6, 3, 7}, {0, 4, 1, 5}};
    // Each code is checked at both frame counts. Frames 0 through animfrms - 1 take the "before
    // the last frame" column and frame animfrms takes the last-frame column, so the band switches
    // exactly at animfrms. For example, code 3 on an odd square shows band 3 and then band 7. Code
    // 0 gives -1 everywhere.
    for (std::int32_t code = 0; code <= 4; ++code)
        for (std::int32_t animfrms : {14, 24}) {
            EXPECT_EQ(FlipBand(code, true, 0, animfrms), bands[code][0]);
            EXPECT_EQ(FlipBand(code, true, animfrms - 1, animfrms), bands[code][0]);
            EXPECT_EQ(FlipBand(code, true, animfrms, animfrms), bands[code][1]);
            EXPECT_EQ(FlipBand(code, false, 0, animfrms), bands[code][2]);
            EXPECT_EQ(FlipBand(code, false, animfrms, animfrms), bands[code][3]);
        }
}

// Board size, figure style and the number of timer ticks the flip must last. That is 15 for style
// 0 and 25 for style 1: one tick for each frame from 0 through animfrms inclusive.
struct TFlipCase {
    std::int32_t Size;
    std::int32_t FigureStyle;
    std::int32_t Ticks;
};

class FlipTest : public BoardViewTest, public ::testing::WithParamInterface<TFlipCase>
{
  protected:
    // Colour 2's opening move below the centre: it places a disc on an even square and turns the odd
    // square above it.
    std::int32_t MoveC() const { return BoardSize / 2 - 1; }
    // On 8 x 8 this is the move (3, 5), which turns (3, 4). The plain fixture tests below use the
    // same pair.
    std::int32_t MoveR() const { return BoardSize / 2 + 1; }
};

TEST_P(FlipTest, PlaysEveryFrameOncePerTickAndEndsAtRest)
{
    Start(GetParam().Size, GetParam().FigureStyle);
    std::int32_t pointerResets = 0;
    // Counts calls of OnDefaultPointer; preparing a flip must make exactly one.
    View.OnDefaultPointer = [&] { ++pointerResets; };
    const std::int32_t c = MoveC(), r = MoveR();
    PlayMove(c, r);
    // The placed disc gets code 1 (colour 2 over the empty value 1) and the turned disc gets code
    // 3 (colour 2 over colour 3). Exactly these two cells are marked.
    EXPECT_EQ(View.animmap[static_cast<std::size_t>(CellOf(BoardSize, c, r))], 1);
    EXPECT_EQ(View.animmap[static_cast<std::size_t>(CellOf(BoardSize, c, r - 1))], 3);
    EXPECT_EQ(std::count_if(View.animmap.begin(), View.animmap.end(), [](std::int32_t k) { return k != 0; }),
              2);
    // Preparing a flip hands the timer tick from the cursor to the move animation.
    EXPECT_TRUE(View.MoveAnimationEnabled);
    EXPECT_FALSE(View.CursorAnimationEnabled);
    EXPECT_EQ(pointerResets, 1);

    // f is read before each tick, so the frame checked is the one that tick drew.
    const std::int32_t last = View.animfrms();
    std::int32_t ticks = 0;
    // The limit of 100 ends the loop if the animation never stops by itself.
    while (View.MoveAnimationEnabled && ticks < 100) {
        const std::int32_t f = View.CurrentAnimFrame;
        View.AnimationTimerTimer();
        ++ticks;
        // Code 1 on an even square has band 6 both before and at the last frame. The turned disc
        // on its odd square shows band 3 until f reaches last, then band 7.
        ASSERT_TRUE(SquareShows(c, r, 6, f)) << "frame " << f;
        ASSERT_TRUE(SquareShows(c, r - 1, f < last ? 3 : 7, f)) << "frame " << f;
        const std::vector<TWindowRect> dirty = View.TakeDirtyRects();
        EXPECT_NE(std::find(dirty.begin(), dirty.end(), SquareRect(c, r)), dirty.end());
        EXPECT_NE(std::find(dirty.begin(), dirty.end(), SquareRect(c, r - 1)), dirty.end());
    }
    // Frames 0 to last each take one tick, so a style-0 flip with 14 frames lasts 15 ticks.
    EXPECT_EQ(ticks, GetParam().Ticks);
    EXPECT_TRUE(View.CursorAnimationEnabled);
    // A fresh DrawBoard from the cells must give the same buffer, so the last frame equals the
    // resting picture.
    const std::vector<std::uint32_t> animated = Buffer();
    View.DrawBoard();
    EXPECT_EQ(animated, Buffer()) << "the last frame leaves every square at rest";
}

INSTANTIATE_TEST_SUITE_P(StylesAndSizes, FlipTest,
                         ::testing::Values(TFlipCase{8, 0, 15}, TFlipCase{8, 1, 25}, TFlipCase{10, 0, 15},
                                           TFlipCase{10, 1, 25}));

// With AnimationOn false the move marks no cell, keeps the tick on the cursor and never resets the
// pointer.
TEST_F(BoardViewTest, WithoutAnimationNothingIsPrepared)
{
    Start(8);
    AnimationOn = false;
    std::int32_t pointerResets = 0;
    View.OnDefaultPointer = [&] { ++pointerResets; };
    PlayMove(3, 5);
    EXPECT_TRUE(std::all_of(View.animmap.begin(), View.animmap.end(), [](std::int32_t k) { return k == 0; }));
    EXPECT_FALSE(View.MoveAnimationEnabled);
    EXPECT_TRUE(View.CursorAnimationEnabled);
    EXPECT_EQ(pointerResets, 0);
}

TEST_F(BoardViewTest, AnotherPositionOnTheBoardDropsARunningFlipWithoutDrawing)
{
    // Browsing back, and a dropped match that shows its last position at once (browsing already left, only
    // the flag of a replaced position tells). Each condition alone drops the flip.
    for (const bool browsing : {true, false}) {
        Start(8);
        PlayMove(3, 5);
        for (int i = 0; i < 3; ++i)
            View.AnimationTimerTimer();
        // The position is replaced while the flip is three frames in.
        InitBoard();
        // While browsing only UndoRedoF is set; otherwise only HelpMoveNoMoves1st is set. The test
        // thus shows that each flag alone stops the flip.
        View.HelpMoveNoMoves1st = !browsing;
        View.UndoRedoF = browsing;
        View.DrawBoard();
        View.Repaint();
        const std::vector<std::uint32_t> before = Buffer();
        View.ClearDirtyRects();
        // This tick must end the flip before drawing a frame, so the buffer still holds the
        // redrawn position.
        View.AnimationTimerTimer();
        EXPECT_FALSE(View.MoveAnimationEnabled) << browsing;
        EXPECT_TRUE(View.CursorAnimationEnabled) << browsing;
        EXPECT_EQ(Buffer(), before) << browsing;
        // Only the cursor reaches the window, and not even that while browsing.
        EXPECT_EQ(View.TakeDirtyRects(),
                  browsing ? std::vector<TWindowRect>{} : std::vector<TWindowRect>{SquareRect(0, 0)});
        // Clears the flag so the next pass and later tests start without it.
        View.UndoRedoF = false;
    }
}

TEST_F(BoardViewTest, CursorOnAnAnimatedSquareIsDrawnOverEveryFrame)
{
    Start(8);
    View.NewPosX = 3, View.NewPosY = 4; // the turned disc, an odd square
    View.OldPosX = View.OldPosY = 0;
    PlayMove(3, 5);
    for (std::int32_t tick = 0; View.MoveAnimationEnabled; ++tick) {
        const std::int32_t f = View.CurrentAnimFrame;
        View.AnimationTimerTimer();
        // Pixel (1, 1) inside the square is the cursor's outer frame. It must show the odd colour
        // on the surface over every flip frame.
        EXPECT_EQ(View.SurfacePixel(View.SquareX(3) + 1, View.WindowY(4) + 1), OuterFrameOdd)
            << "frame " << f;
        EXPECT_TRUE(SquareShows(3, 4, f < 14 ? 3 : 7, f)) << "the buffer keeps no cursor";
        const std::vector<TWindowRect> dirty = View.TakeDirtyRects();
        const bool oldSquareCopied = std::find(dirty.begin(), dirty.end(), SquareRect(0, 0)) != dirty.end();
        // After the first tick the old cursor position equals the new one, so (0, 0) is reported
        // only once.
        EXPECT_EQ(oldSquareCopied, tick == 0) << "the old cursor square is cleared once";
    }
}

// After 20 ticks a style-1 flip is past the 14 frames of style 0. Switching styles must stop it
// and give the tick back to the cursor.
TEST_F(BoardViewTest, FigureStyleChangeEndsARunningFlip)
{
    Start(8, 1);
    PlayMove(3, 5);
    for (int i = 0; i < 20; ++i)
        View.AnimationTimerTimer();
    ASSERT_TRUE(View.MoveAnimationEnabled);
    View.SetStyleFrames(0, 0);
    EXPECT_EQ(View.animfrms(), 14);
    EXPECT_FALSE(View.MoveAnimationEnabled);
    EXPECT_TRUE(View.CursorAnimationEnabled);
}

// Frame 20 lies past the sheet, which is 15 frames wide for style 0. The tick must end the flip
// with both squares at rest at frame 14: band 7 for the turned disc and band 6 for the placed one.
TEST_F(BoardViewTest, AFlipFramePastTheSheetEndsTheFlipAtRest)
{
    Start(8);
    PlayMove(3, 5);
    View.AnimationTimerTimer();
    View.CurrentAnimFrame = 20;
    View.AnimationTimerTimer();
    EXPECT_FALSE(View.MoveAnimationEnabled);
    EXPECT_TRUE(SquareShows(3, 4, 7, 14));
    EXPECT_TRUE(SquareShows(3, 5, 6, 14));
    const std::vector<std::uint32_t> ended = Buffer();
    View.DrawBoard();
    EXPECT_EQ(ended, Buffer());
}

} // namespace
