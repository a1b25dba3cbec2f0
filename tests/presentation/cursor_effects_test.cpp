/*
 * Tests the cursor effects drawn into the back buffer: the fire palettes chosen by cursor style,
 * the heat added to a pixel, the upward step of the fire field, and the plain and flaming cursor
 * frames with their restore. All of them work on shared globals (cursor style, FireField,
 * BackBuffer and BoardSize). The fixture resets style and board size in TearDown, and tests that
 * need a known field fill or save FireField first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/engine_unit.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

namespace
{

// Packs the channels as 0xRRGGBB with the top byte 0.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r << 16 | g << 8 | b;
}

TEST(FirePalettes, TellingRows)
{
    SetCursorStyle(1);
    struct Row {
        int i;
        std::uint32_t even, odd;
    };
    const Row rows[] = {
        {0, Rgb(0, 0, 0), Rgb(0, 0, 0)},
        {3, Rgb(2, 1, 1), Rgb(3, 1, 1)},
        {90, Rgb(72, 34, 22), Rgb(90, 45, 30)},
        {91, Rgb(73, 34, 22), Rgb(91, 45, 30)},
        {128, Rgb(102, 58, 30), Rgb(128, 64, 42)},
        {131, Rgb(105, 59, 31), Rgb(131, 66, 43)},
        {200, Rgb(160, 103, 48), Rgb(200, 170, 66)},
        {255, Rgb(204, 138, 61), Rgb(255, 252, 85)},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(FirePaletteEven[std::size_t(r.i)], r.even) << r.i;
        EXPECT_EQ(FirePaletteOdd[std::size_t(r.i)], r.odd) << r.i;
    }
    // Style 0 clears FireCursor but keeps the palettes that style 1 filled.
    SetCursorStyle(0);
    EXPECT_FALSE(FireCursor);
    EXPECT_EQ(FirePaletteOdd[255], Rgb(255, 252, 85)) << "the plain style keeps the palettes";
    SetCursorStyle(7);
    EXPECT_FALSE(FireCursor) << "an unknown style changes nothing";
}

TEST(Heat, AddsThePaletteLessAQuarterOfTheHeatSaturating)
{
    SetCursorStyle(1);
    // Zero heat leaves the pixel unchanged, top byte included.
    EXPECT_EQ(AddHeat(0x7F102030, 0, FirePaletteEven), 0x7F102030u);
    // Even entry 128 is (102, 58, 30). Less 128 / 4 = 32 that gives 70, 26 and -2, which clamps to
    // 0.
    EXPECT_EQ(AddHeat(Rgb(10, 10, 10), 128, FirePaletteEven), Rgb(80, 36, 10)) << "adds 70, 26 and 0";
    // Odd entry 91 is (91, 45, 30). Less 91 / 4 = 22 that gives 69, 23 and 8.
    EXPECT_EQ(AddHeat(Rgb(250, 0, 0), 91, FirePaletteOdd), Rgb(255, 23, 8)) << "250 + 20 saturates";
    // Above 255 the last entry (204, 138, 61) serves, less 277 / 4 = 69.
    EXPECT_EQ(AddHeat(0, 277, FirePaletteEven), Rgb(135, 69, 0));
}

TEST(FireStepTest, FeedsHeatUpwardsInPlace)
{
    FireField.fill(0);
    // With no seeds, a zero field stays all zero.
    FireStepWithSeeds({});
    EXPECT_EQ(std::count(FireField.begin(), FireField.end(), 0), FireRows * FireColumns);
    std::array<std::uint16_t, FireColumns> seeds;
    seeds.fill(100);
    FireStepWithSeeds(seeds);
    auto cell = [](int r, int c) { return FireField[std::size_t(r * FireColumns + c)]; };
    // Seeds are written into the bottom row, 27.
    EXPECT_EQ(cell(27, 0), 100);
    EXPECT_EQ(cell(26, 0), 0) << "edge columns are never written";
    EXPECT_EQ(cell(26, 1), (300 - 40) / 4);             // 65
    EXPECT_EQ(cell(25, 1), (0 + 0 + 65 + 65 - 40) / 4); // reads the updated row below: 22
    EXPECT_EQ(cell(25, 2), (3 * 65 - 40) / 4);          // 38
    EXPECT_EQ(cell(0, 57), 0);
    // After 200 random steps, heat reaches the middle while the edge columns above row 27 stay
    // zero.
    for (int i = 0; i < 200; ++i)
        FireStep();
    EXPECT_GT(cell(24, 28), 0);
    for (int r = 0; r < 27; ++r) {
        EXPECT_EQ(cell(r, 0), 0);
        EXPECT_EQ(cell(r, 57), 0);
    }
}

// A back buffer for one board size, filled with a background that has room to brighten.
class Cursor : public ::testing::TestWithParam<int>
{
  protected:
    // These are set from GetParam before SetUp. N 8 gives Side 528 and Sq 61; N 10 gives Side 530
    // and Sq 49.
    int N = GetParam();
    int Side = BackBufferSideFor(N);
    int Sq = SquareSizeFor(N);
    void SetUp() override
    {
        BoardSize = N;
        CreateBackBuffer(Side, Side);
        TBlockLock lock(BackBuffer.get());
        for (int i = 0; i < Side * Side; ++i)
            lock.Pixels()[i] = 0x40000000u | std::uint32_t(i % 97);
    }
    void TearDown() override
    {
        FreeSkinImages();
        SetCursorStyle(0);
        BoardSize = 8;
    }
    std::vector<std::uint32_t> Snapshot() const
    {
        TBlockLock lock(BackBuffer.get());
        return {lock.Pixels(), lock.Pixels() + Side * Side};
    }
    // The square of the cursor over board square (c, r), as the board places it.
    int X(int c) const { return 20 + c * Sq; }
    // Counts buffer rows from the bottom, starting at 19 rather than 20.
    int Y(int r) const { return (N - 1 - r) * Sq + 19; }
};

TEST_P(Cursor, PlainFramesSwapColoursWithParity)
{
    SetCursorStyle(0);
    {
        TBlockLock lock(BackBuffer.get());
        std::fill(lock.Pixels(), lock.Pixels() + Side * Side, 0x00FFFFFFu);
    }
    auto at = [&](int x, int y) {
        TBlockLock lock(BackBuffer.get());
        return lock.Pixels()[y * Side + x];
    };
    const int x = X(2), y = Y(3);
    DrawCursorEffect(x, y, true);
    // Inset 1 gets the even outer colour and inset 2 the odd one. Inset 3 and the corner (x, y)
    // keep the white fill.
    EXPECT_EQ(at(x + 1, y + 1), Rgb(0xEF, 0xC3, 0x58));
    EXPECT_EQ(at(x + Sq - 1, y + 10), Rgb(0xEF, 0xC3, 0x58));
    EXPECT_EQ(at(x + 2, y + 2), Rgb(0xCF, 0x93, 0x48));
    EXPECT_EQ(at(x + 10, y + Sq - 2), Rgb(0xCF, 0x93, 0x48));
    EXPECT_EQ(at(x + 3, y + 3), 0x00FFFFFFu);
    EXPECT_EQ(at(x, y), 0x00FFFFFFu);
    // Restoring first lets the odd-parity draw start from the white buffer, where the two colours
    // swap.
    RestoreCursorCell(x, y);
    DrawCursorEffect(x, y, false);
    EXPECT_EQ(at(x + 1, y + 1), Rgb(0xCF, 0x93, 0x48));
    EXPECT_EQ(at(x + 2, y + 2), Rgb(0xEF, 0xC3, 0x58));
}

TEST_P(Cursor, DrawThenRestoreLeavesTheBufferUnchanged)
{
    // A fixed seed makes the fire, and so the pixel counts, repeatable.
    SetFireSeed(7);
    for (int style : {0, 1}) {
        SetCursorStyle(style);
        for (int i = 0; i < 40; ++i)
            FireStep();
        for (auto [c, r] : {std::pair{0, 0}, {N - 1, N - 1}, {3, 5}}) {
            const auto before = Snapshot();
            DrawCursorEffect(X(c), Y(r), (c + r) % 2 == 0);
            const auto drawn = Snapshot();
            // Nothing outside the cursor's square changes; the flames burn inside the frame.
            int changed = 0, outside = 0;
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x) {
                    const std::size_t k = std::size_t(y * Side + x);
                    if (drawn[k] == before[k]) continue;
                    ++changed;
                    if (x < X(c) + 1 || x > X(c) + Sq - 1 || y < Y(r) + 1 || y > Y(r) + Sq - 1) ++outside;
                    // Drawing changes the colour channels only; the top byte 0x40 stays.
                    EXPECT_EQ(drawn[k] >> 24, 0x40u);
                }
            EXPECT_EQ(outside, 0);
            // For Sq 61 the bounds are 4 * 59 * 5 = 1180 changed pixels for flames and 8 * 57 =
            // 456 for the plain frames.
            EXPECT_GT(changed, style == 1 ? 4 * (Sq - 2) * 5 : 8 * (Sq - 4));
            RestoreCursorCell(X(c), Y(r));
            EXPECT_TRUE(Snapshot() == before) << "style " << style << " square " << c << "," << r;
        }
    }
}

// One hot cell, row 24 column 10, shows where each flame band puts its heat: the top band reads the field
// forwards, the other three backwards (cell (24, 10) is their k = 0, j = 48, which only the 58-wide bands
// of the 61-pixel square reach).
TEST_P(Cursor, FlameBandsPlaceTheFieldAlongTheEdges)
{
    SetCursorStyle(1);
    {
        TBlockLock lock(BackBuffer.get());
        std::fill(lock.Pixels(), lock.Pixels() + Side * Side, 0u);
    }
    // The stepped field is restored afterwards for the tests that follow.
    const auto saved = FireField;
    FireField.fill(0);
    FireField[24 * FireColumns + 10] = 128;
    const int x = X(1), y = Y(1);
    DrawCursorEffect(x, y, false);
    FireField = saved;
    const auto drawn = Snapshot();
    std::vector<std::pair<int, int>> hot;
    for (int py = y + 2; py <= y + Sq - 2; ++py)
        for (int px = x + 2; px <= x + Sq - 2; ++px)
            if (drawn[std::size_t(py * Side + px)] != 0) {
                hot.emplace_back(px - x, py - y);
                // (1, 1) is an odd square. Odd entry 128 is (128, 64, 42), less 128 / 4 = 32 in
                // each channel.
                EXPECT_EQ(drawn[std::size_t(py * Side + px)], Rgb(128 - 32, 64 - 32, 42 - 32));
            }
    // On the 49-pixel square only one band reaches the hot cell; on the 61-pixel square all four
    // do.
    std::vector<std::pair<int, int>> want = {{12, Sq - 2}};
    if (Sq == 61) want = {{50, 2}, {2, 50}, {59, 50}, {12, 59}};
    std::sort(hot.begin(), hot.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(hot, want);
    RestoreCursorCell(x, y);
}

TEST_P(Cursor, SquaresOutsideTheBufferAreLeftAlone)
{
    const auto before = Snapshot();
    // The first square ends one pixel past the right edge; the second starts one pixel left of it.
    DrawCursorEffect(Side - Sq + 1, 0, true);
    DrawCursorEffect(-1, 5, true);
    // Side - 48 is 480 on 528 and 482 on 530. A square of 61 or 49 pixels from there would pass
    // the top.
    RestoreCursorCell(0, Side - 48); // outside for either square size
    EXPECT_TRUE(Snapshot() == before);
    FreeSkinImages();
    // After FreeSkinImages there is no back buffer, and both calls must return without drawing.
    DrawCursorEffect(X(0), Y(0), true); // no back buffer: nothing to do
    RestoreCursorCell(X(0), Y(0));
}

INSTANTIATE_TEST_SUITE_P(BoardSizes, Cursor, ::testing::Values(8, 10));

} // namespace
