// Board rendering: every pixel of the composed board, the window surface, the cursor laid over it and the
// single-square redraw.
#include "board_view_fixture.h"

#include <algorithm>

namespace
{

// Board size and figure style of one rendering case.
struct TLook {
    std::int32_t Size;
    std::int32_t FigureStyle;
};

class BoardRenderTest : public BoardViewTest, public ::testing::WithParamInterface<TLook>
{
  protected:
    // Where a back-buffer pixel must come from: the border strips of the board size, or the resting
    // picture of the square's cell.
    std::uint32_t ExpectedPixel(std::int32_t x, std::int32_t row) const
    {
        // far is the first buffer pixel past the squares. On 8 x 8 Sq is 61, so far = 8 * 61 + 20
        // = 508. Buffer rows count from the bottom. Size 10 takes the strips from picture rows 0
        // and 20 and columns 40 and 60; size 8 takes them from rows 40 and 60 and columns 0 and
        // 20.
        const std::int32_t n = BoardSize, sq = Sq(), far = n * sq + 20;
        const bool small = n == 10;
        if (row < 20) return SkinCode(TagLineh, x, row + (small ? 0 : 40));
        if (row >= far) return SkinCode(TagLineh, x, row - far + (small ? 20 : 60));
        if (x < 20) return SkinCode(TagLinev, x + (small ? 40 : 0), row - 20 + (small ? 0 : 2));
        if (x >= far) return SkinCode(TagLinev, x - far + (small ? 60 : 20), row - 20 + (small ? 0 : 2));
        // Buffer row 20 belongs to board row n - 1, so board row 0 sits at the top of the window.
        const std::int32_t c = (x - 20) / sq, r = n - 1 - (row - 20) / sq;
        const bool even = (c + r) % 2 == 0;
        // An empty cell uses bands 4/5 at frame 0. Colour 2 uses bands 6/7 and colour 3 uses bands
        // 4/5, both at the last frame animfrms.
        std::int32_t band = even ? 4 : 5, frame = 0; // empty
        if (Cell(c, r) == White) band = even ? 6 : 7, frame = View.animfrms();
        if (Cell(c, r) == Black) frame = View.animfrms();
        return FigurePixel(band, frame, (x - 20) % sq, (row - 20) % sq);
    }
};

TEST_P(BoardRenderTest, DrawBoardTakesEveryPixelFromItsPictureAndRepaintShowsItTopDown)
{
    Start(GetParam().Size, GetParam().FigureStyle);
    EXPECT_EQ(View.animfrms(), GetParam().FigureStyle == 0 ? 14 : 24);
    // Empty, colour 2 and colour 3 on even and odd squares.
    for (std::int32_t c = 0; c < BoardSize; ++c)
        for (std::int32_t r = 0; r < BoardSize; ++r)
            Cell(c, r) = static_cast<std::uint8_t>(1 + (c + 2 * r) % 3);
    View.DrawBoard();
    EXPECT_TRUE(View.DirtyRects().empty()) << "DrawBoard never touches the window";

    const std::vector<std::uint32_t> buffer = Buffer();
    const std::int32_t side = BackBufferWidth;
    // Mismatches are counted rather than asserted one by one, which gives one expectation for the
    // 528 x 528 pixels.
    std::int32_t wrong = 0;
    for (std::int32_t row = 0; row < side; ++row)
        for (std::int32_t x = 0; x < side; ++x)
            wrong += buffer[static_cast<std::size_t>(row * side + x)] != ExpectedPixel(x, row);
    EXPECT_EQ(wrong, 0);

    View.Repaint();
    // Repaint flips the buffer into the top-down surface. Surface() flips it back, and the whole
    // surface is reported as a single rect.
    EXPECT_EQ(Surface(), buffer);
    EXPECT_EQ(View.TakeDirtyRects(), (std::vector<TWindowRect>{{0, 0, side, side}}));
    EXPECT_TRUE(View.DirtyRects().empty());
    // Window (0, 0) is the top-left pixel of the top strip; square (c, r) starts at 20 + c Sq, 20 + r Sq
    // with the top row of its picture.
    EXPECT_EQ(View.SurfacePixel(0, 0), SkinCode(TagLineh, 0, BoardSize == 8 ? 79 : 39));
    const std::int32_t c = 1, r = 0; // colour 2 on an odd square
    ASSERT_EQ(Cell(c, r), White);
    // Window row 20 + r Sq is the top of the square. It comes from picture row Sq - 1 because
    // pictures are stored bottom-up.
    EXPECT_EQ(View.SurfacePixel(20 + c * Sq(), 20 + r * Sq()), FigurePixel(7, View.animfrms(), 0, Sq() - 1));
}

// Sizes and styles are mixed so that both sizes and both frame counts (14 and 24) are rendered.
INSTANTIATE_TEST_SUITE_P(BothSizes, BoardRenderTest,
                         ::testing::Values(TLook{8, 0}, TLook{10, 1}, TLook{8, 1}));

// The surface differs from the back buffer exactly within one square.
bool SurfaceDiffersOnlyIn(const TBoardView &view, const std::vector<std::uint32_t> &buffer,
                          const TWindowRect &sq)
{
    // Surface row y is compared with buffer row side - 1 - y. The function returns false at the
    // first difference outside sq, and also when nothing differs at all.
    bool any = false;
    const std::int32_t side = view.SurfaceWidth();
    for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x) {
            if (view.SurfacePixel(x, y) == buffer[static_cast<std::size_t>((side - 1 - y) * side + x)])
                continue;
            if (x < sq.Left || y < sq.Top || x >= sq.Left + sq.Width || y >= sq.Top + sq.Height) return false;
            any = true;
        }
    return any;
}

