/*
 * Plays reproducible random games from the centre set-up and turns them into test positions and
 * engine state. RandomGame picks each move from the legal squares with its own xorshift generator.
 * RandomPositions samples positions from games of successive seeds within a move span.
 * LoadPosition and SetPlayingLevel write a position and its settings into the engine's globals
 * before a search.
 */
#include "engine/support/random_games.h"

namespace
{

// A small generator of our own, so that a seed gives the same games with every standard library.
std::uint64_t Next(std::uint64_t &state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

std::vector<std::int32_t> LegalSquares(std::int32_t size, const tBoard &board, std::uint8_t own)
{
    const std::uint8_t opp = own == White ? Black : White;
    auto *isLegal = size == 8 ? IsLegalMove8 : IsLegalMove10;
    std::vector<std::int32_t> squares;
    // Squares come column by column, with x in the outer loop, and the random index is taken in
    // this order.
    for (std::int32_t x = 0; x < size; ++x)
        for (std::int32_t y = 0; y < size; ++y)
            if (isLegal(board, CellOf(size, x, y), own, opp)) squares.push_back(CellOf(size, x, y));
    return squares;
}

} // namespace

std::vector<TTestPosition> RandomGame(std::int32_t size, std::uint64_t seed)
{
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    TTestPosition p;
    p.size = size;
    for (std::int32_t x = 0; x < size; ++x)
        for (std::int32_t y = 0; y < size; ++y)
            p.board[CellOf(size, x, y)] = CellEmpty;
    // For 8 x 8 the centre columns and rows are 3 and 4; for 10 x 10 they are 4 and 5.
    const std::int32_t lo = size / 2 - 1, hi = size / 2;
    p.board[CellOf(size, lo, lo)] = White;
    p.board[CellOf(size, hi, hi)] = White;
    p.board[CellOf(size, lo, hi)] = Black;
    p.board[CellOf(size, hi, lo)] = Black;
    auto *make = size == 8 ? MakeMove8 : MakeMove10;
    std::vector<TTestPosition> game;
    std::int32_t passes = 0;
    // Each position is stored before its move, and two passes in a row end the game. The final
    // board therefore appears twice, once for each side to move. moveNumber counts moves, not
    // passes.
    while (passes < 2) {
        game.push_back(p);
        const auto own = static_cast<std::uint8_t>(p.side);
        const auto opp = static_cast<std::uint8_t>(p.side == White ? Black : White);
        const std::vector<std::int32_t> squares = LegalSquares(size, p.board, own);
        if (squares.empty()) {
            ++passes;
        } else {
            passes = 0;
            const std::int32_t sq = squares[Next(state) % squares.size()];
            make(p.board, sq, own, opp);
            ++p.moveNumber;
        }
        p.side = opp;
    }
    return game;
}

std::vector<TTestPosition> RandomPositions(std::int32_t size, std::uint64_t seed, std::int32_t count,
                                           std::int32_t firstMove, std::int32_t lastMove, std::int32_t stride)
{
    std::vector<TTestPosition> out;
    std::int32_t seen = 0;
    // seen counts qualifying positions across all games, so a stride of 3 keeps the 1st, 4th, 7th
    // and so on. Games use seed, seed + 1 and onward until count positions are taken.
    for (std::uint64_t game = 0; static_cast<std::int32_t>(out.size()) < count; ++game)
        for (const TTestPosition &p : RandomGame(size, seed + game))
            if (p.moveNumber >= firstMove && p.moveNumber <= lastMove && seen++ % stride == 0 &&
                static_cast<std::int32_t>(out.size()) < count)
                out.push_back(p);
    return out;
}

void LoadPosition(const TTestPosition &p)
{
    BoardSize = p.size;
    // The board procedures are rebound for the new size before any search uses them.
    SelectBoardProcs();
    Boards[0] = p.board;
    SideToMove = p.side;
    FirstMove = false;
}

void SetPlayingLevel(std::int32_t level, bool advanced)
{
    // Level 0, like any level below 1, means level 1 with BabyLevel.
    Level = level < 1 ? 1 : level;
    BabyLevel = level < 1;
    AdvancedEngine = advanced;
}
