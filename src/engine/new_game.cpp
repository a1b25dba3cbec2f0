/*
 * Starts a fresh game: board routines, start position, empty history, reset game flags.
 */
#include "engine/new_game.h"

#include "engine/engine_unit.h"
#include "engine/move_history.h"

void NewGame()
{
    SelectBoardProcs();
    InitBoard();
    ResetHistory();
    GameOver = false;
    SideToMove = White;
    FirstMove = true;
    Practice = false;
}
