// Bitboards of both board sizes: one bit per playing cell, one board per colour. Moves, flips and counts
// are whole-board shifts and masks, so the search never walks cells one by one.
#pragma once

#include "engine/engine_unit.h"

#include <bit>
#include <cstdint>

// 100 cells need more than 64 bits; GCC's 128-bit integer keeps the 10 x 10 code as plain as the 8 x 8 one.
__extension__ typedef unsigned __int128 Bits128;

// Counted by hand: the build targets every x86-64, where std::popcount becomes a library call.
inline int PopCount(std::uint64_t b)
{
    b -= (b >> 1) & 0x5555555555555555ull;
    b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((b * 0x0101010101010101ull) >> 56);
}
inline int PopCount(Bits128 b)
{
    return PopCount(static_cast<std::uint64_t>(b)) + PopCount(static_cast<std::uint64_t>(b >> 64));
}
inline int LowestBit(std::uint64_t b)
{
    return std::countr_zero(b);
}
inline int LowestBit(Bits128 b)
{
    const auto low = static_cast<std::uint64_t>(b);
    return low ? std::countr_zero(low) : 64 + std::countr_zero(static_cast<std::uint64_t>(b >> 64));
}

// 8 x 8: bit 8x + y. A step along a column (y +- 1) can wrap into the neighbouring column, so runs that move
// along columns are masked to the inner rows 1..6, where no enclosed disc can be the first or last of a
// column.
struct Geometry8 {
    using Bits = std::uint64_t;
    static constexpr std::int32_t Size = 8;
    static constexpr std::int32_t ColumnBits = 8;
    static constexpr std::int32_t MoveCount = 60; // entries of the square order that the search tries
    static constexpr Bits Playable = ~Bits{0};
    static constexpr Bits InnerRows = 0x7E7E7E7E7E7E7E7Eull;
    static constexpr Bits RunMask(std::int32_t dy) { return dy == 0 ? Playable : InnerRows; }
    // The discs that may step one row up (dy < 0) or down (dy > 0) without leaving their column.
    static constexpr Bits StepMask(std::int32_t dy)
    {
        return dy > 0 ? ~0x8080808080808080ull : dy < 0 ? ~0x0101010101010101ull : Playable;
    }
    static constexpr const std::int32_t *SquareOrder() { return SquareOrder8; }
};

// 10 x 10: bit 11x + y. Bit 11x + 10 is a spare row that never holds a disc, so a step that leaves a column
// lands on a spare bit (or beyond bit 127) and no run needs a mask, like the frame cells of the byte board.
struct Geometry10 {
    using Bits = Bits128;
    static constexpr std::int32_t Size = 10;
    static constexpr std::int32_t ColumnBits = 11;
    static constexpr std::int32_t MoveCount = 96;
    static constexpr Bits Playable = [] {
        Bits b = 0;
        for (std::int32_t x = 0; x < 10; ++x)
            b |= ((Bits{1} << 10) - 1) << (11 * x);
        return b;
    }();
    static constexpr Bits RunMask(std::int32_t) { return Playable; }
    static constexpr Bits StepMask(std::int32_t) { return Playable; }
    static constexpr const std::int32_t *SquareOrder() { return SquareOrder10; }
};

// The one of two objects that belongs to the size of G (tables kept once per size).
template <class G, class T8, class T10> constexpr auto &BySize(T8 &of8, T10 &of10)
{
    if constexpr (G::Size == 8)
        return of8;
    else
        return of10;
}

template <class G> constexpr std::int32_t BitOfCell(std::int32_t cell)
{
    const std::int32_t rel = cell - FirstCell(G::Size);
    return G::ColumnBits * (rel / Stride(G::Size)) + rel % Stride(G::Size);
}
template <class G> constexpr std::int32_t CellOfBit(std::int32_t bit)
{
    return CellOf(G::Size, bit / G::ColumnBits, bit % G::ColumnBits);
}
template <class G> constexpr typename G::Bits BitMask(std::int32_t bit)
{
    return typename G::Bits{1} << bit;
}

// Shift towards column + dx, row + dy.
template <class G, std::int32_t DX, std::int32_t DY> constexpr typename G::Bits Shift(typename G::Bits b)
{
    constexpr std::int32_t step = G::ColumnBits * DX + DY;
    if constexpr (step > 0)
        return b << step;
    else
        return b >> -step;
}

