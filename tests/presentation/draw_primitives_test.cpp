/*
 * Checks the pixel drawing primitives on a 528 x 528 back buffer: the product table, rectangle
 * copies and blends with clipping against both images, per-byte blending, line clipping, frame
 * outlines and copies between plain pixel arrays. The Drawing fixture creates and fills the buffer
 * in SetUp and frees the skin images in TearDown. Each check reads the buffer under a TBlockLock.
 * Source pixels encode their own coordinates, so a read pixel shows where it came from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "presentation/draw_primitives.h"
#include "presentation/skins.h"

namespace
{

TEST(ProductTableTest, HoldsTheRoundedDownProducts)
{
    // Each entry a * 256 + b holds a * b / 256 rounded down, so 255 * 255 = 65025 gives 254, and
    // 200 * 64 = 12800 gives 50; the loop then checks that row and column 0 are zero and that the
    // table is symmetric.
    EXPECT_EQ(ProductTable[255 * 256 + 255], 254);
    EXPECT_EQ(ProductTable[200 * 256 + 64], 50);
    EXPECT_EQ(ProductTable[100 * 256 + 192], 75);
    for (int a = 0; a < 256; ++a) {
        ASSERT_EQ(ProductTable[a], 0);
        ASSERT_EQ(ProductTable[a * 256], 0);
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(ProductTable[a * 256 + b], ProductTable[b * 256 + a]);
    }
}

// A 528 x 528 back buffer filled with one pixel value, and helpers to read it.
class Drawing : public ::testing::Test
{
  protected:
    static constexpr int Side = 528;
    void SetUp() override
    {
        CreateBackBuffer(Side, Side);
        Fill(Background);
    }
    void TearDown() override { FreeSkinImages(); }
    void Fill(std::uint32_t value)
    {
        // The lock gives access to the block's pixels only while it lives, so every helper takes
        // its own for one read or write.
        TBlockLock lock(BackBuffer.get());
        std::fill(lock.Pixels(), lock.Pixels() + Side * Side, value);
    }
    static std::uint32_t At(int x, int y)
    {
        TBlockLock lock(BackBuffer.get());
        // Pixels are stored row by row, Side pixels to a row.
        return lock.Pixels()[y * Side + x];
    }
    static int CountNot(std::uint32_t value)
    {
        TBlockLock lock(BackBuffer.get());
        return int(std::count_if(lock.Pixels(), lock.Pixels() + Side * Side,
                                 [&](std::uint32_t p) { return p != value; }));
    }
    // A source block of w x h pixels, pixel (x, y) = Pattern(x, y).
    static std::uint32_t Pattern(int x, int y)
    {
        // The top byte 0x11 never matches Background's 0x22, so CountNot(Background) counts
        // exactly the pixels a call wrote; y sits above bit 12 and x below it.
        return 0x11000000u | std::uint32_t(y) << 12 | std::uint32_t(x);
    }
    static std::unique_ptr<TMemBlock> Source(int w, int h)
    {
        // Four bytes per pixel; the block's size is the only thing that bounds later reads.
        auto block = TMemBlock::Create(std::size_t(w * h * 4));
        TBlockLock lock(block.get());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                lock.Pixels()[y * w + x] = Pattern(x, y);
        return block;
    }
    std::uint32_t Background = 0x22C8C8C8;
};

TEST_F(Drawing, BlitCopiesBottomUpRectanglesWithTheSourceRowLength)
{
    auto src = Source(100, 50);
    SetSourceImageSize(100, 50);
    // Destination (x, y) gets source (x - 20 + 61, y - 30 + 40), so (26, 34) takes (67, 44); 7 x 5
    // = 35 pixels change, and column 27 and row 35 lie just outside.
    BlitRect(20, 30, 7, 5, 61, 40, src.get());
    EXPECT_EQ(At(20, 30), Pattern(61, 40));
    EXPECT_EQ(At(26, 34), Pattern(67, 44));
    EXPECT_EQ(At(23, 32), Pattern(64, 42));
    EXPECT_EQ(CountNot(Background), 35);
    EXPECT_EQ(At(27, 30), Background);
    EXPECT_EQ(At(20, 35), Background);
}

TEST_F(Drawing, RectanglesAreClippedToBothImages)
{
    auto src = Source(100, 50);
    SetSourceImageSize(100, 50);
    // Three columns fall left of x = 0, leaving 7, and only rows 520 to 527 fit, leaving 8: 56
    // pixels, the first taken from source column 3.
    BlitRect(-3, 520, 10, 10, 0, 0, src.get()); // left of and above the buffer
    EXPECT_EQ(CountNot(Background), 7 * 8);
    EXPECT_EQ(At(0, 520), Pattern(3, 0));
    EXPECT_EQ(At(6, 527), Pattern(9, 7));
    Fill(Background);
    // Source columns 95 to 99 and rows 45 to 49 remain, so 5 x 5 pixels are written and (4, 4)
    // holds the source's last pixel.
    BlitRect(0, 0, 10, 10, 95, 45, src.get()); // past the source's right and top edges
    EXPECT_EQ(CountNot(Background), 5 * 5);
    EXPECT_EQ(At(4, 4), Pattern(99, 49));
    Fill(Background);
    // Two source columns lie left of 0, so the destination shifts right by the same two columns.
    BlitRect(0, 0, 10, 10, -2, 0, src.get());
    EXPECT_EQ(At(2, 0), Pattern(0, 0));
    EXPECT_EQ(At(1, 0), Background);
    Fill(Background);
    // None of these calls writes anything: the target is past the buffer, the width is zero, the
    // height is negative or the source is null.
    BlitRect(600, 0, 10, 10, 0, 0, src.get());
    BlitRect(0, 0, 0, 10, 0, 0, src.get());
    BlendRect(0, 0, 10, -1, 0, 0, 64, src.get());
    BlitRect(0, 0, 10, 10, 0, 0, nullptr);
    SetSourceImageSize(100, 500); // a header taller than the block holds
    // The height is clipped to the 50 rows the block holds, so 10 x 50 pixels change.
    BlitRect(0, 0, 10, 500, 0, 0, src.get());
    EXPECT_EQ(CountNot(Background), 10 * 50);
}

TEST_F(Drawing, BlendKeepsAlphaFromTheBufferAndTheFourthByte)
{
    Fill(0x7FC8C8C8); // 200 in every channel
    auto src = TMemBlock::Create(4);
    {
        TBlockLock lock(src.get());
        lock.Pixels()[0] = 0x55646464; // 100
    }
    SetSourceImageSize(1, 1);
    // The weight applies to the buffer and 256 minus it to the source: 200 * 64 / 256 = 50 plus
    // 100 * 192 / 256 = 75.
    BlendRect(5, 5, 1, 1, 0, 0, 64, src.get());
    EXPECT_EQ(At(5, 5), 0x7F7D7D7Du) << "50 + 75 = 125, fourth byte kept";
    BlendRect(6, 5, 1, 1, 0, 0, 128, src.get());
    EXPECT_EQ(At(6, 5), 0x7F969696u) << "100 + 50";
    // Alpha 0 takes the whole source pixel, the fourth byte included.
    BlendRect(7, 5, 1, 1, 0, 0, 0, src.get());
    EXPECT_EQ(At(7, 5), 0x55646464u) << "alpha 0 copies all four bytes";
}

TEST_F(Drawing, AlphaOneGivesTheColourLoweredByOne)
{
    Fill(0x00FFFFFF);
    // Weight 1 leaves nothing of the white buffer and colour * 255 / 256 of each channel: 0xF0 =
    // 240 becomes 239 = 0xEF.
    BlendHLine(10, 12, 3, 0xF0C459, 1);
    EXPECT_EQ(At(11, 3), 0x00EFC358u);
    BlendVLine(50, 0, 0, 0x000100, 1);
    EXPECT_EQ(At(50, 0), 0x00000000u) << "1 drops to 0, 0 stays 0";
}

TEST_F(Drawing, LinesClipOnceAgainstTheBuffer)
{
    const std::uint32_t colour = 0x102030;
    // The endpoints are given in reverse and run past both sides, yet the whole row 100 is drawn
    // once.
    BlendHLine(600, -5, 100, colour, 1);
    EXPECT_EQ(CountNot(Background), Side);
    EXPECT_NE(At(0, 100), Background);
    EXPECT_NE(At(527, 100), Background);
    Fill(Background);
    // Each of these lines lies wholly outside the buffer: past a side, above or below it, or on a
    // row or column just beyond it.
    BlendHLine(528, 900, 100, colour, 1);
    BlendHLine(-9, -1, 100, colour, 1);
    BlendHLine(0, 527, -1, colour, 1);
    BlendHLine(0, 527, 528, colour, 1);
    BlendVLine(-1, 0, 527, colour, 1);
    BlendVLine(528, 0, 527, colour, 1);
    BlendVLine(3, 528, 600, colour, 1);
    EXPECT_EQ(CountNot(Background), 0);
    // A reversed vertical range that covers the buffer fills the whole column.
    BlendVLine(3, 700, -700, colour, 1);
    EXPECT_EQ(CountNot(Background), Side);
    EXPECT_NE(At(3, 527), Background);
}

TEST_F(Drawing, FrameBlendsEachOutlinePixelOnce)
{
    Fill(0);
    BlendFrame(10, 10, 70, 70, 0xC8C8C8, 128); // once gives 100 per channel, twice 150
    // The outline from (10, 10) to (70, 70) has two sides of 61 pixels and two of 59, so the
    // corners are not counted twice; a corner blended twice would show 150.
    EXPECT_EQ(CountNot(0), 61 + 61 + 59 + 59);
    for (auto [x, y] : {std::pair{10, 10}, {70, 70}, {10, 70}, {70, 10}, {40, 10}, {10, 40}, {70, 69}})
        EXPECT_EQ(At(x, y), 0x646464u) << x << "," << y;
    EXPECT_EQ(At(11, 11), 0u);
}

TEST(PixelRect, CopyClipsToBothPlainImages)
{
    std::vector<std::uint32_t> a(4 * 3, 1), b(5 * 5);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::uint32_t(100 + i);
    // Only columns 2 to 3 and rows 1 to 2 of a fit the 5 x 5 copy, so 4 pixels change; a's (3, 2)
    // takes b's (1, 1), which is 100 + 6.
    CopyPixelRect({a.data(), 4, 3}, 2, 1, 5, 5, {b.data(), 5, 5}, 0, 0);
    EXPECT_EQ(a[1 * 4 + 2], 100u);
    EXPECT_EQ(a[2 * 4 + 3], 106u);
    EXPECT_EQ(std::count(a.begin(), a.end(), 1u), 12 - 4);
}

} // namespace
