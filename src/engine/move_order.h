// The move order inside the search tree (the root keeps the fixed square order): by classes of square
// weights near the horizon, by a score per move deeper.
#pragma once

#include "engine/bitboard.h"
#include "engine/evaluate.h"

#include <cstdint>
#include <utility>

// The squares of each weight table in four classes: corners, good squares, plain ones and poor ones. Near
// the horizon moves are tried class by class: the weight of the square played is the largest part of the
// evaluation after the move, so good moves come early and cut the rest off. (Finer classes order a little
// better but cost more to walk than they save.)
template <class G> struct TWeightOrder {
    static constexpr std::int32_t Classes = 4;
    typename G::Bits mask[16][Classes] = {};
    TWeightOrder()
    {
        for (std::int32_t t = 0; t < 16; ++t)
            for (std::int32_t x = 0; x < G::Size; ++x)
                for (std::int32_t y = 0; y < G::Size; ++y) {
                    const std::int32_t bit = G::ColumnBits * x + y;
                    const std::int32_t w = WeightTablesOf<G>().Weight[t][bit];
                    mask[t][w >= 50 ? 0 : w >= 4 ? 1 : w >= -4 ? 2 : 3] |= BitMask<G>(bit);
                }
    }
};
extern const TWeightOrder<Geometry8> WeightOrder8;
extern const TWeightOrder<Geometry10> WeightOrder10;
template <class G> const TWeightOrder<G> &WeightOrderOf()
{
    return BySize<G>(WeightOrder8, WeightOrder10);
}

// Calls visit(bit) for every move, in the weight order of the position's table (lightest first at level 0,
// where the search prefers low evaluations), until visit returns true; returns true when it did. Always
// inlined, so that visit is inlined into the loop as well.
template <class G, class Visit>
[[gnu::always_inline]] inline bool ForEachMoveByWeight(typename G::Bits moves, std::int32_t table, bool baby,
                                                       Visit visit)
{
    constexpr std::int32_t n = TWeightOrder<G>::Classes;
    const auto &mask = WeightOrderOf<G>().mask[table];
    for (std::int32_t c = 0; c < n; ++c)
        for (typename G::Bits left = moves & mask[baby ? n - 1 - c : c]; left; left &= left - 1)
            if (visit(LowestBit(left))) return true;
    return false;
}

template <class G> struct TMoveList {
    struct Move {
        typename G::Bits flips;
        std::int32_t score;
        std::int32_t bit;
    };
    std::int32_t count = 0;
    Move moves[G::MoveCount];

    // Moves the best-scored move not yet tried to position i: a selection sort done lazily, since most
    // nodes are cut off after a move or two.
    const Move &Pick(std::int32_t i)
    {
        std::int32_t best = i;
        for (std::int32_t j = i + 1; j < count; ++j)
            if (moves[j].score > moves[best].score) best = j;
        std::swap(moves[i], moves[best]);
        return moves[i];
    }
};