// One colour's discs from a byte board.
template <class G> typename G::Bits BitsOfColour(const tBoard &board, std::uint8_t colour)
{
    typename G::Bits b = 0;
    for (std::int32_t x = 0; x < G::Size; ++x)
        for (std::int32_t y = 0; y < G::Size; ++y)
            if (board[CellOf(G::Size, x, y)] == colour) b |= BitMask<G>(G::ColumnBits * x + y);
    return b;
}

// Own's discs, and each cell of runs that an unbroken line of runs, going from one of those discs towards
// column + DX, row + DY, reaches. Each round reaches twice as far as the round before (1, 2, 4: 7 cells in
// all), since along keeps only the cells with that many cells of runs behind them; a run on 10 x 10 may be
// 8 long, so one single step more follows there.
template <class G, std::int32_t DX, std::int32_t DY>
typename G::Bits Chains(typename G::Bits own, typename G::Bits runs)
{
    using B = typename G::Bits;
    B chains = own | (runs & Shift<G, DX, DY>(own));
    B along = runs & Shift<G, DX, DY>(runs);
    chains |= along & Shift<G, 2 * DX, 2 * DY>(chains);
    along &= Shift<G, 2 * DX, 2 * DY>(along);
    chains |= along & Shift<G, 4 * DX, 4 * DY>(chains);
    if constexpr (G::Size == 10) chains |= runs & Shift<G, DX, DY>(chains);
    return chains;
}

// The empty cells that a run of opp, starting next to a disc of own, reaches one step beyond its end when
// it goes towards column + DX, row + DY.
template <class G, std::int32_t DX, std::int32_t DY>
typename G::Bits RunEnds(typename G::Bits own, typename G::Bits opp, typename G::Bits empty)
{
    const typename G::Bits runs = opp & G::RunMask(DY);
    return Shift<G, DX, DY>(Chains<G, DX, DY>(own, runs) & runs) & empty;
}

// One step of every disc of b towards column + DX, row + DY, dropping those that would leave the board.
template <class G, std::int32_t DX, std::int32_t DY> typename G::Bits Step(typename G::Bits b)
{
    return Shift<G, DX, DY>(b & G::StepMask(DY)) & G::Playable;
}

// The cells next to any disc of b.
template <class G> typename G::Bits Adjacent(typename G::Bits b)
{
    return Step<G, 1, 0>(b) | Step<G, -1, 0>(b) | Step<G, 0, 1>(b) | Step<G, 0, -1>(b) | Step<G, 1, 1>(b) |
           Step<G, 1, -1>(b) | Step<G, -1, 1>(b) | Step<G, -1, -1>(b);
}

// The four centre squares, taken from the start: the search's square order never tries them.
template <class G> constexpr typename G::Bits CentreMask()
{
    constexpr std::int32_t lo = G::Size / 2 - 1, hi = G::Size / 2;
    return BitMask<G>(G::ColumnBits * lo + lo) | BitMask<G>(G::ColumnBits * lo + hi) |
           BitMask<G>(G::ColumnBits * hi + lo) | BitMask<G>(G::ColumnBits * hi + hi);
}

