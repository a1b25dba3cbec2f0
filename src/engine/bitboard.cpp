#include "engine/bitboard.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace
{

template <class G> constexpr TRays<G> BuildRays()
{
    constexpr std::int32_t dx[8] = {1, 0, 1, 1, -1, 0, -1, -1};
    constexpr std::int32_t dy[8] = {0, 1, 1, -1, 0, -1, -1, 1};
    TRays<G> rays{};
    for (std::int32_t d = 0; d < 8; ++d)
        for (std::int32_t x = 0; x < G::Size; ++x)
            for (std::int32_t y = 0; y < G::Size; ++y) {
                typename G::Bits ray = 0;
                for (std::int32_t cx = x + dx[d], cy = y + dy[d];
                     cx >= 0 && cx < G::Size && cy >= 0 && cy < G::Size; cx += dx[d], cy += dy[d])
                    ray |= BitMask<G>(G::ColumnBits * cx + cy);
                rays.ray[d][G::ColumnBits * x + y] = ray;
                rays.lines[G::ColumnBits * x + y] |= ray;
                if (ray)
                    rays.near[G::ColumnBits * x + y] |= BitMask<G>(G::ColumnBits * (x + dx[d]) + y + dy[d]);
            }
    return rays;
}

} // namespace

constinit const TRays<Geometry8> Rays8 = BuildRays<Geometry8>();
constinit const TRays<Geometry10> Rays10 = BuildRays<Geometry10>();

#ifdef VELTO_VECTOR_MOVES

// VELTO_PORTABLE_MOVES (set, not empty) keeps to the portable code, so that a benchmark can time both paths
// with one program.
const bool HasVectorMoves = __builtin_cpu_supports("avx2") && [] {
    const char *portable = std::getenv("VELTO_PORTABLE_MOVES");
    return portable == nullptr || *portable == '\0';
}();

// The vector code works on the four lines at once, one in each 64-bit lane, written with GCC's vector
// types (clang reads them too), and looks along each line both ways: forwards, towards higher bits, and
// backwards. Moves grow the runs of opp from own's discs in rounds that each reach twice as far; flips
// look along the square's own rays, taken from a table.
namespace
{

using TLanes = std::uint64_t __attribute__((vector_size(32)));
using TPair = std::uint64_t __attribute__((vector_size(16)));

#define VELTO_VECTOR __attribute__((target("avx2"), always_inline)) inline

VELTO_VECTOR TLanes Splat(std::uint64_t w)
{
    return TLanes{w, w, w, w};
}

VELTO_VECTOR TLanes Load(const std::uint64_t *lanes)
{
    TLanes v;
    std::memcpy(&v, lanes, sizeof v);
    return v;
}

// The lanes of a and those of b, each set folded into one word by or.
VELTO_VECTOR TPair Fold(TLanes a, TLanes b)
{
    const TPair halfA = __builtin_shufflevector(a, a, 0, 1) | __builtin_shufflevector(a, a, 2, 3);
    const TPair halfB = __builtin_shufflevector(b, b, 0, 1) | __builtin_shufflevector(b, b, 2, 3);
    return __builtin_shufflevector(halfA, halfB, 0, 2) | __builtin_shufflevector(halfA, halfB, 1, 3);
}

VELTO_VECTOR std::uint64_t Fold(TLanes a)
{
    const TPair half = __builtin_shufflevector(a, a, 0, 1) | __builtin_shufflevector(a, a, 2, 3);
    return half[0] | half[1];
}

// Lanes where v is not 0 hold all ones, the others 0.
VELTO_VECTOR TLanes NonZero(TLanes v)
{
    return ~reinterpret_cast<TLanes>(v == TLanes{});
}

// ---- 8 x 8 ----

// The lanes' steps: along a column (+1), and into the next column one row up, level, one row down (+7, +8,
// +9). Forwards is that step, backwards its opposite.
constexpr TLanes Step8 = {1, 7, 8, 9};
// The Rays8 direction of each lane, and where in each lane a run of discs may lie: a lane that moves along
// the column would wrap from one column's end into the next column's start, so its runs keep to the
// inner rows; the level lane falls off the board's ends by itself.
constexpr std::int32_t Direction8[4] = {1, 3, 0, 2};
constexpr TLanes Runs8 = {Geometry8::InnerRows, Geometry8::InnerRows, ~0ull, Geometry8::InnerRows};

template <bool Forwards> VELTO_VECTOR TLanes Move(TLanes v, TLanes step)
{
    if constexpr (Forwards)
        return v << step;
    else
        return v >> step;
}

// As Chains in bitboard.h, in every lane at once, forwards or backwards: every disc of from, and each cell
// of through that an unbroken line of through-cells reaches from one of them (1 + 2 + 4 = 7 cells, where a
// run on 8 x 8 has at most 6).
template <bool Forwards> VELTO_VECTOR TLanes Chains8(TLanes from, TLanes through)
{
    from |= through & Move<Forwards>(from, Step8);
    through &= Move<Forwards>(through, Step8);
    from |= through & Move<Forwards>(from, Step8 * 2);
    through &= Move<Forwards>(through, Step8 * 2);
    return from | (through & Move<Forwards>(from, Step8 * 4));
}

// The cells one step beyond each run of runs that starts next to a disc of from.
template <bool Forwards> VELTO_VECTOR TLanes RunEnds8(TLanes from, TLanes runs)
{
    return Move<Forwards>(Chains8<Forwards>(from, runs) & runs, Step8);
}

// The rays of each square in lane order, forwards and backwards.
struct alignas(32) TSquareRays8 {
    std::uint64_t forwards[4], backwards[4];
};

constexpr std::array<TSquareRays8, 64> BuildSquareRays8()
{
    constexpr TRays<Geometry8> rays = BuildRays<Geometry8>();
    std::array<TSquareRays8, 64> table{};
    for (std::int32_t bit = 0; bit < 64; ++bit)
        for (std::int32_t lane = 0; lane < 4; ++lane) {
            table[bit].forwards[lane] = rays.ray[Direction8[lane]][bit];
            table[bit].backwards[lane] = rays.ray[Direction8[lane] + 4][bit];
        }
    return table;
}
constinit const std::array<TSquareRays8, 64> SquareRays8 = BuildSquareRays8();

} // namespace

