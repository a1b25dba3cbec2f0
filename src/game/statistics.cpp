/*
 * Keeps the game counters in a raw 640-byte array so the table loads and saves unchanged. Every
 * read and write goes through OffsetOf and packs or unpacks four little-endian bytes.
 * RecordGameResult maps the engine's current settings to a block and slot before counting.
 */
#include "game/statistics.h"

#include "engine/engine_unit.h"

#include <algorithm>
#include <cstring>

const char *const LevelNames[StatLevelCount] = {"0-baby",      "1-kiddy",      "2-pupil",   "3-teenager",
                                                "4-student",   "5-able pupil", "6-skilled", "7-boss",
                                                "8-president", "9-Merlin"};

TStatTable StatTable;

namespace
{
bool InRange(int block, int level)
{
    return block >= 0 && block < StatBlockCount && level >= 0 && level < StatLevelCount;
}
} // namespace

int TStatTable::BlockOf(bool advancedEngine, std::int32_t boardSize)
{
    // Advanced engine on a 10 x 10 board gives 1 + 2 x 1 = 3; Normal on 8 x 8 gives 0.
    return (advancedEngine ? 1 : 0) + 2 * (boardSize == 8 ? 0 : 1);
}

int TStatTable::SlotOf(bool babyLevel, std::int32_t level)
{
    return babyLevel ? 0 : level;
}

std::size_t TStatTable::OffsetOf(int block, int level, StatCounter counter)
{
    // Block 2, level 3, StatLosses gives 2 x 160 + 3 x 16 + 8 = 376.
    return static_cast<std::size_t>(block) * StatBlockSize + static_cast<std::size_t>(level) * StatSlotSize +
           counter;
}

std::uint32_t TStatTable::Get(int block, int level, StatCounter counter) const
{
    // An out-of-range block or level reads as zero, so Totals and AverageSkill on a bad block
    // report nothing.
    if (!InRange(block, level)) return 0;
    const std::uint8_t *p = bytes.data() + OffsetOf(block, level, counter);
    // Built byte by byte, so the stored order stays little-endian whatever the host's order.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void TStatTable::Set(int block, int level, StatCounter counter, std::uint32_t value)
{
    if (!InRange(block, level)) return;
    std::uint8_t *p = bytes.data() + OffsetOf(block, level, counter);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void TStatTable::Record(int block, int level, int result)
{
    if (!InRange(block, level)) return;
    // The game is counted before the result is checked, so an unknown result still adds one game.
    Set(block, level, StatGames, Get(block, level, StatGames) + 1u);
    StatCounter counter;
    switch (result) {
    case ResultTie:
        counter = StatTies;
        break;
    case ResultWin:
        counter = StatWins;
        break;
    case ResultLoss:
        counter = StatLosses;
        break;
    default:
        return;
    }
    Set(block, level, counter, Get(block, level, counter) + 1u);
}

StatTotals TStatTable::Totals(int block) const
{
    StatTotals t;
    for (int l = 0; l < StatLevelCount; ++l) {
        t.games += Get(block, l, StatGames);
        t.wins += Get(block, l, StatWins);
        t.losses += Get(block, l, StatLosses);
        t.ties += Get(block, l, StatTies);
    }
    return t;
}

int TStatTable::AverageSkill(int block) const
{
    int skill = 0;
    for (int l = 0; l < StatLevelCount; ++l)
        if (Get(block, l, StatWins) > Get(block, l, StatLosses)) skill = l;
    return skill;
}

void TStatTable::ClearLevel(int block, int level)
{
    if (InRange(block, level)) std::memset(bytes.data() + OffsetOf(block, level, StatGames), 0, StatSlotSize);
}

void TStatTable::ClearBlock(int block)
{
    // Level 0 is always in range, so this checks the block only.
    if (InRange(block, 0)) std::memset(bytes.data() + OffsetOf(block, 0, StatGames), 0, StatBlockSize);
}

void TStatTable::Load(const std::uint8_t *data, std::size_t count)
{
    // Longer input is cut to 640 bytes; after shorter input the rest of the table stays zero.
    count = std::min(count, StatTableSize);
    bytes.fill(0);
    // With no bytes, memcpy is skipped, so data is not read.
    if (count > 0) std::memcpy(bytes.data(), data, count);
}

void RecordGameResult(int result)
{
    StatTable.Record(TStatTable::BlockOf(AdvancedEngine, BoardSize), TStatTable::SlotOf(BabyLevel, Level),
                     result);
}
