// The bitboard moves and flips against the byte-board rules, on boards no game reaches as well (discs
// anywhere, runs along every edge), for the portable code and, where the processor has it, the vector code.
#include "engine/bitboard.h"
#include "engine/engine_unit.h"

#include <gtest/gtest.h>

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

template <class G> void ExpectTheRules(std::int32_t boards)
{
    auto *isLegal = G::Size == 8 ? IsLegalMove8 : IsLegalMove10;
    auto *make = G::Size == 8 ? MakeMove8 : MakeMove10;
    std::uint64_t state = 99;
    for (std::int32_t n = 0; n < boards; ++n) {
        const TBoards<G> b = RandomBoard<G>(state);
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
                        if (b.board[CellOf(G::Size, fx, fy)] == Black &&
                            after[CellOf(G::Size, fx, fy)] == White)
                            flipped |= BitMask<G>(G::ColumnBits * fx + fy);
                ASSERT_TRUE(FlipsPortable<G>(bit, b.own, b.opp) == flipped)
                    << "board " << n << " cell " << cell;
                ASSERT_TRUE(Flips<G>(bit, b.own, b.opp) == flipped) << "board " << n << " cell " << cell;
#ifdef VELTO_VECTOR_MOVES
                if (HasVectorMoves) {
                    if constexpr (G::Size == 8) {
                        ASSERT_EQ(FlipsVector8(bit, b.own, b.opp), flipped) << "board " << n;
                    } else {
                        ASSERT_TRUE(FlipsVector10(bit, b.own, b.opp) == flipped) << "board " << n;
                    }
                }
#endif
            }
        ASSERT_TRUE(LegalMovesPortable<G>(b.own, b.opp) == legal) << "board " << n;
        ASSERT_TRUE(LegalMoves<G>(b.own, b.opp) == legal) << "board " << n;
#ifdef VELTO_VECTOR_MOVES
        if (HasVectorMoves) {
            if constexpr (G::Size == 8) {
                ASSERT_EQ(LegalMovesVector8(b.own, b.opp), legal) << "board " << n;
            } else {
                ASSERT_TRUE(LegalMovesVector10(b.own, b.opp) == legal) << "board " << n;
            }
        }
#endif
    }
}

TEST(BitboardTest, EightByEightFollowsTheRules)
{
    ExpectTheRules<Geometry8>(3000);
}

TEST(BitboardTest, TenByTenFollowsTheRules)
{
    ExpectTheRules<Geometry10>(2000);
}

} // namespace
