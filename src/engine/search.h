// The computer's play: a fixed-depth negamax search with alpha-beta pruning. The root keeps the first
// square of the fixed square order among the moves of the best value, so the answer depends on nothing but
// the position and the settings; anything that cannot change that choice is allowed (bitboards, shallower
// passes first, better move order, a transposition table).
#pragma once

#include "engine/engine_unit.h"

#include <atomic>
#include <cstdint>
#include <functional>

// The root window. Every move's value lies inside it at the normal levels, so the root records a move
// whenever the side to move has one.
inline constexpr std::int32_t RootAlpha = -32767;
inline constexpr std::int32_t RootBeta = 32767;

// One node: move was just played by mover (1000: mover passed), toMove is to move, on Boards[ply]
// (the move is not yet on it). Looks Level - ply plies ahead with the settings Level, BabyLevel and
// AdvancedEngine. The value is mover's; it is exact when it lies inside (alpha, beta), otherwise a bound
// on the same side. BestMoves[ply] receives the first best square in the square order, 1000 for none.
// The root call is Search(1000, OpponentOfSideToMove(), SideToMove, 0, RootAlpha, RootBeta); the answer is
// BestMoves[0]. A stopped search answers 1000 and returns 0. Reads Boards[ply] only: the search keeps its
// own positions, so Boards[1..10] are left alone.
std::int32_t Search8(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                     std::int32_t alpha, std::int32_t beta);
std::int32_t Search10(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta);

// The flag that stops a search running on the calling thread, polled once per node: the engine thread
// sets its terminated flag here before it searches. A search on a thread without one runs to its end.
void SetSearchStopFlag(const std::atomic<bool> *flag);

// Called on the searching thread once a search has read its position from Boards[ply]: from then on the
// position may change without touching the search (tests replace it there while the computer thinks).
// Set it only while no search runs; empty by default.
void SetPositionTakenHook(std::function<void()> hook);

// Sends the helper threads of the running search away as soon as they are idle (any thread may ask). The
// search itself stops on its own flag, and the helpers' work for it ends with it; this only frees the
// processors a moment sooner.
void StopSearchHelpers();

// How many threads a deep search may use, the calling one included (1: it alone). By default one per
// hardware thread. The answer never depends on it, only the time.
void SetSearchThreads(std::int32_t threads);

// Positions the last search that ended expanded or evaluated, all threads together (leaves shown to be
// out of the window by a bound alone do not count), for the benchmark.
std::uint64_t LastSearchNodes();
