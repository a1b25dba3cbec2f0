/*
 * Counts move paths to a given depth over bitboards: Perft picks the geometry by board size,
 * CountFrom splits the board into the mover's and the opponent's discs, and Count walks the tree,
 * swapping the two sets at each ply.
 */
#include "engine/perft.h"

#include "engine/bitboard.h"
#include "engine/engine_unit.h"

namespace
{

template <class G> std::uint64_t Count(typename G::Bits own, typename G::Bits opp, std::int32_t depth)
{
    using Bits = typename G::Bits;
    if (depth == 0) return 1;
    const Bits moves = LegalMoves<G>(own, opp);
    if (!moves) {
        if (!LegalMoves<G>(opp, own)) return 1; // the game is over: one leaf, however deep
        return Count<G>(opp, own, depth - 1);
    }
    // At the last ply each move is one leaf, so the moves are counted without being played.
    if (depth == 1) return static_cast<std::uint64_t>(PopCount(moves));
    std::uint64_t total = 0;
    for (Bits left = moves; left; left &= left - 1) {
        // The two's complement isolates the lowest set bit, e.g. 0b0110 gives 0b0010.
        const Bits m = left & (~left + 1);
        const Bits flips = Flips<G>(LowestBit(m), own, opp);
        // The roles swap: the opponent loses the flipped discs, and the mover gains them plus the
        // placed disc.
        total += Count<G>(opp & ~flips, own | flips | m, depth - 1);
    }
    return total;
}

template <class G> std::uint64_t CountFrom(const tBoard &board, std::int32_t side, std::int32_t depth)
{
    const auto own = static_cast<std::uint8_t>(side);
    const auto opp = static_cast<std::uint8_t>(side == White ? Black : White);
    return Count<G>(BitsOfColour<G>(board, own), BitsOfColour<G>(board, opp), depth);
}

} // namespace

std::uint64_t Perft(std::int32_t size, const tBoard &board, std::int32_t side, std::int32_t depth)
{
    return size == 8 ? CountFrom<Geometry8>(board, side, depth) : CountFrom<Geometry10>(board, side, depth);
}

std::uint64_t PerftFromStart(std::int32_t size, std::int32_t depth)
{
    const tBoard board = StartBoard(size);
    return Perft(size, board, White, depth);
}
