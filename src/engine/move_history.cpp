#include "engine/move_history.h"

void ResetHistory()
{
    delete History;
    History = new OBoardTracker;
    History->Size = BoardSize;
}