template <class G> typename G::Bits LegalMovesPortable(typename G::Bits own, typename G::Bits opp)
{
    const typename G::Bits empty = G::Playable & ~(own | opp);
    return RunEnds<G, 1, 0>(own, opp, empty) | RunEnds<G, -1, 0>(own, opp, empty) |
           RunEnds<G, 0, 1>(own, opp, empty) | RunEnds<G, 0, -1>(own, opp, empty) |
           RunEnds<G, 1, 1>(own, opp, empty) | RunEnds<G, -1, -1>(own, opp, empty) |
           RunEnds<G, 1, -1>(own, opp, empty) | RunEnds<G, -1, 1>(own, opp, empty);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELTO_VECTOR_MOVES 1
// Processors with AVX2 find the moves and flips of all four lines at once; the build itself
// targets every x86-64, so the choice is made when the program starts.
extern const bool HasVectorMoves;
// Calls f, never inlined: the callers of the vector routines would otherwise carry the portable code
// inline, and its registers saved and restored on every call.
template <class F, class... A> [[gnu::noinline]] auto OutOfLine(F f, A... a)
{
    return f(a...);
}
std::uint64_t LegalMovesVector8(std::uint64_t own, std::uint64_t opp);
Bits128 LegalMovesVector10(Bits128 own, Bits128 opp);
#endif

// The squares where own may play.
template <class G> typename G::Bits LegalMoves(typename G::Bits own, typename G::Bits opp)
{
#ifdef VELTO_VECTOR_MOVES
    if (HasVectorMoves) {
        if constexpr (G::Size == 8)
            return LegalMovesVector8(own, opp);
        else
            return LegalMovesVector10(own, opp);
    }
    return OutOfLine(LegalMovesPortable<G>, own, opp);
#else
    return LegalMovesPortable<G>(own, opp);
#endif
}

// The cells beyond each cell in each direction, up to the edge. Directions 0..3 walk towards higher bits
// ((1,0), (0,1), (1,1), (1,-1)), directions 4..7 towards lower ones (the same negated).
template <class G> struct TRays {
    typename G::Bits ray[8][G::ColumnBits * G::Size];
    typename G::Bits lines[G::ColumnBits * G::Size]; // all eight rays together
    typename G::Bits near[G::ColumnBits * G::Size];  // the first cell of each ray
};
extern const TRays<Geometry8> Rays8;
extern const TRays<Geometry10> Rays10;
template <class G> const TRays<G> &RaysOf()
{
    return BySize<G>(Rays8, Rays10);
}

// The index of the highest set bit; b must not be 0.
inline int HighestBit(std::uint64_t b)
{
    return 63 - std::countl_zero(b);
}
inline int HighestBit(Bits128 b)
{
    const auto high = static_cast<std::uint64_t>(b >> 64);
    return high ? 127 - std::countl_zero(high) : 63 - std::countl_zero(static_cast<std::uint64_t>(b));
}

// The discs of a ray towards higher bits that a move encloses: the run of opp up to the nearest cell that is
// not opp, when that cell holds own. No branch: most rays enclose nothing.
template <class B> [[gnu::always_inline]] inline B FlipsUp(B ray, B own, B opp)
{
    const B stop = ray & ~opp;
    const B nearest = stop & (~stop + 1);
    return (ray & (nearest - 1)) & (B{0} - static_cast<B>((nearest & own) != 0));
}

// The same towards lower bits, where the nearest cell is the highest bit.
template <class B> [[gnu::always_inline]] inline B FlipsDown(B ray, B own, B opp)
{
    const B stop = ray & ~opp;
    if (!stop) return 0;
    const int nearest = HighestBit(stop);
    return (ray & (~B{0} << nearest << 1)) & (B{0} - ((own >> nearest) & 1));
}

template <class G>
typename G::Bits FlipsPortable(std::int32_t bit, typename G::Bits own, typename G::Bits opp)
{
    if constexpr (G::Size == 10) {
        // Only the rays whose first cell holds opp can enclose anything, mostly two or three of the eight:
        // on 128 bits that beats doing all eight. The ray of a first cell by its step from bit (+ 12).
        constexpr std::int8_t directionOf[25] = {6, 4, 7, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0,
                                                 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2};
        const auto &r = RaysOf<G>().ray;
        typename G::Bits flips = 0;
        for (typename G::Bits next = RaysOf<G>().near[bit] & opp; next; next &= next - 1) {
            const std::int32_t d = directionOf[LowestBit(next) - bit + 12];
            flips |= d < 4 ? FlipsUp(r[d][bit], own, opp) : FlipsDown(r[d][bit], own, opp);
        }
        return flips;
    }
    const auto &r = RaysOf<G>().ray;
    return FlipsUp(r[0][bit], own, opp) | FlipsUp(r[1][bit], own, opp) | FlipsUp(r[2][bit], own, opp) |
           FlipsUp(r[3][bit], own, opp) | FlipsDown(r[4][bit], own, opp) | FlipsDown(r[5][bit], own, opp) |
           FlipsDown(r[6][bit], own, opp) | FlipsDown(r[7][bit], own, opp);
}

#ifdef VELTO_VECTOR_MOVES
std::uint64_t FlipsVector8(std::int32_t bit, std::uint64_t own, std::uint64_t opp);
Bits128 FlipsVector10(std::int32_t bit, Bits128 own, Bits128 opp);
#endif

// The discs that a disc placed on bit encloses.
template <class G> typename G::Bits Flips(std::int32_t bit, typename G::Bits own, typename G::Bits opp)
{
#ifdef VELTO_VECTOR_MOVES
    if (HasVectorMoves) {
        if constexpr (G::Size == 8)
            return FlipsVector8(bit, own, opp);
        else
            return FlipsVector10(bit, own, opp);
    }
    return OutOfLine(FlipsPortable<G>, bit, own, opp);
#else
    return FlipsPortable<G>(bit, own, opp);
#endif
}
