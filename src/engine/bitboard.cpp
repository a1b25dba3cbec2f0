#include "engine/bitboard.h"

#include <array>

#ifdef VELTO_VECTOR_MOVES
#include <immintrin.h>
#endif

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

const bool HasVectorMoves = __builtin_cpu_supports("avx2");

namespace
{

// The four lines in the four lanes: along rows (a column step, bit + 8), along columns (bit + 1), and the
// two diagonals (bit + 9, bit + 7). Runs along columns and diagonals are kept to the inner rows, as in
// MovesAlong.
struct TVectorRuns {
    __m256i shift, shift2, run, run2Up, run2Down;
};

__attribute__((target("avx2"), always_inline)) inline TVectorRuns VectorRuns(std::uint64_t opp)
{
    constexpr auto inner = static_cast<long long>(Geometry8::InnerRows);
    TVectorRuns r;
    r.shift = _mm256_set_epi64x(7, 9, 1, 8);
    r.shift2 = _mm256_add_epi64(r.shift, r.shift);
    r.run = _mm256_and_si256(_mm256_set1_epi64x(static_cast<long long>(opp)),
                             _mm256_set_epi64x(inner, inner, inner, -1));
    r.run2Up = _mm256_and_si256(r.run, _mm256_sllv_epi64(r.run, r.shift));
    r.run2Down = _mm256_srlv_epi64(r.run2Up, r.shift);
    return r;
}

// The runs of opp that start next to the discs of from, each lane both ways: an occluded fill whose step
// doubles once (1 + 1 + 2 + 2 covers the longest run, 6 discs).
__attribute__((target("avx2"), always_inline)) inline void FillRuns(const TVectorRuns &r, __m256i from,
                                                                    __m256i &up, __m256i &down)
{
    up = _mm256_and_si256(r.run, _mm256_sllv_epi64(from, r.shift));
    down = _mm256_and_si256(r.run, _mm256_srlv_epi64(from, r.shift));
    up = _mm256_or_si256(up, _mm256_and_si256(r.run, _mm256_sllv_epi64(up, r.shift)));
    down = _mm256_or_si256(down, _mm256_and_si256(r.run, _mm256_srlv_epi64(down, r.shift)));
    for (std::int32_t round = 0; round < 2; ++round) {
        up = _mm256_or_si256(up, _mm256_and_si256(r.run2Up, _mm256_sllv_epi64(up, r.shift2)));
        down = _mm256_or_si256(down, _mm256_and_si256(r.run2Down, _mm256_srlv_epi64(down, r.shift2)));
    }
}

__attribute__((target("avx2"), always_inline)) inline std::uint64_t AllLanes(__m256i v)
{
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half))));
}

// 10 x 10: a board of 128 bits as two words, each of the four lanes shifted as one (the spare bit of each
// column stops every run, as in MovesAlong). The lanes: along rows (bit + 11), along columns (bit + 1)
// and the two diagonals (bit + 12, bit + 10); the fill covers runs of 8 (1 + 1 + 2 + 4).
struct TWideLanes {
    __m256i low, high;
};

// The same board in every lane.
__attribute__((target("avx2"), always_inline)) inline TWideLanes Wide(Bits128 b)
{
    return {_mm256_set1_epi64x(static_cast<long long>(static_cast<std::uint64_t>(b))),
            _mm256_set1_epi64x(static_cast<long long>(static_cast<std::uint64_t>(b >> 64)))};
}

// Each lane one step of its own towards higher bits (Up) or lower ones (Down); back is 64 - shift.
__attribute__((target("avx2"), always_inline)) inline TWideLanes Up(const TWideLanes &v, __m256i shift,
                                                                    __m256i back)
{
    return {_mm256_sllv_epi64(v.low, shift),
            _mm256_or_si256(_mm256_sllv_epi64(v.high, shift), _mm256_srlv_epi64(v.low, back))};
}

