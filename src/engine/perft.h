// Move-path counting, to check move generation against published counts. A pass takes a ply like a move,
// and a finished game counts as one leaf at every greater depth.
#pragma once

#include "engine/engine_unit.h"

#include <cstdint>

// The number of move paths of depth plies from board with side to move (size 8 or 10).
std::uint64_t Perft(std::int32_t size, const tBoard &board, std::int32_t side, std::int32_t depth);

// The same from the start position of a size, colour 2 to move.
std::uint64_t PerftFromStart(std::int32_t size, std::int32_t depth);
