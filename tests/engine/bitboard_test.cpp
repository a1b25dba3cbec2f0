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

// An empty board but for one line, from cell start on by step: opp on the line's cells between from and to
// (both left out), and own on its cell ownAt unless that is -1.
template <class G>
TBoards<G> LineBoard(const std::int32_t (&start)[2], const std::int32_t (&step)[2], std::int32_t from,
                     std::int32_t to, std::int32_t ownAt)
{
    TBoards<G> b;
    for (std::int32_t x = 0; x < G::Size; ++x)
        for (std::int32_t y = 0; y < G::Size; ++y)
            b.board[CellOf(G::Size, x, y)] = CellEmpty;
    const auto put = [&](std::int32_t i, std::uint8_t colour) {
        const std::int32_t x = start[0] + i * step[0], y = start[1] + i * step[1];
        b.board[CellOf(G::Size, x, y)] = colour;
        (colour == White ? b.own : b.opp) |= BitMask<G>(G::ColumnBits * x + y);
    };
    for (std::int32_t i = from + 1; i < to; ++i)
        put(i, Black);
    if (ownAt >= 0) put(ownAt, White);
    return b;
}

// Along every line of every direction, from its first cell: a disc of own, a run of opp of every length,
// then an empty cell, each way round; and runs of opp from an empty cell up to the edge, which enclose
// nothing. The longest runs (6 on 8 x 8, 8 on 10 x 10) and the column ends, where a step along the column
// could wrap into the next one, are all among them.
template <class G> void ExpectTheRulesAlongEveryLine()
{
    constexpr std::int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    const auto inside = [](std::int32_t x, std::int32_t y) {
        return x >= 0 && x < G::Size && y >= 0 && y < G::Size;
    };
    for (const auto &step : steps)
        for (std::int32_t x0 = 0; x0 < G::Size; ++x0)
            for (std::int32_t y0 = 0; y0 < G::Size; ++y0) {
                if (inside(x0 - step[0], y0 - step[1])) continue; // not the line's first cell
                const std::int32_t start[2] = {x0, y0};
                std::int32_t length = 0;
                while (inside(x0 + length * step[0], y0 + length * step[1]))
                    ++length;
                for (std::int32_t first = 0; first < length; ++first) {
                    const std::string line = "line from " + std::to_string(x0) + "," + std::to_string(y0) +
                                             " by " + std::to_string(step[0]) + "," + std::to_string(step[1]);
                    ExpectTheRules<G>(LineBoard<G>(start, step, first, length, -1),
                                      line + ", open from " + std::to_string(first) + " to the edge");
                    for (std::int32_t last = first + 1; last < length; ++last) {
                        const std::string name =
                            line + ", cells " + std::to_string(first) + ".." + std::to_string(last);
                        ExpectTheRules<G>(LineBoard<G>(start, step, first, last, first),
                                          name + ", own first");
                        ExpectTheRules<G>(LineBoard<G>(start, step, first, last, last), name + ", own last");
                        if (::testing::Test::HasFatalFailure()) return;
                    }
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