class CursorOverlayTest : public BoardViewTest, public ::testing::WithParamInterface<std::int32_t>
{
};

TEST_P(CursorOverlayTest, ShowsTheCursorOnScreenOnlyAndClearsTheSquareItLeft)
{
    Start(8);
    SetCursorStyle(GetParam());
    // One fire step puts heat in the field, so the flaming style has flames to draw.
    FireStep();
    const std::vector<std::uint32_t> before = Buffer();
    View.NewPosX = 3, View.NewPosY = 2; // odd square; the cursor was last shown on (0, 0)
    View.CursorOverlay();
    EXPECT_EQ(Buffer(), before);
    EXPECT_TRUE(SurfaceDiffersOnlyIn(View, before, SquareRect(3, 2)));
    // The new square comes first, then the square the cursor left. Start left the cursor on (0,
    // 0).
    EXPECT_EQ(View.TakeDirtyRects(), (std::vector<TWindowRect>{SquareRect(3, 2), SquareRect(0, 0)}));
    EXPECT_EQ(View.SurfacePixel(View.SquareX(3) + 1, View.WindowY(2) + 1), OuterFrameOdd);

    View.NewPosX = 4; // even square
    View.CursorOverlay();
    EXPECT_EQ(Buffer(), before);
    EXPECT_TRUE(SurfaceDiffersOnlyIn(View, before, SquareRect(4, 2)));
    EXPECT_EQ(View.TakeDirtyRects(), (std::vector<TWindowRect>{SquareRect(4, 2), SquareRect(3, 2)}));
    EXPECT_EQ(View.SurfacePixel(View.SquareX(4) + 1, View.WindowY(2) + 1), OuterFrameEven);
    // After drawing, the old position takes over the new one for the next call.
    EXPECT_EQ(View.OldPosX, 4);
    EXPECT_EQ(View.OldPosY, 2);
}

INSTANTIATE_TEST_SUITE_P(PlainAndFlaming, CursorOverlayTest, ::testing::Values(0, 1));

TEST_F(BoardViewTest, OldCursorSquareOfTheLargerBoardIsNotCopied)
{
    Start(10);
    // (9, 9) exists only on the larger board.
    View.NewPosX = View.NewPosY = 9;
    View.CursorOverlay();
    // Down to 8 x 8: only the new cursor square is reset, as the size change does.
    BoardSize = 8;
    NewGame();
    MakeSkins(0);
    View.NewPosX = View.NewPosY = 0;
    View.DrawBoard();
    View.Repaint();
    View.ClearDirtyRects();
    const std::vector<std::uint32_t> before = Buffer();
    View.CursorOverlay();
    // The stale old square (9, 9) lies off the 8 x 8 board, so only the new square is reported and
    // nothing is copied.
    EXPECT_EQ(View.TakeDirtyRects(), (std::vector<TWindowRect>{SquareRect(0, 0)}));
    EXPECT_EQ(Buffer(), before);
    EXPECT_EQ(View.OldPosX, 0);
    EXPECT_EQ(View.OldPosY, 0);
}

TEST_F(BoardViewTest, RedrawSquaresIgnoresSquaresOffTheBoard)
{
    Start(8);
    View.NewPosX = 5;
    const std::vector<std::uint32_t> before = Buffer();
    // Each pair has one coordinate just outside 0..7.
    for (auto [c, r] : {std::pair{-1, 0}, {0, 8}, {8, 3}, {2, -1}})
        View.RedrawSquares(c, r);
    EXPECT_EQ(Buffer(), before);
    EXPECT_EQ(Surface(), before);
    EXPECT_TRUE(View.DirtyRects().empty());
    // The call returns before the cursor is handled, so NewPosX = 5 is not taken over.
    EXPECT_EQ(View.OldPosX, 0) << "not even the cursor moves";
}