__attribute__((target("avx2"), always_inline)) inline TWideLanes Down(const TWideLanes &v, __m256i shift,
                                                                      __m256i back)
{
    return {_mm256_or_si256(_mm256_srlv_epi64(v.low, shift), _mm256_sllv_epi64(v.high, back)),
            _mm256_srlv_epi64(v.high, shift)};
}

__attribute__((target("avx2"), always_inline)) inline TWideLanes And(const TWideLanes &a, const TWideLanes &b)
{
    return {_mm256_and_si256(a.low, b.low), _mm256_and_si256(a.high, b.high)};
}

__attribute__((target("avx2"), always_inline)) inline TWideLanes Or(const TWideLanes &a, const TWideLanes &b)
{
    return {_mm256_or_si256(a.low, b.low), _mm256_or_si256(a.high, b.high)};
}

} // namespace

__attribute__((target("avx2"))) std::uint64_t LegalMovesVector8(std::uint64_t own, std::uint64_t opp)
{
    const TVectorRuns r = VectorRuns(opp);
    __m256i up, down;
    FillRuns(r, _mm256_set1_epi64x(static_cast<long long>(own)), up, down);
    return AllLanes(_mm256_or_si256(_mm256_sllv_epi64(up, r.shift), _mm256_srlv_epi64(down, r.shift))) &
           ~(own | opp);
}

namespace
{

// The eight rays of each square in two vectors: towards higher bits (Rays8 directions 0..3: steps 8, 1, 9
// and 7) and towards lower ones (directions 4..7, the same steps).
struct alignas(32) TRayLanes {
    std::uint64_t up[4], down[4];
};

constexpr std::array<TRayLanes, 64> BuildRayLanes()
{
    constexpr TRays<Geometry8> rays = BuildRays<Geometry8>();
    std::array<TRayLanes, 64> lanes{};
    for (std::int32_t bit = 0; bit < 64; ++bit)
        for (std::int32_t d = 0; d < 4; ++d) {
            lanes[bit].up[d] = rays.ray[d][bit];
            lanes[bit].down[d] = rays.ray[d + 4][bit];
        }
    return lanes;
}
constinit const std::array<TRayLanes, 64> RayLanes8 = BuildRayLanes();

} // namespace

// Each ray's run of opp up to its nearest cell that is not opp, kept where that cell holds own. Towards
// higher bits the nearest such cell is the lowest bit of the ray outside opp; towards lower bits the
// highest, found by smearing those cells down the ray (three doublings cover its 7 cells).
__attribute__((target("avx2"))) std::uint64_t FlipsVector8(std::int32_t bit, std::uint64_t own,
                                                           std::uint64_t opp)
{
    const __m256i mine = _mm256_set1_epi64x(static_cast<long long>(own));
    const __m256i theirs = _mm256_set1_epi64x(static_cast<long long>(opp));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i up = _mm256_load_si256(reinterpret_cast<const __m256i *>(RayLanes8[bit].up));
    const __m256i down = _mm256_load_si256(reinterpret_cast<const __m256i *>(RayLanes8[bit].down));

    const __m256i stopUp = _mm256_andnot_si256(theirs, up);
    const __m256i nearUp = _mm256_and_si256(stopUp, _mm256_sub_epi64(zero, stopUp));
    const __m256i runUp = _mm256_and_si256(up, _mm256_add_epi64(nearUp, _mm256_cmpeq_epi64(zero, zero)));
    const __m256i openUp = _mm256_cmpeq_epi64(_mm256_and_si256(nearUp, mine), zero);

    const __m256i step = _mm256_set_epi64x(7, 9, 1, 8), step2 = _mm256_add_epi64(step, step);
    const __m256i stopDown = _mm256_andnot_si256(theirs, down);
    __m256i beyond = _mm256_or_si256(stopDown, _mm256_srlv_epi64(stopDown, step));
    beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, step2));
    beyond = _mm256_or_si256(beyond, _mm256_srlv_epi64(beyond, _mm256_add_epi64(step2, step2)));
    const __m256i runDown = _mm256_andnot_si256(beyond, down);
    const __m256i nearDown = _mm256_andnot_si256(_mm256_srlv_epi64(beyond, step), stopDown);
    const __m256i openDown = _mm256_cmpeq_epi64(_mm256_and_si256(nearDown, mine), zero);

    return AllLanes(
        _mm256_or_si256(_mm256_andnot_si256(openUp, runUp), _mm256_andnot_si256(openDown, runDown)));
}

