// The computer's play: a fixed-depth negamax search with alpha-beta pruning. The root keeps the first
// square of the fixed square order among the moves of the best value, so the answer depends on nothing but
// the position and the settings; anything that cannot change that choice is allowed (bitboards, shallower
// passes first, better move order, a transposition table).
#pragma once

#include "engine/engine_unit.h"

#include <atomic>
#include <cstdint>

// The root window. Every move's value lies inside it at the normal levels, so the root records a move
// whenever the side to move has one.
inline constexpr std::int32_t RootAlpha = -32767;
inline constexpr std::int32_t RootBeta = 32767;

// The work of one search, copied from the game when the search is asked for. A search reads nothing else
// of the game, so the main thread may change the game meanwhile without reaching it.
struct TSearchRequest {
    tBoard Board{};                  // the position (the game's Boards[0])
    std::int32_t BoardSize = 8;      // 8, or 10 for any other value
    std::int32_t SideToMove = White; // the side the answer is for
    std::int32_t Level = 1;          // plies to look ahead, 1..9
    bool BabyLevel = false;          // level 0: every leaf value is turned round
    bool AdvancedEngine = false;     // the evaluation adds the mobility term
    std::int32_t Threads = 1 << 16;  // how many threads a deep search may use, the searching one included
};

// What a search hands back.
struct TSearchResult {
    // The answer, BestMoves[0] of the plain search: 1000 for none, and when stopped.
    std::int32_t BestMove = NoMove;
    // Positions expanded or evaluated, all threads together (leaves shown to be out of the window by a bound
    // alone do not count), for the benchmark.
    std::uint64_t Nodes = 0;
};

// The game's position and settings as a request. Main thread.
TSearchRequest GameSearchRequest();

// Chooses the move for the request on the calling thread (with the helper threads below it): the first
// square of the fixed square order among the moves of the best value. stop is polled once per node; null
// lets the search run to its end. A stopped search answers 1000.
TSearchResult SearchPosition(const TSearchRequest &request, const std::atomic<bool> *stop);

// The plain search's node on the game's boards, for callers that search on their own thread: move was just
// played by mover (1000: mover passed), toMove is to move, on Boards[ply] (the move is not yet on it).
// Looks Level - ply plies ahead with the settings Level, BabyLevel and AdvancedEngine. The value is
// mover's; it is exact when it lies inside (alpha, beta), otherwise a bound on the same side.
// BestMoves[ply] receives the first best square in the square order, 1000 for none. The root call is
// Search(1000, OpponentOfSideToMove(), SideToMove, 0, RootAlpha, RootBeta); the answer is BestMoves[0]. A
// search stopped by the flag of SetSearchStopFlag answers 1000 and returns 0. Reads Boards[ply] only: the
// search keeps its own positions, so Boards[1..10] are left alone. The engine thread does not come here:
// it searches its request.
std::int32_t Search8(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                     std::int32_t alpha, std::int32_t beta);
std::int32_t Search10(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta);

// The flag that stops Search8 and Search10 on the calling thread, polled once per node. A search on a
// thread without one runs to its end.
void SetSearchStopFlag(const std::atomic<bool> *flag);

// Sends the helper threads of the running search away as soon as they are idle (any thread may ask). The
// search itself stops on its own flag, and the helpers' work for it ends with it; this only frees the
// processors a moment sooner.
void StopSearchHelpers();

// How many threads a deep search may use, the calling one included (1: it alone), from the next request
// on. By default one per hardware thread. The answer never depends on it, only the time. Main thread.
void SetSearchThreads(std::int32_t threads);
