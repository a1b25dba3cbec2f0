// The framed board, the rules of both board sizes, the engine routine set and the game state shared by
// the whole program. Plain data and procedures: no window code, nothing printed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// One byte per cell of a framed board. 8 x 8 uses cells 0..99 with stride 10 (first playing cell 11),
// 10 x 10 uses cells 0..143 with stride 12 (first playing cell 13). Frame cells never match a colour, so
// a walk in any direction stops on the frame before it can leave the array.
using tBoard = std::array<std::uint8_t, 144>;

// Cell values.
inline constexpr std::uint8_t CellFrame = 0;
inline constexpr std::uint8_t CellEmpty = 1;
inline constexpr std::uint8_t White = 2; // moves first
inline constexpr std::uint8_t Black = 3;

// A square is a cell index of the current layout; 1000 is no move, that is a pass.
inline constexpr std::int32_t NoMove = 1000;

// Boards[0] is the game position. Boards[1..10] are the plain search's board per ply, set up by every new
// game; the search itself keeps its positions on its own thread (the engine thread searches a copy of
// Boards[0]), so it neither reads nor writes them.
extern tBoard Boards[11];

extern const std::int32_t Directions8[8];
extern const std::int32_t Directions10[8];
// The search's move order (first 60 or 96 entries), then the four centre squares.
extern const std::int32_t SquareOrder8[64];
extern const std::int32_t SquareOrder10[100];

// Layout helpers.
constexpr std::int32_t Stride(std::int32_t size) { return size == 8 ? 10 : 12; }
constexpr std::int32_t FirstCell(std::int32_t size) { return size == 8 ? 11 : 13; }
constexpr std::int32_t LastCell(std::int32_t size) { return size == 8 ? 88 : 130; }
constexpr std::int32_t CellOf(std::int32_t size, std::int32_t x, std::int32_t y)
{
    return FirstCell(size) + Stride(size) * x + y;
}
constexpr std::int32_t ColumnOf(std::int32_t size, std::int32_t cell) { return (cell - FirstCell(size)) / Stride(size); }
constexpr std::int32_t RowOf(std::int32_t size, std::int32_t cell) { return (cell - FirstCell(size)) % Stride(size); }
// True when cell is a playing cell of the layout (not frame, not outside the array).
bool IsPlayingCell(std::int32_t size, std::int32_t cell);
// The move order of a size: 64 or 100 entries.
const std::int32_t *SquareOrderOf(std::int32_t size);
constexpr std::int32_t SquareCount(std::int32_t size) { return size * size; }

// The start position of a size: the four centre discs on an empty board, frame cells 0.
tBoard StartBoard(std::int32_t size);

// The sized routines.
void InitBoard8();
void InitBoard10();
bool IsLegalMove8(const tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp);
bool IsLegalMove10(const tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp);
void MakeMove8(tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp);
void MakeMove10(tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp);

// The engine routine set, bound only by SelectBoardProcs. Everything else calls the rules through it.
using TInitBoardProc = void (*)();
using TIsLegalMoveProc = bool (*)(const tBoard &, std::int32_t, std::uint8_t, std::uint8_t);
using TMakeMoveProc = void (*)(tBoard &, std::int32_t, std::uint8_t, std::uint8_t);
using TSearchProc = std::int32_t (*)(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                                     std::int32_t alpha, std::int32_t beta);
extern TInitBoardProc InitBoard;
extern TIsLegalMoveProc IsLegalMove;
extern TMakeMoveProc MakeMove;
extern TSearchProc Search;

// 8 selects the 8 x 8 routines, any other value the 10 x 10 ones.
void SelectBoardProcs();
std::int32_t OpponentOfSideToMove();
bool IsHumanTurn();
void SetPlayerNames(const std::string &white, const std::string &black);
const std::string &GetWhiteName();
const std::string &GetBlackName();

class OBoardTracker;
class TMyThread;

// Game state, read and written by the window and network code on the main thread.
extern bool GameOver;
extern std::int32_t SideToMove;
extern std::int32_t PlayerSide;
extern bool VsComputer;
extern bool NetGame;
extern bool Practice;
extern bool AdvancedEngine;
extern bool BabyLevel;
extern std::int32_t Level;
extern std::int32_t BoardSize;
// Set on the main thread before a search starts, cleared by the search thread once it has handed back its
// result (TMyThread::Result).
extern std::atomic<bool> EngineRunning;
extern std::shared_ptr<TMyThread> EngineThread;
// The best square per ply of the last Search8 or Search10 on the calling thread, BestMoves[0] its answer. The
// engine thread keeps its own and hands back the answer.
extern std::array<std::int32_t, 10> BestMoves;
extern std::atomic<bool> FirstMove;
extern OBoardTracker *History;
extern std::string WhiteName;
extern std::string BlackName;
extern const std::string GameTitle;
// Advanced by every new game (a restart too), match load and continue-from-here. Code that waits while the
// window handles events marks the game with it (game_mark.h) to learn afterwards whether the game it waited
// for is still the one on the board.
extern std::uint64_t GameSerial;

// Settings held beside the game state (loaded and written by the settings store).
extern bool SoundOn, MusicOn, AnimationOn, UseTray, CallWhite, Call8x8, ShowPrevMove, ShowAvailMoves;
extern std::int32_t FigureSet, CursorSet, HelpSet, BorderSet;
extern bool MoveListOn;
extern bool ShowTips;
extern std::int32_t CurrentTip;
extern bool LowResExit;
