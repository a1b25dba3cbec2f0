// The game, the position and the turn at one moment. Code that waits while the window keeps handling
// events (for the engine, for a flip, in a dialog or a message box) marks the game first and goes on
// afterwards only while StillOn(mark) holds: a peer's message, a command or a close handled meanwhile may
// have started another game, moved, stepped through the history or ended the game.
#pragma once

#include "engine/engine_unit.h"

#include <cstdint>

struct TGameMark {
    std::uint64_t Game = 0; // GameSerial
    std::int32_t Size = 0;
    std::int32_t Side = 0;       // SideToMove
    std::int32_t PlayerSide = 0; // the computer's colour, or the local player's in a network game
    std::int32_t Count = 0;      // moves recorded
    std::int32_t Position = 0;   // moves applied to the shown board
    bool Over = false;
    bool Net = false;
    bool VsComputer = false;
    tBoard Board{};

    bool operator==(const TGameMark &) const = default;
};

// The mark of the game as it stands now.
TGameMark MarkGame();
// True while the game, position and turn are still those of mark.
bool StillOn(const TGameMark &mark);