namespace
{

// The fill of the four lanes from the discs of from through runs of opp (both ways), as in LegalMovesVector8.
struct TWideFill {
    TWideLanes up, down;
    __m256i s1, b1; // one step and its complement
};

__attribute__((target("avx2"), always_inline)) inline TWideFill FillWide(const TWideLanes &from, Bits128 opp)
{
    const __m256i sixtyFour = _mm256_set1_epi64x(64);
    const __m256i s1 = _mm256_set_epi64x(10, 12, 1, 11), b1 = _mm256_sub_epi64(sixtyFour, s1);
    const __m256i s2 = _mm256_add_epi64(s1, s1), b2 = _mm256_sub_epi64(sixtyFour, s2);
    const __m256i s3 = _mm256_add_epi64(s2, s1), b3 = _mm256_sub_epi64(sixtyFour, s3);
    const __m256i s4 = _mm256_add_epi64(s2, s2), b4 = _mm256_sub_epi64(sixtyFour, s4);
    const TWideLanes run = Wide(opp);
    const TWideLanes run2 = And(run, Up(run, s1, b1));
    const TWideLanes run4 = And(run2, Up(run2, s2, b2));
    const TWideLanes run2Down = Down(run2, s1, b1), run4Down = Down(run4, s3, b3);
    TWideLanes up = And(Up(from, s1, b1), run), down = And(Down(from, s1, b1), run);
    up = Or(up, And(run, Up(up, s1, b1)));
    down = Or(down, And(run, Down(down, s1, b1)));
    up = Or(up, And(run2, Up(up, s2, b2)));
    down = Or(down, And(run2Down, Down(down, s2, b2)));
    up = Or(up, And(run4, Up(up, s4, b4)));
    down = Or(down, And(run4Down, Down(down, s4, b4)));
    return {up, down, s1, b1};
}

__attribute__((target("avx2"), always_inline)) inline Bits128 AllWide(const TWideLanes &v)
{
    return (Bits128{AllLanes(v.high)} << 64) | AllLanes(v.low);
}

// Lanes where a is empty keep nothing of b.
__attribute__((target("avx2"), always_inline)) inline TWideLanes KeepWhere(const TWideLanes &a,
                                                                           const TWideLanes &b)
{
    const __m256i empty = _mm256_cmpeq_epi64(_mm256_or_si256(a.low, a.high), _mm256_setzero_si256());
    return {_mm256_andnot_si256(empty, b.low), _mm256_andnot_si256(empty, b.high)};
}

} // namespace

__attribute__((target("avx2"))) Bits128 LegalMovesVector10(Bits128 own, Bits128 opp)
{
    const TWideFill f = FillWide(Wide(own), opp);
    return AllWide(Or(Up(f.up, f.s1, f.b1), Down(f.down, f.s1, f.b1))) & Geometry10::Playable & ~(own | opp);
}

__attribute__((target("avx2"))) Bits128 FlipsVector10(std::int32_t bit, Bits128 own, Bits128 opp)
{
    const TWideFill f = FillWide(Wide(BitMask<Geometry10>(bit)), opp);
    const TWideLanes mine = Wide(own);
    return AllWide(Or(KeepWhere(And(Up(f.up, f.s1, f.b1), mine), f.up),
                      KeepWhere(And(Down(f.down, f.s1, f.b1), mine), f.down)));
}

#endif
