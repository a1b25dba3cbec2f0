// The move history: records, position, board and side restored by each step, and the move list it mirrors.
#include "history_fixture.h"

#include <gtest/gtest.h>

namespace
{

using History_ = HistoryFixture;

// A name under twelve characters gets a space, then dots up to twelve characters counted as
// characters, not bytes; twelve or more is returned unchanged, so the line widens.
TEST(MoveLineTextTest, PadsNamesToTwelveAndNeverCuts)
{
    struct Case {
        const char *name;
        const char *padded;
    };
    const Case cases[] = {
        {"Yellow", "Yellow ....."},
        {"Green", "Green ......"},
        {"Eleven_char", "Eleven_char "},
        {"Twelve_chars", "Twelve_chars"},
        {"Fifteen_letters", "Fifteen_letters"},
        {"", " ..........."},
        {"Gr\xC3\xBCn", "Gr\xC3\xBCn ......."}, // four characters in five bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadPlayerName(c.name), c.padded) << c.name;
}

TEST(MoveLineTextTest, NumberNameAndSquareOfBothLayouts)
{
    SetPlayerNames("Yellow", "Green");
    const tBoard empty{};
    // The number is index + 1 right-aligned in two characters (index 8 gives " 9."), widening to
    // three at 100; one space separates the padded name from the square.
    EXPECT_EQ(MoveLineText(0, TMove{53, White, Black, empty}, 8), " 1.Yellow ..... E:6");
    EXPECT_EQ(MoveLineText(8, TMove{11, Black, White, empty}, 8), " 9.Green ...... A:8");
    EXPECT_EQ(MoveLineText(9, TMove{33, Black, White, empty}, 8), "10.Green ...... C:6");
    EXPECT_EQ(MoveLineText(99, TMove{88, White, Black, empty}, 8), "100.Yellow ..... H:1");
    EXPECT_EQ(MoveLineText(0, TMove{13, White, Black, empty}, 10), " 1.Yellow ..... A:10");
    EXPECT_EQ(MoveLineText(1, TMove{130, Black, White, empty}, 10), " 2.Green ...... J:1");
    SetPlayerNames("Fifteen_letters", "Green");
    EXPECT_EQ(MoveLineText(0, TMove{53, White, Black, empty}, 8), " 1.Fifteen_letters E:6");
}

// History->Size is the size the history was made with, so after BoardSize = 10 and NewGame it
// reads 10.
TEST_F(History_, InitShowsOnlyTheEndRowSelected)
{
    EXPECT_EQ(view.rows, std::vector<std::string>{"*FLAG:EOL*"});
    EXPECT_EQ(view.selection, 0);
    EXPECT_EQ(History->Count, 0);
    EXPECT_EQ(History->Position, 0);
    EXPECT_EQ(History->Size, 8);

    PlayMoves(2);
    BoardSize = 10;
    NewGame(); // a new game replaces the history and empties the list
    EXPECT_EQ(view.rows, std::vector<std::string>{"*FLAG:EOL*"});
    EXPECT_EQ(view.selection, 0);
    EXPECT_EQ(History->Size, 10);
    EXPECT_TRUE(History->Moves.empty());
}

// PlayMove records before placing the disc, so the record keeps the board before the move; each
// move inserts above the end row, selects row Count and scrolls once.
TEST_F(History_, AddMoveRecordsBoardBeforeAndInsertsAboveEndRow)
{
    const tBoard start = Boards[0];
    const std::int32_t first = PlayMove();
    EXPECT_EQ(History->Moves[0].dest, first);
    EXPECT_EQ(History->Moves[0].who, White);
    EXPECT_EQ(History->Moves[0].opp, Black);
    EXPECT_EQ(History->Moves[0].board, start);
    PlayMoves(2);
    EXPECT_EQ(History->Count, 3);
    EXPECT_EQ(History->Position, 3);
    EXPECT_EQ(view.rows, ExpectedRows(8));
    EXPECT_EQ(view.rows[0].substr(0, 9), " 1.Yellow");
    EXPECT_EQ(view.rows[1].substr(0, 8), " 2.Green");
    EXPECT_EQ(view.selection, 3);
    EXPECT_EQ(view.scrolls, 3);
}

// Undo only moves Position back; a move made at Position 3 drops records 3 and 4 and appends its
// own, leaving four records plus the end row.
TEST_F(History_, MoveAfterTwoUndosFromFiveDropsTheLaterRecords)
{
    PlayMoves(5);
    ASSERT_TRUE(History->Undo());
    ASSERT_TRUE(History->Undo());
    EXPECT_EQ(view.selection, 3);
    EXPECT_EQ(History->Count, 5); // browsing keeps every record
    const TMove kept = History->Moves[2];

    PlayMove();
    EXPECT_EQ(History->Count, 4);
    EXPECT_EQ(History->Position, 4);
    EXPECT_EQ(History->Moves.size(), 4u);
    EXPECT_EQ(History->Moves[2].board, kept.board);
    EXPECT_EQ(view.rows, ExpectedRows(8));
    EXPECT_EQ(view.rows.size(), 5u);
    EXPECT_EQ(view.rows[4], "*FLAG:EOL*");
    EXPECT_EQ(view.selection, 4);
}

// Lines are rebuilt with History->Size, not BoardSize, in a single repaint.
TEST_F(History_, CutAndRefreshAfterUndoRebuildsWithTheRecordsOwnSize)
{
    PlayMoves(5);
    History->Undo();
    History->Undo();
    BoardSize = 10; // a size change not yet applied must not change the lines of 8 x 8 records
    const int repaints = view.repaints;
    History->CutAndRefresh();
    EXPECT_EQ(History->Count, 3);
    EXPECT_EQ(History->Position, 3);
    EXPECT_EQ(view.rows, ExpectedRows(8));
    EXPECT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.selection, 3);
    EXPECT_EQ(view.repaints, repaints + 1);
}

// Undo restores the board and mover of the record at Position - 1 and clears GameOver; Redo
// replays that record through MakeMove and hands the turn to its opp.
TEST_F(History_, UndoThenRedoRestoresBoardAndSide)
{
    PlayMoves(4);
    const tBoard after = Boards[0];
    const std::int32_t side = SideToMove;
    GameOver = true;

    ASSERT_TRUE(History->Undo());
    EXPECT_EQ(Boards[0], History->Moves[3].board);
    EXPECT_EQ(SideToMove, History->Moves[3].who);
    EXPECT_FALSE(GameOver);
    EXPECT_EQ(History->Position, 3);
    EXPECT_EQ(view.selection, 3);

    FirstMove = true;
    ASSERT_TRUE(History->Redo(true));
    EXPECT_EQ(Boards[0], after);
    EXPECT_EQ(SideToMove, History->Moves[3].opp);
    EXPECT_EQ(SideToMove, side);
    EXPECT_FALSE(FirstMove); // the replay goes through MakeMove
    EXPECT_EQ(view.selection, 4);
}

// A refused step returns false and changes no board, side, flag, position or list.
TEST_F(History_, OutOfRangeStepsChangeNothing)
{
    EXPECT_FALSE(History->Undo()); // empty history
    PlayMoves(2);
    const tBoard shown = Boards[0];
    const std::int32_t side = SideToMove;
    GameOver = true;
    const int repaints = view.repaints;

    EXPECT_FALSE(History->Redo(true));
    EXPECT_FALSE(History->GoToMove(2));
    EXPECT_FALSE(History->GoToMove(-1));
    EXPECT_EQ(view.repaints, repaints); // a refused step leaves the list alone
    EXPECT_EQ(Boards[0], shown);
    EXPECT_EQ(SideToMove, side);
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(History->Position, 2);

    History->RewindToStart();
    const tBoard start = Boards[0];
    EXPECT_FALSE(History->Undo());
    EXPECT_EQ(Boards[0], start);
    EXPECT_EQ(History->Position, 0);
}

// Redo(false) leaves the list alone on each step; only the step reaching the end selects the end
// row and repaints once.
TEST_F(History_, RedoWithoutUpdateLeavesTheListUntilTheEnd)
{
    PlayMoves(3);
    const tBoard last = Boards[0];
    History->RewindToStart();
    const int repaints = view.repaints;
    const int selection = view.selection;

    int steps = 0;
    while (History->Redo(false)) {
        ++steps;
        EXPECT_EQ(view.selection, selection);
        EXPECT_EQ(view.repaints, repaints);
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(Boards[0], last);
    EXPECT_EQ(view.selection, 3); // the end row
    EXPECT_EQ(view.repaints, repaints + 1);
}

// GoToMove(i) shows record i's board and mover, leaving GameOver to the caller; RewindToStart also
// gives White the move and clears GameOver, but leaves the list untouched.
TEST_F(History_, GoToMoveAndRewindShowRecordedPositions)
{
    const tBoard start = Boards[0];
    PlayMoves(3);
    GameOver = true;

    ASSERT_TRUE(History->GoToMove(0));
    EXPECT_EQ(Boards[0], start);
    EXPECT_EQ(SideToMove, History->Moves[0].who);
    EXPECT_TRUE(GameOver); // a jump leaves the flag to the caller
    EXPECT_EQ(view.selection, 0);

    ASSERT_TRUE(History->GoToMove(2));
    EXPECT_EQ(Boards[0], History->Moves[2].board);
    EXPECT_EQ(History->Position, 2);
    EXPECT_EQ(view.selection, 2);

    const auto rows = view.rows;
    const int repaints = view.repaints;
    History->RewindToStart();
    EXPECT_EQ(History->Position, 0);
    EXPECT_EQ(Boards[0], start);
    EXPECT_EQ(SideToMove, White);
    EXPECT_FALSE(GameOver);
    EXPECT_EQ(view.rows, rows);
    EXPECT_EQ(view.selection, 2);
    EXPECT_EQ(view.repaints, repaints);
}

// A null view is skipped by every step; DisposeHistory leaves History null and ResetHistory makes
// an empty one.
TEST_F(History_, WorksWithoutAView)
{
    MoveListView = nullptr;
    PlayMoves(3);
    EXPECT_TRUE(History->Undo());
    EXPECT_TRUE(History->Redo(true));
    History->CutAndRefresh();
    EXPECT_EQ(History->Count, 3);
    DisposeHistory();
    EXPECT_EQ(History, nullptr);
    ResetHistory();
    EXPECT_EQ(History->Count, 0);
}

} // namespace
