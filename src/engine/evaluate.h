// The heuristic value of a position (weighted squares, optionally mobility) and the exact value of a finished
// game, on byte boards for the rest of the program and on bitboards for the search.
#pragma once

#include "engine/bitboard.h"
#include "engine/engine_unit.h"

#include <array>
#include <cstdint>

// One weight per cell of the span from the first to the last playing cell (index cell - 11 or cell - 13);
// frame cells weigh 0. The dynamic tables are used once a corner is taken; their corner-neighbour entries
// are decided afresh by every evaluation (see CornerNeighbours), so these tables are never written.
extern const std::array<std::int32_t, 78> StaticWeights8;
extern const std::array<std::int32_t, 78> DynamicWeights8;
extern const std::array<std::int32_t, 118> StaticWeights10;
extern const std::array<std::int32_t, 118> DynamicWeights10;

struct TCornerNeighbours {
    std::int32_t corner, edge1, edge2, diagonal; // cells
};
// In evaluation order. An empty corner makes its neighbours weigh -8, -8, -24; a taken one 12, 12, 8.
extern const TCornerNeighbours CornerNeighbours8[4];
extern const TCornerNeighbours CornerNeighbours10[4];
inline constexpr std::int32_t EmptyCornerEdgeWeight = -8, EmptyCornerDiagonalWeight = -24;
inline constexpr std::int32_t TakenCornerEdgeWeight = 12, TakenCornerDiagonalWeight = 8;

// A side without discs has lost everything: the heuristic then gives the winner this value.
inline constexpr std::int32_t WipeOutScore = 32000;

// The value of board for me, read from the settings BabyLevel and AdvancedEngine.
std::int32_t Evaluate8(const tBoard &board, std::uint8_t me, std::uint8_t him);
std::int32_t Evaluate10(const tBoard &board, std::uint8_t me, std::uint8_t him);
std::int32_t FinalScore8(const tBoard &board, std::uint8_t me, std::uint8_t him);
std::int32_t FinalScore10(const tBoard &board, std::uint8_t me, std::uint8_t him);

// The settings an evaluation depends on, read once per search.
struct TEvalSettings {
    bool baby = false;     // level 0: every leaf value v becomes 32000 - v
    bool advanced = false; // add the number of moves me would have
};

// The weights for every combination of taken corners, by bitboard: Sum[table][256 k + byte] is the weight
// of the discs that byte k holds, Positive[table][256 k + byte] the same counting only positive weights,
// Weight[table][bit] the weight of one disc. Table 0 is the static table; table c
// (1..15) the dynamic one with corners c taken (bit i: the i-th corner of CornerNeighbours). The byte sums
// are 32 bits wide so that an addition takes them straight from memory.
template <class G> struct TWeightTables {
    static constexpr std::int32_t Bytes = (G::ColumnBits * G::Size + 7) / 8;
    std::int32_t Sum[16][Bytes * 256];
    std::int32_t Positive[16][Bytes * 256];
    std::int16_t Weight[16][8 * Bytes];
};
extern const TWeightTables<Geometry8> WeightTables8;
extern const TWeightTables<Geometry10> WeightTables10;
template <class G> const TWeightTables<G> &WeightTablesOf()
{
    return BySize<G>(WeightTables8, WeightTables10);
}

template <class G> constexpr std::int32_t CornerBit(std::int32_t i)
{
    constexpr std::int32_t last = G::Size - 1;
    return G::ColumnBits * (i < 2 ? 0 : last) + (i % 2 == 0 ? 0 : last);
}
template <class G> constexpr typename G::Bits CornerMask()
{
    return BitMask<G>(CornerBit<G>(0)) | BitMask<G>(CornerBit<G>(1)) | BitMask<G>(CornerBit<G>(2)) |
           BitMask<G>(CornerBit<G>(3));
}

// Which corners are taken, as the index of the table to use (0: none, so the static table).
template <class G> std::int32_t CornerTable(typename G::Bits occupied)
{
    std::int32_t table = 0;
    for (std::int32_t i = 0; i < 4; ++i)
        table |= static_cast<std::int32_t>((occupied >> CornerBit<G>(i)) & 1) << i;
    return table;
}

