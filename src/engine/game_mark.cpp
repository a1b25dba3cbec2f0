/*
 * Snapshots the shared game state into a TGameMark; StillOn takes a fresh snapshot and compares
 * every field with the defaulted equality.
 */
#include "engine/game_mark.h"

#include "engine/move_history.h"

TGameMark MarkGame()
{
    TGameMark m;
    m.Game = GameSerial;
    m.Size = BoardSize;
    m.Side = SideToMove;
    m.PlayerSide = PlayerSide;
    // Without a History both counts are recorded as 0.
    m.Count = History ? History->Count : 0;
    m.Position = History ? History->Position : 0;
    m.Over = GameOver;
    m.Net = NetGame;
    m.VsComputer = VsComputer;
    m.Board = Boards[0];
    return m;
}

bool StillOn(const TGameMark &mark)
{
    return MarkGame() == mark;
}
