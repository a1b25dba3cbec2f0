// Positions from random games, shared by the engine tests and the engine benchmark.
#pragma once

#include "engine/engine_unit.h"

#include <cstdint>
#include <vector>

struct TTestPosition {
    std::int32_t size = 8;
    tBoard board{};
    std::int32_t side = White; // to move (it may have to pass)
    std::int32_t moveNumber = 0;
};

// Every position of one game of random legal moves from the start, up to and including the end; the same
// seed always gives the same game.
std::vector<TTestPosition> RandomGame(std::int32_t size, std::uint64_t seed);

// Positions from many random games: those whose move number lies in [firstMove, lastMove], at most count,
// taking every stride-th one.
std::vector<TTestPosition> RandomPositions(std::int32_t size, std::uint64_t seed, std::int32_t count,
                                           std::int32_t firstMove, std::int32_t lastMove,
                                           std::int32_t stride = 1);

// Makes p the game position: BoardSize, the engine routine set, Boards[0] and SideToMove; FirstMove off.
void LoadPosition(const TTestPosition &p);

// The same settings as a player's level 0..9 gives them.
void SetPlayingLevel(std::int32_t level, bool advanced);
