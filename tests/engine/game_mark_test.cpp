// The game mark: what counts as another game, position or turn for code that waited, and what does not.
#include "engine/game_mark.h"
#include "engine/match_file.h"
#include "history_fixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace
{

using GameMarkTest = HistoryFixture;

TEST_F(GameMarkTest, EveryChangeOfGamePositionOrTurnIsSeenAndNothingElse)
{
    // One file serves every case: each case saves to it before marking, so the last case reloads
    // exactly the match it marked.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "game_mark_test.vlg";
    struct Case {
        const char *what;
        std::function<void()> act;
        bool still;
    };
    // still is what StillOn must answer after act: settings, the practice flag and a step back
    // then forward keep the mark; a change of moves, side, end, game, opponent or colour breaks
    // it.
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"a sound or view setting", [] { AnimationOn = !AnimationOn; }, true},
        {"the practice flag", [] { Practice = !Practice; }, true},
        {"a move", [] { PlayMove(); }, false},
        {"the side to move alone (a pass)", [] { SideToMove = OpponentOfSideToMove(); }, false},
        {"a step back", [] { History->Undo(); }, false},
        {"a step back and forward again", [] { History->Undo(), History->Redo(true); }, true},
        {"the game ending", [] { GameOver = true; }, false},
        {"a new game", [] { NewGame(); }, false},
        {"a network game starting", [] { NetGame = true; }, false},
        {"the opponent", [] { VsComputer = !VsComputer; }, false},
        {"the computer's colour", [] { PlayerSide = PlayerSide == White ? Black : White; }, false},
        {"continuing from an earlier position",
         [] {
             History->Undo();
             const TGameMark before = MarkGame();
             // The board after Undo is the marked one, so this checks that the mark also sees the
             // later records being dropped.
             History->CutAndRefresh();
             EXPECT_NE(MarkGame(), before) << "the same board, but the later moves are gone";
         },
         false},
        {"the same match loaded again", [&file] { ASSERT_TRUE(History->LoadFromFile(file)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts alike: a new game against the computer with Black as player, four
        // moves, saved and loaded back.
        NewGame();
        VsComputer = true;
        PlayerSide = Black;
        NetGame = false;
        PlayMoves(4);
        ASSERT_TRUE(History->SaveToFile(file));
        // The saved match, loaded: the position it shows is the one marked.
        ASSERT_TRUE(History->LoadFromFile(file));
        const TGameMark mark = MarkGame();
        c.act();
        EXPECT_EQ(StillOn(mark), c.still);
        // Cleared again because one case turns NetGame on and the fixture's TearDown does not
        // reset it.
        NetGame = false;
    }
    std::filesystem::remove(file);
}

TEST_F(GameMarkTest, TwoNewGamesAtTheSameStartPositionAreTwoGames)
{
    // SetUp already started one game; the second NewGame has the same board yet a different mark,
    // so the mark holds more than the board.
    const TGameMark first = MarkGame();
    NewGame();
    const TGameMark second = MarkGame();
    EXPECT_TRUE(first.Board == second.Board);
    EXPECT_FALSE(StillOn(first));
    EXPECT_TRUE(StillOn(second));
}

} // namespace
