// The bitboard moves and flips against the byte-board rules, on boards no game reaches as well (discs
// anywhere, runs along every edge), for the portable code and, where the processor has it, the vector code.
#include "engine/bitboard.h"
#include "engine/engine_unit.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

template <class G> struct TBoards {
    tBoard board{};
    typename G::Bits own = 0, opp = 0;
};

// A board with a share of discs between 1 and 9 tenths, split between the two sides at random.
template <class G> TBoards<G> RandomBoard(std::uint64_t &state)
{
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    TBoards<G> b;
    const std::uint64_t filled = 1 + next(9);
    for (std::int32_t x = 0; x < G::Size; ++x)
        for (std::int32_t y = 0; y < G::Size; ++y) {
            const std::int32_t cell = CellOf(G::Size, x, y);
            const auto mask = BitMask<G>(G::ColumnBits * x + y);
            b.board[cell] = CellEmpty;
            if (next(10) < filled) {
                const bool mine = next(2) == 0;
                b.board[cell] = mine ? White : Black;
                (mine ? b.own : b.opp) |= mask;
            }
        }
    return b;
}

// Every cell of one board: the legal squares and each legal square's flips by every path, against the
// byte-board rules.
template <class G> void ExpectTheRules(const TBoards<G> &b, const std::string &name)
{
    SCOPED_TRACE(name);
    auto *isLegal = G::Size == 8 ? IsLegalMove8 : IsLegalMove10;
    auto *make = G::Size == 8 ? MakeMove8 : MakeMove10;
    typename G::Bits legal = 0;
    for (std::int32_t x = 0; x < G::Size; ++x)
        for (std::int32_t y = 0; y < G::Size; ++y) {
            const std::int32_t cell = CellOf(G::Size, x, y);
            const std::int32_t bit = G::ColumnBits * x + y;
            if (!isLegal(b.board, cell, White, Black)) continue;
            legal |= BitMask<G>(bit);
            tBoard after = b.board;
            make(after, cell, White, Black);
            typename G::Bits flipped = 0;
            for (std::int32_t fx = 0; fx < G::Size; ++fx)
                for (std::int32_t fy = 0; fy < G::Size; ++fy)
                    if (b.board[CellOf(G::Size, fx, fy)] == Black && after[CellOf(G::Size, fx, fy)] == White)
                        flipped |= BitMask<G>(G::ColumnBits * fx + fy);
            ASSERT_TRUE(FlipsPortable<G>(bit, b.own, b.opp) == flipped) << "cell " << cell;
            ASSERT_TRUE(Flips<G>(bit, b.own, b.opp) == flipped) << "cell " << cell;
#ifdef VELTO_VECTOR_MOVES
            if (HasVectorMoves) {
                if constexpr (G::Size == 8) {
                    ASSERT_EQ(FlipsVector8(bit, b.own, b.opp), flipped) << "cell " << cell;
                } else {
                    ASSERT_TRUE(FlipsVector10(bit, b.own, b.opp) == flipped) << "cell " << cell;
                }
            }
#endif
        }
    ASSERT_TRUE(LegalMovesPortable<G>(b.own, b.opp) == legal);
    ASSERT_TRUE(LegalMoves<G>(b.own, b.opp) == legal);
#ifdef VELTO_VECTOR_MOVES
    if (HasVectorMoves) {
        if constexpr (G::Size == 8) {
            ASSERT_EQ(LegalMovesVector8(b.own, b.opp), legal);
        } else {
            ASSERT_TRUE(LegalMovesVector10(b.own, b.opp) == legal);
        }
    }
#endif
}

template <class G> void ExpectTheRulesOnRandomBoards(std::int32_t boards)
{
    std::uint64_t state = 99;
    for (std::int32_t n = 0; n < boards; ++n) {
        ExpectTheRules<G>(RandomBoard<G>(state), "board " + std::to_string(n));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

template <class G> void Put(TBoards<G> &b, std::int32_t x, std::int32_t y, std::uint8_t colour)
{
    b.board[CellOf(G::Size, x, y)] = colour;
    (colour == White ? b.own : b.opp) |= BitMask<G>(G::ColumnBits * x + y);
}

// On an otherwise empty board, along every line of every direction from every edge cell: a disc of own,
// a run of opp of every length, then an empty cell, each way round; and runs of opp from an empty cell up
// to the edge, which enclose nothing. The longest runs (6 on 8 x 8, 8 on 10 x 10) and the column ends,
// where a step along the column could wrap into the next one, are all among them.
template <class G> void ExpectTheRulesAlongEveryLine()
{
    constexpr std::int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    const auto inside = [](std::int32_t x, std::int32_t y) { return x >= 0 && x < G::Size && y >= 0 && y < G::Size; };
    for (const auto &step : steps)
        for (std::int32_t x0 = 0; x0 < G::Size; ++x0)
            for (std::int32_t y0 = 0; y0 < G::Size; ++y0) {
                // Only lines that start here: the cell before is off the board.
                if (inside(x0 - step[0], y0 - step[1])) continue;
                std::int32_t length = 0;
                while (inside(x0 + length * step[0], y0 + length * step[1]))
                    ++length;
                for (std::int32_t first = 0; first < length; ++first)
                    for (std::int32_t last = first + 1; last < length; ++last)
                        for (std::int32_t shape = 0; shape < 3; ++shape) {
                            TBoards<G> b;
                            for (std::int32_t x = 0; x < G::Size; ++x)
                                for (std::int32_t y = 0; y < G::Size; ++y)
                                    b.board[CellOf(G::Size, x, y)] = CellEmpty;
                            // shape 0: own ... opp ... empty; 1: empty ... opp ... own; 2: empty, opp to the edge
                            const std::int32_t end = shape == 2 ? length : last;
                            for (std::int32_t i = first + 1; i < end; ++i)
                                Put(b, x0 + i * step[0], y0 + i * step[1], Black);
                            if (shape == 0) Put(b, x0 + first * step[0], y0 + first * step[1], White);
                            if (shape == 1) Put(b, x0 + last * step[0], y0 + last * step[1], White);
                            ExpectTheRules<G>(b, "line from " + std::to_string(x0) + "," + std::to_string(y0) +
                                                     " step " + std::to_string(step[0]) + "," +
                                                     std::to_string(step[1]) + " cells " + std::to_string(first) +
                                                     ".." + std::to_string(last) + " shape " +
                                                     std::to_string(shape));
                            if (::testing::Test::HasFatalFailure()) return;
                        }
            }
}

TEST(BitboardTest, EightByEightFollowsTheRules)
{
    ExpectTheRulesOnRandomBoards<Geometry8>(3000);
}

TEST(BitboardTest, TenByTenFollowsTheRules)
{
    ExpectTheRulesOnRandomBoards<Geometry10>(2000);
}

TEST(BitboardTest, EightByEightRunsAlongEveryLine)
{
    ExpectTheRulesAlongEveryLine<Geometry8>();
}

TEST(BitboardTest, TenByTenRunsAlongEveryLine)
{
    ExpectTheRulesAlongEveryLine<Geometry10>();
}

} // namespace