// The sum of table[256 k + byte k of b] over the first Count bytes of b: each byte is taken from the low
// end of a word shifted along, and added from one flat array, three instructions a byte.
template <std::int32_t Count> std::int32_t SumOfBytes(const std::int32_t *table, std::uint64_t b)
{
    std::int32_t sum = 0;
    for (std::int32_t k = 0; k < Count; ++k) {
        sum += table[256 * k + static_cast<std::uint8_t>(b)];
        b >>= 8;
        asm("" : "+r"(b)); // else the compiler shifts a copy of b by 8 k for every byte
    }
    return sum;
}

template <class G>
std::int32_t WeightSumOfBytes(const std::int32_t (&sum)[TWeightTables<G>::Bytes * 256], typename G::Bits b)
{
    constexpr std::int32_t bytes = TWeightTables<G>::Bytes;
    if constexpr (bytes <= 8)
        return SumOfBytes<bytes>(sum, b);
    else
        return SumOfBytes<8>(sum, static_cast<std::uint64_t>(b)) +
               SumOfBytes<bytes - 8>(sum + 8 * 256, static_cast<std::uint64_t>(b >> 64));
}

// The weight of the discs of b in one table.
template <class G> std::int32_t WeightSum(std::int32_t table, typename G::Bits b)
{
    return WeightSumOfBytes<G>(WeightTablesOf<G>().Sum[table], b);
}

// The same counting only the discs of positive weight: the most that flipping some of them can add.
template <class G> std::int32_t PositiveWeightSum(std::int32_t table, typename G::Bits b)
{
    return WeightSumOfBytes<G>(WeightTablesOf<G>().Positive[table], b);
}

// The weight difference (own minus opp) of a position and of the positions one move of own later: the
// weights change by the square played and twice the flips, unless the move takes a corner and so changes
// the weight table.
template <class G> class TWeightDelta
{
  public:
    using Bits = typename G::Bits;
    TWeightDelta(Bits own, Bits opp)
        : table_(CornerTable<G>(own | opp)), base_(WeightSum<G>(table_, own) - WeightSum<G>(table_, opp))
    {
    }
    std::int32_t After(Bits own, Bits opp, std::int32_t bit, Bits flips) const
    {
        const Bits move = BitMask<G>(bit);
        if (move & CornerMask<G>()) {
            const Bits me = own | flips | move, him = opp & ~flips;
            const std::int32_t table = CornerTable<G>(me | him);
            return WeightSum<G>(table, me) - WeightSum<G>(table, him);
        }
        return base_ + WeightTablesOf<G>().Weight[table_][bit] + 2 * FewWeights(flips);
    }
    // The weight difference after own plays bit, before any disc is flipped (bit not a corner).
    std::int32_t Placed(std::int32_t bit) const { return base_ + WeightTablesOf<G>().Weight[table_][bit]; }
    std::int32_t Table() const { return table_; }

  private:
    // The weight of a few discs (a move's flips): one by one is cheaper than by bytes.
    std::int32_t FewWeights(Bits b) const
    {
        const std::int16_t *weight = WeightTablesOf<G>().Weight[table_];
        std::int32_t sum = 0;
        for (; b; b &= b - 1)
            sum += weight[LowestBit(b)];
        return sum;
    }

    std::int32_t table_;
    std::int32_t base_;
};

// The heuristic's last steps on the weight difference s of a position where him has discs.
template <class G>
std::int32_t FinishEvaluation(std::int32_t s, typename G::Bits me, typename G::Bits him,
                              TEvalSettings settings)
{
    if (settings.advanced) s += PopCount(LegalMoves<G>(me, him));
    return settings.baby ? WipeOutScore - s : s;
}

template <class G>
std::int32_t EvaluateBits(typename G::Bits me, typename G::Bits him, TEvalSettings settings)
{
    if (!him) return settings.baby ? 0 : WipeOutScore;
    const std::int32_t table = CornerTable<G>(me | him);
    return FinishEvaluation<G>(WeightSum<G>(table, me) - WeightSum<G>(table, him), me, him, settings);
}

template <class G>
std::int32_t FinalScoreBits(typename G::Bits me, typename G::Bits him, TEvalSettings settings)
{
    const std::int32_t d = PopCount(me) - PopCount(him);
    if (settings.baby) return WipeOutScore - d;
    return d > 0 ? WipeOutScore + d : d < 0 ? d - WipeOutScore : 0;
}
