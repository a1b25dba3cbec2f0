/*
 * Checks where RecordGameResult and the StatTable methods put their counters and how they read
 * them back. The expected offsets follow one layout: four blocks of 160 bytes, Normal 8 x 8,
 * Advanced 8 x 8, Normal 10 x 10 and Advanced 10 x 10 in that order, each holding ten 16-byte
 * level slots. Each slot holds four little-endian 32-bit counters: games, wins, losses and ties.
 * StatTable is global, so every test starts and ends on a cleared table.
 */
#include "engine/engine_unit.h"
#include "game/statistics.h"

#include <gtest/gtest.h>

namespace
{
// Reads the four bytes at offset as one little-endian 32-bit value, the way the table stores a
// counter.
std::uint32_t At(std::size_t offset)
{
    const auto &b = StatTable.bytes;
    return std::uint32_t(b[offset]) | std::uint32_t(b[offset + 1]) << 8 | std::uint32_t(b[offset + 2]) << 16 |
           std::uint32_t(b[offset + 3]) << 24;
}

// Counts every nonzero byte, so a test can show that a call changed no bytes beyond the ones it
// expects.
std::size_t NonZeroBytes()
{
    std::size_t n = 0;
    for (auto byte : StatTable.bytes)
        n += byte != 0;
    return n;
}

class StatisticsTest : public ::testing::Test
{
  protected:
    void SetUp() override { StatTable.Clear(); }
    void TearDown() override { StatTable.Clear(); }

    // Sets the globals RecordGameResult reads (engine, board size, baby flag and level), then
    // records one result.
    static void Play(bool advanced, int size, bool baby, int level, int result)
    {
        AdvancedEngine = advanced;
        BoardSize = size;
        BabyLevel = baby;
        Level = level;
        RecordGameResult(result);
    }
};

struct CountCase {
    bool advanced;
    int size;
    bool baby;
    int level;
    int result;
    std::size_t gamesOffset;
    std::size_t counterOffset; // the counter the result adds to
};

TEST_F(StatisticsTest, GameCountsAtItsByteOffsets)
{
    // Offsets traced from the layout: Advanced 10 x 10 is block 3 at 480, and level 3 adds 3 x 16
    // = 48, so games sits at 528 and wins 4 bytes on at 532. A loss lands 8 bytes past games and a
    // tie 12.
    const CountCase cases[] = {
        {false, 8, false, 3, ResultWin, 48, 52},    // Normal, 8 x 8, "3-teenager"
        {true, 10, false, 3, ResultWin, 528, 532},  // Advanced, 10 x 10: block 3
        {true, 8, false, 9, ResultLoss, 304, 312},  // block 1, slot 9
        {false, 10, false, 1, ResultTie, 336, 348}, // block 2, slot 1
        {false, 8, true, 1, ResultLoss, 0, 8},      // "0-baby" is slot 0, whatever Level says
        {true, 10, true, 1, ResultTie, 480, 492},
    };
    for (const CountCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.gamesOffset);
        StatTable.Clear();
        Play(c.advanced, c.size, c.baby, c.level, c.result);
        EXPECT_EQ(At(c.gamesOffset), 1u);
        EXPECT_EQ(At(c.counterOffset), 1u);
        EXPECT_EQ(NonZeroBytes(), 2u); // nothing else touched
    }
}

TEST_F(StatisticsTest, CountersAreLittleEndianAndWrap)
{
    // Block 0, level 3 puts games at 48, with the lowest byte stored first.
    StatTable.Set(0, 3, StatGames, 0x01020304u);
    EXPECT_EQ(StatTable.bytes[48], 0x04);
    EXPECT_EQ(StatTable.bytes[49], 0x03);
    EXPECT_EQ(StatTable.bytes[50], 0x02);
    EXPECT_EQ(StatTable.bytes[51], 0x01);

    // With both counters at their largest, one more win wraps each of them to zero rather than
    // holding it there.
    StatTable.Set(0, 3, StatGames, 0xFFFFFFFFu);
    StatTable.Set(0, 3, StatWins, 0xFFFFFFFFu);
    Play(false, 8, false, 3, ResultWin);
    EXPECT_EQ(At(48), 0u);
    EXPECT_EQ(At(52), 0u);
}

