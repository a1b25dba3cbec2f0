// A new game: the game state and the move history together, so the rules (engine_unit) know nothing of
// the history that records them.
#pragma once

// Binds the board routines for BoardSize, sets up the start position, starts an empty history and resets
// the game state: colour 2 to move, the fixed first move ahead, no practice, not over.
void NewGame();
