// The computer's play: fixed-depth negamax with alpha-beta over the fixed move order.
#pragma once

#include "engine/engine_unit.h"

// Search (one node): move was just played by mover; toMove is to move. The root call is
// Search(1000, OpponentOfSideToMove(), SideToMove, 0, -32767, 32767); the answer is BestMoves[0].
std::int32_t Search8(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                     std::int32_t alpha, std::int32_t beta);
std::int32_t Search10(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta);
