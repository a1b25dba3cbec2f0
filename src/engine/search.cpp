// Placeholder until the search lands: answers no move.
#include "engine/search.h"

std::int32_t Search8(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    BestMoves[0] = NoMove;
    return 0;
}
std::int32_t Search10(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    BestMoves[0] = NoMove;
    return 0;
}