TEST_F(BoardViewTest, RedrawSquaresBringsTheSquareAndTheCursorToTheWindow)
{
    Start(8);
    Cell(2, 2) = White;
    View.NewPosX = View.NewPosY = 2;
    // The cursor is already on (2, 2), so that one square is the only rect.
    View.OldPosX = View.OldPosY = 2;
    View.RedrawSquares(2, 2);
    EXPECT_TRUE(SquareShows(2, 2, 6, 14)) << "the buffer keeps no cursor";
    EXPECT_EQ(View.TakeDirtyRects(), (std::vector<TWindowRect>{SquareRect(2, 2)}));
    EXPECT_EQ(View.SurfacePixel(View.SquareX(2) + 1, View.WindowY(2) + 1), OuterFrameEven);

    // Another square while the cursor has moved on: the cursor's new and old squares reach the window too.
    Cell(0, 7) = Black;
    View.NewPosX = View.NewPosY = 5;
    View.RedrawSquares(0, 7);
    // The new cursor square comes first, then the old cursor square, then the redrawn square.
    EXPECT_EQ(View.TakeDirtyRects(),
              (std::vector<TWindowRect>{SquareRect(5, 5), SquareRect(2, 2), SquareRect(0, 7)}));
    const std::vector<std::uint32_t> after = Buffer();
    View.DrawBoard();
    EXPECT_EQ(after, Buffer()) << "the buffer holds exactly the board";
    EXPECT_TRUE(SurfaceDiffersOnlyIn(View, after, SquareRect(5, 5)));
}

TEST_F(BoardViewTest, SurfaceFollowsTheBufferSizeAndManyChangesStayAShortList)
{
    Start(8);
    // 528 = 2 * 20 + 8 * 61 and 530 = 2 * 20 + 10 * 49.
    EXPECT_EQ(View.SurfaceWidth(), 528);
    BoardSize = 10;
    NewGame();
    MakeSkins(0);
    View.DrawBoard();
    View.Repaint();
    EXPECT_EQ(View.SurfaceWidth(), 530);
    EXPECT_EQ(View.SurfaceHeight(), 530);
    EXPECT_EQ(Surface(), Buffer());
    View.ClearDirtyRects();
    for (std::int32_t c = 0; c < 10; ++c)
        for (std::int32_t r = 0; r < 10; ++r)
            View.RedrawSquares(c, r);
    // Every square is reported, in a short list that stays on the board.
    const std::vector<TWindowRect> dirty = View.TakeDirtyRects();
    // 100 redrawn squares must fold into at most 65 rects.
    EXPECT_LE(dirty.size(), 65u);
    for (std::int32_t c = 0; c < 10; ++c)
        for (std::int32_t r = 0; r < 10; ++r)
            EXPECT_TRUE(std::any_of(dirty.begin(), dirty.end(), [&](const TWindowRect &d) {
                // 49 is Sq on 10 x 10. The square's last pixel, at SquareX + 48, must lie inside
                // the rect's end, which is exclusive.
                return d.Left <= View.SquareX(c) && d.Top <= View.WindowY(r) &&
                       View.SquareX(c) + 49 <= d.Left + d.Width && View.WindowY(r) + 49 <= d.Top + d.Height;
            }));
    // 510 = 20 + 10 * 49, so no rect reaches into the border strips.
    for (const TWindowRect &d : dirty)
        EXPECT_TRUE(d.Left >= 20 && d.Top >= 20 && d.Left + d.Width <= 510 && d.Top + d.Height <= 510);
}

TEST_F(BoardViewTest, SquaresWhosePictureLiesOutsideTheSheetAreNotDrawn)
{
    Start(8, 0);
    Cell(0, 0) = White;
    auto *p = static_cast<std::uint32_t *>(BackBuffer->Lock());
    // A marker fill shows which squares DrawBoard leaves untouched.
    std::fill(p, p + BackBufferWidth * BackBufferHeight, 0xABCDEFu);
    BackBuffer->Unlock();
    // The sheet was built for style 0 with 15 frames. Colour 2's resting frame 24 now lies off the
    // sheet.
    View.SetStyleFrames(1, 0); // 24 frames against a sheet of 15
    View.DrawBoard();
    EXPECT_TRUE(SquareIs(0, 0, [](std::int32_t, std::int32_t) { return 0xABCDEFu; }));
    EXPECT_TRUE(SquareShows(1, 0, 5, 0)) << "empty squares use frame 0, inside the sheet";

    // Without a figure sheet, DrawBoard and RedrawSquares must still run. The border still comes
    // from horizontal-strip row 40 at buffer row 0.
    FigureImage.reset();
    View.DrawBoard();
    View.RedrawSquares(1, 0);
    EXPECT_EQ(BufferPixel(0, 0), SkinCode(TagLineh, 0, 40)) << "the border is still drawn";
}

} // namespace
