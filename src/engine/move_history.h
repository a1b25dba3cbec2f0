// The move history of the current game. Placeholder until the history lands.
#pragma once

#include "engine/engine_unit.h"

#include <vector>

struct TMove {
    std::int32_t dest;
    std::int32_t who;
    std::int32_t opp;
    tBoard board;
};
static_assert(sizeof(TMove) == 156, "TMove is the match file's 156-byte record");

class OBoardTracker {
public:
    std::int32_t Count = 0;
    std::int32_t Position = 0;
    std::vector<TMove> Moves;
    std::int32_t Size = 8;
};

void ResetHistory();