__attribute__((target("avx2"))) std::uint64_t LegalMovesVector8(std::uint64_t own, std::uint64_t opp)
{
    const TLanes mine = Splat(own), runs = Splat(opp) & Runs8;
    return Fold(RunEnds8<true>(mine, runs) | RunEnds8<false>(mine, runs)) & ~(own | opp);
}

// Each ray's cells before its first cell that is not opp, when that cell holds own. Forwards that cell is
// the lowest bit of what the ray has outside opp. Backwards it is the highest: spreading those cells on
// down the line (by 1, 2 and 4 steps: the 7 cells of the longest ray) covers it and all behind it, and the
// one that nothing above covers is the first.
__attribute__((target("avx2"))) std::uint64_t FlipsVector8(std::int32_t bit, std::uint64_t own,
                                                           std::uint64_t opp)
{
    const TLanes mine = Splat(own), theirs = Splat(opp);
    const TSquareRays8 &rays = SquareRays8[static_cast<std::size_t>(bit)];

    const TLanes ahead = Load(rays.forwards);
    const TLanes stopAhead = ahead & ~theirs;
    const TLanes firstAhead = stopAhead & -stopAhead;
    const TLanes forwards = ahead & (firstAhead - 1) & NonZero(firstAhead & mine);

    const TLanes behind = Load(rays.backwards);
    const TLanes stopBehind = behind & ~theirs;
    TLanes covered = stopBehind | (stopBehind >> Step8);
    covered |= covered >> (Step8 * 2);
    covered |= covered >> (Step8 * 4);
    const TLanes firstBehind = stopBehind & ~(covered >> Step8);
    const TLanes backwards = behind & ~covered & NonZero(firstBehind & mine);
    return Fold(forwards | backwards);
}

// ---- 10 x 10 ----

