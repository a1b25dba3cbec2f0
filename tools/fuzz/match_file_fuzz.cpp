// Match files: the input is the bytes of a "*.vlg" file, opened over a game under way as the Match menu
// opens one. A refused file must change nothing (the history, the move list, the game settings and the
// board), and only a file without a signature may be refused as no match at all. A loaded match must show
// one list row per record, be one game from the start position (each record's board the one its
// predecessor left), replay from its first record to its last as the window replays it, and come back
// unchanged from a save and a second load. (fuzz_seeds checks that every seed, a real match, loads.)
#include "engine/support/sample_game.h"
#include "fuzz_support.h"

#include "engine/engine_unit.h"
#include "engine/match_file.h"
#include "engine/move_history.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Holds the rows as a list box would and checks every call against them.
class TCheckingListView : public IMoveListView
{
  public:
    std::vector<std::string> rows;
    int selection = -1;

    void Clear() override
    {
        rows.clear();
        selection = -1;
    }
    void InsertRow(int index, const std::string &text) override
    {
        FUZZ_CHECK(index >= 0 && index <= static_cast<int>(rows.size()));
        rows.insert(rows.begin() + index, text);
    }
    void SetSelection(int index) override
    {
        FUZZ_CHECK(index >= 0 && index < static_cast<int>(rows.size()));
        selection = index;
    }
    void ScrollToBottom() override {}
    void Repaint() override {}
};

// The game settings a match holds, and the game around them: the globals, tied, and their values.
auto Settings()
{
    return std::tie(PlayerSide, VsComputer, Practice, BabyLevel, AdvancedEngine, Level);
}
using TSettings = std::tuple<std::int32_t, bool, bool, bool, bool, std::int32_t>;
auto Game()
{
    return std::tie(GameSerial, BoardSize, SideToMove, Boards[0]);
}
using TGame = std::tuple<std::uint64_t, std::int32_t, std::int32_t, tBoard>;

// Everything a load may replace, or must leave alone when it fails.
struct TGameState {
    OBoardTracker history;
    std::vector<std::string> rows;
    TSettings settings;
    TGame game;

    static TGameState Take(const TCheckingListView &view)
    {
        return {*History, view.rows, Settings(), Game()};
    }
    void Restore(TCheckingListView &view) const
    {
        *History = history;
        view.rows = rows;
        view.selection = history.Position;
        Settings() = settings;
        Game() = game;
        SelectBoardProcs();
    }
    // The match itself: its records, where it stands, its list and its settings.
    bool SameMatch(const TGameState &o) const
    {
        const OBoardTracker &h = history, &g = o.history;
        return h.Count == g.Count && h.Position == g.Position && h.Size == g.Size &&
               std::equal(
                   h.Moves.begin(), h.Moves.end(), g.Moves.begin(), g.Moves.end(),
                   [](const TMove &a, const TMove &b) { return std::memcmp(&a, &b, sizeof a) == 0; }) &&
               rows == o.rows && settings == o.settings;
    }
    bool operator==(const TGameState &o) const { return SameMatch(o) && game == o.game; }
};

TCheckingListView View;
TGameState Start;
const TFuzzFile Input(".vlg");
const TFuzzFile Saved("-saved.vlg");

bool IsColour(std::int32_t c)
{
    return c == White || c == Black;
}

// What the window does after a load, then every step through the records it offers.
void Replay()
{
    FUZZ_CHECK(History->Size == 8 || History->Size == 10);
    FUZZ_CHECK(History->Count == static_cast<std::int32_t>(History->Moves.size()));
    FUZZ_CHECK(History->Count <= History->Size * History->Size - 4 && History->Position == History->Count);
    FUZZ_CHECK(static_cast<std::int32_t>(View.rows.size()) == History->Count + 1);
    FUZZ_CHECK(IsColour(PlayerSide) && Level >= 1 && Level <= 9);
    BoardSize = History->Size;
    SelectBoardProcs();
    InitBoard();
    History->RewindToStart();
    // The records make one game from the start: each record's board is the one its predecessor left.
    FUZZ_CHECK(Boards[0] == StartBoard(History->Size));
    while (History->Position < History->Count) {
        FUZZ_CHECK(Boards[0] == History->Moves[static_cast<std::size_t>(History->Position)].board);
        History->Redo(true);
    }
    FUZZ_CHECK(!History->Redo(true));
    FUZZ_CHECK(History->Position == History->Count);
    for (std::int32_t i = History->Count - 1; i >= 0; --i)
        FUZZ_CHECK(History->GoToMove(i) && IsColour(SideToMove));
    while (History->Undo())
        ;
    FUZZ_CHECK(History->Position == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetPlayerNames("Yellow", "Green");
    MoveListView = &View;
    PlaySampleGame(8, 12, 1);
    // Somewhere inside the game, so that a load that changed the position would show.
    History->Undo();
    History->Undo();
    Level = 5;
    PlayerSide = White;
    Start = TGameState::Take(View);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Start.Restore(View);
    const std::filesystem::path &file = Input.Write(data, size);
    const bool signature = HasMatchFileSignature(file);
    const MatchFileResult loaded = History->LoadFromFile(file);
    FUZZ_CHECK((loaded.Status == MatchFileStatus::NotAMatchFile) == !signature);
    FUZZ_CHECK(loaded.Error.empty() == static_cast<bool>(loaded));
    if (!loaded) {
        FUZZ_CHECK(TGameState::Take(View) == Start);
        return 0;
    }
    const TGameState match = TGameState::Take(View);
    FUZZ_CHECK(History->SaveToFile(Saved.Path()));
    Replay();
    FUZZ_CHECK(History->LoadFromFile(Saved.Path()));
    // The second load is a new game again.
    FUZZ_CHECK(TGameState::Take(View).SameMatch(match) && GameSerial == std::get<0>(match.game) + 1);
    return 0;
}
