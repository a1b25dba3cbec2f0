// A game of legal moves, recorded in the history as the window records them: the match file tests and harness
// start from such games, and fuzz_seeds saves some as seed matches.
#pragma once

#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "engine/new_game.h"

#include <cstdint>
#include <vector>

// From the position shown (Boards[0], SideToMove), up to moves moves, each a legal square picked by seed,
// recorded as the window records them (a history shown at an earlier position is cut there). A side without
// one passes; when neither has one, the game ends there. Returns how many times a side passed.
inline int PlaySampleMoves(int moves, std::uint32_t seed)
{
    const std::int32_t size = BoardSize;
    int passed = 0;
    for (int played = 0, passes = 0; played < moves && passes < 2;) {
        const auto own = static_cast<std::uint8_t>(SideToMove);
        const auto opp = static_cast<std::uint8_t>(OpponentOfSideToMove());
        std::vector<std::int32_t> legal;
        for (std::int32_t sq = FirstCell(size); sq <= LastCell(size); ++sq)
            if (IsPlayingCell(size, sq) && IsLegalMove(Boards[0], sq, own, opp)) legal.push_back(sq);
        SideToMove = opp;
        if (legal.empty()) {
            ++passes;
            continue;
        }
        passed += passes; // the other side could not move, this one can
        passes = 0;
        seed = seed * 1103515245u + 12345u;
        const std::int32_t sq = legal[(seed >> 16) % legal.size()];
        History->AddMove(sq, own, opp);
        MakeMove(Boards[0], sq, own, opp);
        ++played;
    }
    return passed;
}

// A new game on a board of size, then PlaySampleMoves.
inline int PlaySampleGame(std::int32_t size, int moves, std::uint32_t seed)
{
    BoardSize = size;
    NewGame();
    return PlaySampleMoves(moves, seed);
}

// The game's settings that a saved match carries, as a value.
struct TMatchSettings {
    std::int32_t playerSide;
    bool vsComputer, practice, babyLevel, advancedEngine;
    std::int32_t level;
    bool operator==(const TMatchSettings &) const = default;
};

inline TMatchSettings CurrentMatchSettings()
{
    return {PlayerSide, VsComputer, Practice, BabyLevel, AdvancedEngine, Level};
}

inline void ApplyMatchSettings(const TMatchSettings &s)
{
    PlayerSide = s.playerSide;
    VsComputer = s.vsComputer;
    Practice = s.practice;
    BabyLevel = s.babyLevel;
    AdvancedEngine = s.advancedEngine;
    Level = s.level;
}
