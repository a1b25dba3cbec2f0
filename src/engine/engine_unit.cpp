/*
 * Holds the shared game state and the rules of both board sizes on a framed board. IsLegal and
 * Make walk the direction offsets of a layout and rely on frame cells to end every walk. The sized
 * wrappers bind them to Directions8 or Directions10, and SelectBoardProcs puts one size's set into
 * the routine pointers the rest of the program calls.
 */
#include "engine/engine_unit.h"

#include "engine/search.h"

#include <cstring>

tBoard Boards[11];

// The eight neighbour offsets for stride 10: a row step is ±1, a column step ±10, the diagonals ±9
// and ±11.
const std::int32_t Directions8[8] = {9, 10, 11, 1, -1, -9, -10, -11};
// The same for stride 12: ±1, ±12, and diagonals ±11 and ±13.
const std::int32_t Directions10[8] = {11, 12, 13, 1, -1, -11, -12, -13};

const std::int32_t SquareOrder8[64] = {
    11, 18, 81, 88, 13, 31, 16, 61, 38, 83, 68, 86, 14, 41, 15, 51, 48, 84, 58, 85, 33, 36,
    63, 66, 34, 53, 46, 43, 35, 56, 64, 65, 24, 25, 42, 47, 52, 57, 74, 75, 23, 26, 32, 37,
    62, 67, 73, 76, 12, 17, 21, 28, 71, 78, 82, 87, 22, 27, 72, 77, 44, 55, 45, 54};

const std::int32_t SquareOrder10[100] = {
    13,  22,  121, 130, 15,  20,  123, 128, 46, 106, 37,  97,  16,  19,  124, 127, 58,  94,  49,  85,
    17,  18,  125, 126, 70,  82,  61,  73,  39, 44,  99,  104, 41,  42,  101, 102, 68,  80,  63,  75,
    40,  43,  100, 103, 56,  92,  51,  87,  29, 30,  113, 114, 69,  81,  62,  74,  14,  21,  122, 129,
    34,  118, 25,  109, 28,  31,  112, 115, 57, 93,  50,  86,  27,  32,  111, 116, 45,  105, 38,  98,
    53,  54,  89,  90,  67,  79,  64,  76,  52, 55,  88,  91,  26,  33,  110, 117, 65,  66,  78,  77};

// Null until SelectBoardProcs runs, which has to happen after BoardSize is set and before any rule
// is called.
TInitBoardProc InitBoard = nullptr;
TIsLegalMoveProc IsLegalMove = nullptr;
TMakeMoveProc MakeMove = nullptr;
TSearchProc Search = nullptr;

bool GameOver = false;
std::int32_t SideToMove = 0;
std::int32_t PlayerSide = 0;
bool VsComputer = false;
bool NetGame = false;
bool Practice = false;
bool AdvancedEngine = false;
bool BabyLevel = false;
std::int32_t Level = 1;
std::int32_t BoardSize = 8;
std::atomic<bool> EngineRunning{false};
std::shared_ptr<TMyThread> EngineThread;
std::array<std::int32_t, 10> BestMoves{};
// Starts set; any real move made through MakeMove8 or MakeMove10 clears it, and while it is set
// ComputeComputerMove answers a fixed square.
std::atomic<bool> FirstMove{true};
OBoardTracker *History = nullptr;
std::string WhiteName;
std::string BlackName;
const std::string GameTitle = "Velto Reversi 4.50";
std::uint64_t GameSerial = 0;

bool SoundOn = false, MusicOn = false, AnimationOn = false, UseTray = false, CallWhite = false, Call8x8 = false,
     ShowPrevMove = false, ShowAvailMoves = false;
std::int32_t FigureSet = 0, CursorSet = 0, HelpSet = 0, BorderSet = 0;
bool MoveListOn = false;
bool ShowTips = true;
std::int32_t CurrentTip = 0;
bool LowResExit = false;

bool IsPlayingCell(std::int32_t size, std::int32_t cell)
{
    const std::int32_t first = FirstCell(size);
    if (cell < first || cell > LastCell(size))
        return false;
    // Example on 8 x 8: cell 18 gives (18 - 11) % 10 = 7 < 8, a playing cell; cell 19 gives 8, a
    // frame cell; 10 and 89 fall outside 11..88.
    return (cell - first) % Stride(size) < size;
}

const std::int32_t *SquareOrderOf(std::int32_t size) { return size == 8 ? SquareOrder8 : SquareOrder10; }

