#include "engine/move_history.h"

#include <algorithm>

IMoveListView *MoveListView = nullptr;

namespace
{

constexpr std::size_t PaddedNameLength = 12;

// Characters, not bytes: a UTF-8 continuation byte does not start a character.
std::size_t CharacterCount(const std::string &text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::string PadPlayerName(const std::string &name)
{
    const std::size_t length = CharacterCount(name);
    if (length >= PaddedNameLength) return name;
    std::string padded = name + ' ';
    padded.append(PaddedNameLength - length - 1, '.');
    return padded;
}

std::string MoveLineText(std::int32_t index, const TMove &move, std::int32_t size)
{
    const std::int32_t number = index + 1;
    std::string line = number < 10 ? " " : "";
    line += std::to_string(number);
    line += '.';
    line += PadPlayerName(move.who == Black ? GetBlackName() : GetWhiteName());
    line += ' ';
    line += static_cast<char>('A' + ColumnOf(size, move.dest));
    line += ':';
    line += std::to_string(size - RowOf(size, move.dest));
    return line;
}

void OBoardTracker::Init()
{
    ++GameSerial;
    Moves.clear();
    Count = 0;
    Position = 0;
    Size = BoardSize;
    RebuildList(0);
}

void OBoardTracker::Done()
{
    Moves.clear();
    Moves.shrink_to_fit();
}

void OBoardTracker::AddMove(std::int32_t sq, std::int32_t who, std::int32_t opp)
{
    // Normally the continue command has cut already; if not, the dropped lines must leave the list too, so
    // that the new line lands just above the end row.
    const bool dropsRecords = Position < Count;
    Cut();
    if (dropsRecords) RebuildList(Position);
    Moves.push_back(TMove{sq, who, opp, Boards[0]});
    Count = static_cast<std::int32_t>(Moves.size());
    Position = Count;
    if (MoveListView) {
        MoveListView->InsertRow(Count - 1, MoveLineText(Count - 1, Moves.back(), BoardSize));
        MoveListView->SetSelection(Count);
        MoveListView->ScrollToBottom();
    }
}

void OBoardTracker::Cut()
{
    // Play that goes on from an earlier position is another game than the one whose moves it drops.
    if (Position < Count) ++GameSerial;
    Moves.resize(static_cast<std::size_t>(Position));
    Count = Position;
}

void OBoardTracker::CutAndRefresh()
{
    Cut();
    RebuildList(Position);
}

void OBoardTracker::RefreshList() const
{
    RebuildList(Position);
}

void OBoardTracker::ShowRecord(std::int32_t i)
{
    const TMove &move = Moves[static_cast<std::size_t>(i)];
    Boards[0] = move.board;
    SideToMove = move.who;
}

bool OBoardTracker::Undo()
{
    if (Position < 1) return false;
    --Position;
    ShowRecord(Position);
    GameOver = false;
    if (MoveListView) {
        MoveListView->SetSelection(Position);
        MoveListView->Repaint();
    }
    return true;
}

bool OBoardTracker::Redo(bool update)
{
    const bool stepped = Position < Count;
    if (stepped) {
        const TMove &move = Moves[static_cast<std::size_t>(Position)];
        ++Position;
        Boards[0] = move.board;
        SideToMove = move.opp;
        MakeMove(Boards[0], move.dest, static_cast<std::uint8_t>(move.who),
                 static_cast<std::uint8_t>(move.opp));
    }
    // A step shows itself only with update; the end of the history marks the end row only without it, so
    // replaying to the end repaints once and a plain redo at the end does nothing.
    if (MoveListView && (stepped ? update : !update)) {
        MoveListView->SetSelection(Position);
        MoveListView->Repaint();
    }
    return stepped;
}

bool OBoardTracker::GoToMove(std::int32_t i)
{
    if (i < 0 || i >= Count) return false;
    Position = i;
    ShowRecord(i);
    if (MoveListView) {
        MoveListView->SetSelection(i);
        MoveListView->Repaint();
    }
    return true;
}

void OBoardTracker::RewindToStart()
{
    // Each step back would show the board of the record before it, so the last step decides.
    if (Position == 0) return;
    Position = 0;
    ShowRecord(0);
    GameOver = false;
}

void OBoardTracker::RebuildList(std::int32_t selection) const
{
    if (!MoveListView) return;
    MoveListView->Clear();
    MoveListView->InsertRow(0, EndRowText);
    for (std::int32_t i = 0; i < Count; ++i)
        MoveListView->InsertRow(i, MoveLineText(i, Moves[static_cast<std::size_t>(i)], Size));
    MoveListView->SetSelection(selection);
    MoveListView->Repaint();
}

void ResetHistory()
{
    DisposeHistory();
    History = new OBoardTracker;
    History->Init();
}

void DisposeHistory()
{
    if (!History) return;
    History->Done();
    delete History;
    History = nullptr;
}
