#include "engine/bitboard.h"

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
            }
    return rays;
}

} // namespace

constinit const TRays<Geometry8> Rays8 = BuildRays<Geometry8>();
constinit const TRays<Geometry10> Rays10 = BuildRays<Geometry10>();