namespace
{

// A 128-bit board in each lane, as its low and its high word.
struct TWords {
    TLanes low, high;
};

VELTO_VECTOR TWords Splat(Bits128 b)
{
    return {Splat(static_cast<std::uint64_t>(b)), Splat(static_cast<std::uint64_t>(b >> 64))};
}
VELTO_VECTOR TWords operator&(TWords a, TWords b)
{
    return {a.low & b.low, a.high & b.high};
}
VELTO_VECTOR TWords operator|(TWords a, TWords b)
{
    return {a.low | b.low, a.high | b.high};
}
VELTO_VECTOR Bits128 Fold(TWords v)
{
    const TPair words = Fold(v.low, v.high);
    return (Bits128{words[1]} << 64) | words[0];
}

// Steps as on 8 x 8, with columns of 11 bits: +1 along a column, +10, +11, +12 into the next one. The
// spare bit at the end of every column stops each run, so no lane needs a mask.
constexpr TLanes Step10 = {1, 10, 11, 12};
constexpr std::int32_t Direction10[4] = {1, 3, 0, 2};

// Each lane's board moved by a step of its own, below 64: the word the bits move into takes what leaves
// the other one.
template <bool Forwards> VELTO_VECTOR TWords Move(TWords v, TLanes step)
{
    if constexpr (Forwards)
        return {v.low << step, (v.high << step) | (v.low >> (64 - step))};
    else
        return {(v.low >> step) | (v.high << (64 - step)), v.high >> step};
}

// As Chains8; runs here are up to 8 long, so one single step more follows the three rounds.
template <bool Forwards> VELTO_VECTOR TWords Chains10(TWords from, const TWords runs)
{
    TWords through = runs;
    from = from | (through & Move<Forwards>(from, Step10));
    through = through & Move<Forwards>(through, Step10);
    from = from | (through & Move<Forwards>(from, Step10 * 2));
    through = through & Move<Forwards>(through, Step10 * 2);
    from = from | (through & Move<Forwards>(from, Step10 * 4));
    return from | (runs & Move<Forwards>(from, Step10));
}

template <bool Forwards> VELTO_VECTOR TWords RunEnds10(TWords from, TWords runs)
{
    return Move<Forwards>(Chains10<Forwards>(from, runs) & runs, Step10);
}

struct alignas(32) TSquareRays10 {
    std::uint64_t low[4], high[4];
};

constexpr std::int32_t Bits10 = Geometry10::ColumnBits * Geometry10::Size;

constexpr std::array<TSquareRays10, Bits10> BuildSquareRays10()
{
    constexpr TRays<Geometry10> rays = BuildRays<Geometry10>();
    std::array<TSquareRays10, Bits10> table{};
    for (std::int32_t bit = 0; bit < Bits10; ++bit)
        for (std::int32_t lane = 0; lane < 4; ++lane) {
            const Bits128 ray = rays.ray[Direction10[lane]][bit];
            table[bit].low[lane] = static_cast<std::uint64_t>(ray);
            table[bit].high[lane] = static_cast<std::uint64_t>(ray >> 64);
        }
    return table;
}
constinit const std::array<TSquareRays10, Bits10> SquareRays10 = BuildSquareRays10();

} // namespace

__attribute__((target("avx2"))) Bits128 LegalMovesVector10(Bits128 own, Bits128 opp)
{
    const TWords mine = Splat(own), runs = Splat(opp);
    return Fold(RunEnds10<true>(mine, runs) | RunEnds10<false>(mine, runs)) & Geometry10::Playable &
           ~(own | opp);
}

// Forwards as in FlipsVector8; on 128 bits the first stop of a ray lies in its high word only where its low
// word has none. Backwards the run of opp is grown from the square, as the moves grow theirs, and kept
// where the cell after its end holds own.
__attribute__((target("avx2"))) Bits128 FlipsVector10(std::int32_t bit, Bits128 own, Bits128 opp)
{
    const TWords mine = Splat(own), theirs = Splat(opp);
    const TSquareRays10 &rays = SquareRays10[static_cast<std::size_t>(bit)];
    const TWords ray = {Load(rays.low), Load(rays.high)};
    const TLanes stopLow = ray.low & ~theirs.low, stopHigh = ray.high & ~theirs.high;
    const TLanes noLowStop = ~NonZero(stopLow);
    const TLanes firstLow = stopLow & -stopLow;
    const TLanes firstHigh = stopHigh & -stopHigh & noLowStop;
    const TLanes closed = NonZero((firstLow & mine.low) | (firstHigh & mine.high));
    const TWords forwards = {ray.low & (firstLow - 1) & closed,
                             ray.high & (firstHigh - 1) & noLowStop & closed};

    const TWords run = Chains10<false>(Splat(BitMask<Geometry10>(bit)), theirs) & theirs;
    const TWords after = Move<false>(run, Step10) & mine;
    const TLanes ends = NonZero(after.low | after.high);
    return Fold(forwards | TWords{run.low & ends, run.high & ends});
}

#undef VELTO_VECTOR

#endif