TEST_F(StatisticsTest, UnknownResultCountsOnlyTheGame)
{
    // Result 7 is none of the three result constants, so only the games counter of level 2 at 32
    // grows.
    Play(false, 8, false, 2, 7);
    EXPECT_EQ(At(32), 1u);
    EXPECT_EQ(NonZeroBytes(), 1u);
}

TEST_F(StatisticsTest, OutOfRangeSlotChangesNothing)
{
    // Levels 10 and -1 lie outside the ten slots, and blocks 4 and -1 lie outside the four blocks;
    // none of these calls may change a byte.
    Play(false, 8, false, 10, ResultWin);
    Play(true, 10, false, -1, ResultWin);
    StatTable.ClearLevel(4, 0);
    StatTable.ClearBlock(-1);
    EXPECT_EQ(NonZeroBytes(), 0u);
}

TEST_F(StatisticsTest, TotalsAndAverageSkill)
{
    const int block = TStatTable::BlockOf(false, 8);
    // With every counter zero, no level has more wins than losses, so the skill comes out as level
    // 0.
    EXPECT_EQ(StatTable.AverageSkill(block), 0);

    // Wins equal to losses everywhere: "0-baby".
    for (int l = 0; l < StatLevelCount; ++l) {
        StatTable.Set(block, l, StatWins, 3);
        StatTable.Set(block, l, StatLosses, 3);
    }
    EXPECT_EQ(StatTable.AverageSkill(block), 0);

    // The highest level with more wins than losses, even above a lost level.
    StatTable.Set(block, 2, StatWins, 4);
    StatTable.Set(block, 6, StatWins, 5);
    StatTable.Set(block, 8, StatLosses, 9);
    // Level 8 loses 3 to 9 but lies above level 6, which wins 5 to 3. Level 6 is still the answer,
    // because the highest winning level counts, not the one just below a loss.
    EXPECT_EQ(StatTable.AverageSkill(block), 6);
    EXPECT_STREQ(LevelNames[StatTable.AverageSkill(block)], "6-skilled");

    // Another block does not count.
    StatTable.Set(1, 9, StatWins, 1);
    EXPECT_EQ(StatTable.AverageSkill(block), 6);

    StatTable.Set(block, 0, StatGames, 0xFFFFFFFFu);
    StatTable.Set(block, 5, StatGames, 2);
    StatTable.Set(block, 5, StatTies, 2);
    // Games: 0xFFFFFFFF + 2 wraps to 1. Wins are ten 3s plus 1 more at level 2 and 2 more at level
    // 6. Losses are ten 3s plus 6 more at level 8.
    const StatTotals t = StatTable.Totals(block);
    EXPECT_EQ(t.games, 1u); // 32-bit sum wraps
    EXPECT_EQ(t.wins, 3u * 10 + 1 + 2);
    EXPECT_EQ(t.losses, 3u * 10 + 6);
    EXPECT_EQ(t.ties, 2u);
}

TEST_F(StatisticsTest, ClearingTouchesOnlyItsBytes)
{
    StatTable.bytes.fill(0xAB);
    // Block 3 runs from 480 to the table's end. Block 1, level 4 starts at 160 + 4 x 16 = 224 and
    // ends before 240.
    StatTable.ClearBlock(TStatTable::BlockOf(true, 10));
    for (std::size_t i = 0; i < StatTableSize; ++i)
        ASSERT_EQ(StatTable.bytes[i], i >= 480 ? 0 : 0xAB) << i;

    StatTable.bytes.fill(0xAB);
    StatTable.ClearLevel(1, 4);
    for (std::size_t i = 0; i < StatTableSize; ++i)
        ASSERT_EQ(StatTable.bytes[i], i >= 224 && i < 240 ? 0 : 0xAB) << i;
}

TEST_F(StatisticsTest, LoadFillsTheStartAndNeverOverruns)
{
    std::uint8_t data[700];
    for (std::size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);

    StatTable.bytes.fill(0xEE);
    // Loading 20 bytes copies them and zeroes the rest, overwriting the 0xEE fill. Loading 700
    // bytes copies only as many as the table holds, so byte 639 gets data[639], that is 640 cut to
    // eight bits.
    StatTable.Load(data, 20);
    EXPECT_EQ(StatTable.bytes[19], 20);
    EXPECT_EQ(StatTable.bytes[20], 0);
    EXPECT_EQ(StatTable.bytes[639], 0);

    StatTable.Load(data, sizeof data);
    EXPECT_EQ(StatTable.bytes[639], static_cast<std::uint8_t>(640));
}
} // namespace
