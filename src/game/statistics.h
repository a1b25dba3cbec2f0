// The statistics of games played against the computer: one fixed 640-byte table, the same bytes in memory
// and in the stored "Statistics" value. Four blocks (engine Normal/Advanced times board 8 x 8 or not) of ten
// level slots of four unsigned 32-bit little-endian counters: games, wins, losses, ties (the human's view).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t StatTableSize = 640;
inline constexpr std::size_t StatBlockSize = 160;
inline constexpr std::size_t StatSlotSize = 16;
inline constexpr int StatBlockCount = 4;
inline constexpr int StatLevelCount = 10;

// Counter offsets inside a level slot.
enum StatCounter : std::size_t { StatGames = 0, StatWins = 4, StatLosses = 8, StatTies = 12 };

// Results handed to RecordGameResult, from the human's side.
enum StatResult : int { ResultTie = 0, ResultWin = 1, ResultLoss = 2 };

// Names of the ten levels, index 0 "0-baby" to 9 "9-Merlin".
extern const char *const LevelNames[StatLevelCount];

// Sums of the four counters over the ten slots of a block (wrapping 32-bit sums).
struct StatTotals {
    std::uint32_t games = 0;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    std::uint32_t ties = 0;
};

class TStatTable
{
  public:
    using Bytes = std::array<std::uint8_t, StatTableSize>;

    // Block of an engine and board size: engine + 2 x board, board 0 for 8 x 8 and 1 for any other size.
    static int BlockOf(bool advancedEngine, std::int32_t boardSize);
    // Level slot: 0 for "0-baby", else the search level.
    static int SlotOf(bool babyLevel, std::int32_t level);
    // Byte offset of a counter; block and level must be in range.
    static std::size_t OffsetOf(int block, int level, StatCounter counter);

    std::uint32_t Get(int block, int level, StatCounter counter) const;
    void Set(int block, int level, StatCounter counter, std::uint32_t value);

    // Counts one game in a slot: games + 1, and ties, wins or losses for result 0, 1 or 2; any other result
    // counts the game only. Counters wrap at 2^32. A block or level out of range changes nothing.
    void Record(int block, int level, int result);

    StatTotals Totals(int block) const;
    // The highest level whose wins exceed its losses; 0 when there is none.
    int AverageSkill(int block) const;

    void ClearLevel(int block, int level); // the slot's 16 bytes
    void ClearBlock(int block);            // the block's 160 bytes
    void Clear() { bytes.fill(0); }

    // Fills the start of the table with up to 640 bytes; the rest becomes zero.
    void Load(const std::uint8_t *data, std::size_t count);

    Bytes bytes{};
};

// The table of this run: zero at start, loaded once at start-up, saved when the main window closes.
extern TStatTable StatTable;

// Counts one finished game for the current engine, board size and level (AdvancedEngine, BoardSize,
// BabyLevel, Level): 0 tie, 1 the human won, 2 the human lost.
void RecordGameResult(int result);
