// The move history of the current game: one record per move played, each with the board before the move,
// and the current position within them. The history mirrors itself in the window's move list through
// IMoveListView.
#pragma once

#include "engine/engine_unit.h"
#include "engine/match_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One move of the history; its bytes are also the match file's record.
struct TMove {
    std::int32_t dest; // square played (passes are not recorded)
    std::int32_t who;  // colour that moved
    std::int32_t opp;  // the other colour
    tBoard board;      // Boards[0] before the move, frame included
};
static_assert(sizeof(TMove) == 156, "TMove is the match file's 156-byte record");

// The last row of the move list; each move's line is inserted above it.
inline constexpr const char *EndRowText = "*FLAG:EOL*";

// The move list as the history sees it. Rows are 0-based; row Count is the end row, and the selected row
// is always the history's Position (the next move to redo, or the end row at the newest position).
class IMoveListView
{
  public:
    virtual ~IMoveListView() = default;
    virtual void Clear() = 0;
    // Inserts text as row index; the rows from index on move down by one.
    virtual void InsertRow(int index, const std::string &text) = 0;
    virtual void SetSelection(int index) = 0;
    virtual void ScrollToBottom() = 0;
    virtual void Repaint() = 0;
};

// The window's move list, or null while there is none. The history calls it on the main thread.
extern IMoveListView *MoveListView;

class OBoardTracker
{
  public:
    // Read these freely; only the operations below change them. Moves always holds Count records.
    std::int32_t Count = 0;
    std::int32_t Position = 0; // records applied to the shown board, 0..Count
    std::vector<TMove> Moves;
    std::int32_t Size = 8; // board size of the records

    // Empty history for the current BoardSize; the list holds only the end row, selected.
    void Init();
    void Done();
    // Records a move on Boards[0] before it is played, dropping the records after Position first.
    void AddMove(std::int32_t sq, std::int32_t who, std::int32_t opp);
    // Drops the records after Position; the caller rebuilds the list.
    void Cut();
    // Drops the records after Position and rebuilds the list.
    void CutAndRefresh();
    // Writes every line of the list again, with the player names as they are now; Position stays selected.
    void RefreshList() const;
    // One move back: Boards[0] and SideToMove from the record, GameOver cleared. False at the start.
    bool Undo();
    // Replays the next record through MakeMove; with update the list follows. False at the end, where only
    // a call without update selects the end row and repaints, so replaying to the end repaints once.
    bool Redo(bool update);
    // Shows the position before record i. False when i is not 0..Count - 1.
    bool GoToMove(std::int32_t i);
    // Steps back to Position 0 as Undo does, without touching the list.
    void RewindToStart();

    // Reads a match of any version; on success the records, Position = Count, Size and the game settings the
    // file holds replace the current ones. Records that each pass their checks but do not make one game (a
    // first board that is not the start, a move onto a taken square or one that turns nothing over, a side
    // moving where the other could, a move after the end, a board that is not the one the record before it
    // leaves) are refused, naming the first that does not follow. On failure nothing changes (for a file
    // without a signature the list is rebuilt from the records held, with row 0 selected). Only a regular
    // file is opened: a folder, a named pipe, a device or a socket is refused before anything waits on it.
    MatchFileResult LoadFromFile(const std::filesystem::path &file);
    // Writes all records and the current game settings as a version 2 match. The file is written under a
    // temporary name beside the target, flushed to the disk and renamed over it, so a failed save, a kill or
    // a power loss leaves an old match intact; temporary files that an earlier, killed save of the same match
    // left behind are removed first (engine/file_replace.h). A symbolic link is saved through: its final
    // target gets the match and the link stays.
    MatchFileResult SaveToFile(const std::filesystem::path &file) const;

  private:
    void RebuildList(std::int32_t selection) const;
    void ShowRecord(std::int32_t i);
};

// A name of 12 or more characters unchanged; a shorter one followed by a blank and dots up to 12.
std::string PadPlayerName(const std::string &name);
// The move list's line of record index (0-based) on a board of size: " 1.Yellow ..... E:6".
std::string MoveLineText(std::int32_t index, const TMove &move, std::int32_t size);

// Replaces History with a fresh, empty one.
void ResetHistory();
// Releases History (at the window's destruction).
void DisposeHistory();