tBoard StartBoard(std::int32_t size)
{
    // Value initialisation makes every cell 0, the frame value, before the playing cells are
    // emptied.
    tBoard board{};
    for (std::int32_t x = 0; x < size; ++x)
        for (std::int32_t y = 0; y < size; ++y)
            board[CellOf(size, x, y)] = CellEmpty;
    // Colour 2 on the diagonal from the top left, colour 3 on the other.
    const std::int32_t low = size / 2 - 1, high = size / 2;
    // On 8 x 8, low = 3 and high = 4 put colour 2 on cells 44 and 55 and colour 3 on 45 and 54.
    board[CellOf(size, low, low)] = White;
    board[CellOf(size, high, high)] = White;
    board[CellOf(size, low, high)] = Black;
    board[CellOf(size, high, low)] = Black;
    return board;
}

namespace {

// Fills every board with 0, then sets up boards 0..8 in the start position; boards 9 and 10 stay zero.
void InitBoards(std::int32_t size)
{
    std::memset(Boards, 0, sizeof(Boards));
    for (int b = 0; b <= 8; ++b)
        Boards[b] = StartBoard(size);
}

bool IsLegal(const std::int32_t (&dirs)[8], const tBoard &board, std::int32_t sq, std::uint8_t own,
             std::uint8_t opp)
{
    // Frame cells fail the empty test, so sq is a playing cell and each walk below ends on the
    // frame at the latest.
    if (sq < 0 || sq >= static_cast<std::int32_t>(board.size()) || board[sq] != CellEmpty)
        return false;
    for (std::int32_t d : dirs) {
        std::int32_t c = sq + d;
        if (board[c] != opp)
            continue;
        do
            c += d;
        while (board[c] == opp);
        // Legal as soon as one direction has at least one opponent disc closed by an own disc; a
        // run ending on an empty or frame cell does not count.
        if (board[c] == own)
            return true;
    }
    return false;
}

void Make(const std::int32_t (&dirs)[8], tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp)
{
    // A pass changes nothing and leaves FirstMove as it is.
    if (sq == NoMove)
        return;
    FirstMove.store(false, std::memory_order_relaxed);
    for (std::int32_t d : dirs) {
        std::int32_t c = sq + d;
        if (board[c] != opp)
            continue;
        do
            c += d;
        while (board[c] == opp);
        // Only runs closed by an own disc are flipped; Make does not check legality, so a square
        // that closes nothing just receives the disc.
        if (board[c] != own)
            continue;
        // Walk back from the enclosing disc; the walk stops at sq, which is own or still empty.
        std::int32_t e = c - d;
        do {
            board[e] = own;
            e -= d;
        } while (board[e] == opp);
    }
    // Set last, so the back walks above still see sq as empty and stop on it. Example on the 8 x 8
    // start: colour 2 at 46 walks direction -1 over 45 to 44, flips 45, then places 46.
    board[sq] = own;
}

} // namespace

void InitBoard8() { InitBoards(8); }
void InitBoard10() { InitBoards(10); }

bool IsLegalMove8(const tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp)
{
    return IsLegal(Directions8, board, sq, own, opp);
}
bool IsLegalMove10(const tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp)
{
    return IsLegal(Directions10, board, sq, own, opp);
}
void MakeMove8(tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp)
{
    Make(Directions8, board, sq, own, opp);
}
void MakeMove10(tBoard &board, std::int32_t sq, std::uint8_t own, std::uint8_t opp)
{
    Make(Directions10, board, sq, own, opp);
}

void SelectBoardProcs()
{
    // All four pointers switch together, so rules, set-up and search never mix layouts.
    if (BoardSize == 8) {
        InitBoard = InitBoard8;
        IsLegalMove = IsLegalMove8;
        MakeMove = MakeMove8;
        Search = Search8;
    } else {
        InitBoard = InitBoard10;
        IsLegalMove = IsLegalMove10;
        MakeMove = MakeMove10;
        Search = Search10;
    }
}

// Any side but Black, including the initial 0, gives Black.
std::int32_t OpponentOfSideToMove() { return SideToMove == Black ? White : Black; }
bool IsHumanTurn() { return PlayerSide == SideToMove; }

void SetPlayerNames(const std::string &white, const std::string &black)
{
    WhiteName = white;
    BlackName = black;
}
const std::string &GetWhiteName() { return WhiteName; }
const std::string &GetBlackName() { return BlackName; }
