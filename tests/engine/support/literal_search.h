// The computer's search written as plainly as the rules read: byte boards copied forward one per ply, the
// whole square order tested at every node, the dynamic weight tables rewritten in place by every
// evaluation. Slow on purpose: the fast engine must choose the same square in every position.
#pragma once

#include "engine/engine_unit.h"

#include <cstdint>

struct TLiteralResult {
    std::int32_t move;   // the square chosen, 1000 for none
    std::uint64_t nodes; // search calls made
};

// Chooses a move for SideToMove on Boards[0] with the current BoardSize, Level, BabyLevel and
// AdvancedEngine. Uses a board stack of its own, so Boards and BestMoves are left alone.
TLiteralResult LiteralChooseMove();

// The evaluation and final score as the search calls them (me is the side that has just moved).
std::int32_t LiteralEvaluate(std::int32_t size, const tBoard &board, std::uint8_t me, std::uint8_t him);
std::int32_t LiteralFinalScore(std::int32_t size, const tBoard &board, std::uint8_t me, std::uint8_t him);
