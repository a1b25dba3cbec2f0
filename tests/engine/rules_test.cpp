// Board set-up, legality and flips of both layouts, and what a new game resets.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "engine/new_game.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Tests the bound IsLegalMove on all 144 cells of Boards[0] and returns the legal ones in
// ascending order. size is not used, so IsLegalMove itself must reject the frame and the cells
// past the playing area.
std::vector<std::int32_t> LegalSquares(std::int32_t size, std::uint8_t own)
{
    std::vector<std::int32_t> out;
    const std::uint8_t opp = own == White ? Black : White;
    for (std::int32_t sq = 0; sq < 144; ++sq)
        if (IsLegalMove(Boards[0], sq, own, opp))
            out.push_back(sq);
    (void)size;
    return out;
}

// Boards, BoardSize and the settings are globals shared by every test. Each test therefore starts
// from a fresh 8 x 8 game, and BoardSize is put back to 8 afterwards.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoardSize = 8;
        NewGame();
    }
    void TearDown() override { BoardSize = 8; }
};

TEST_F(RulesTest, StartPositionLegalMoves)
{
    // Cells count ten per row with a frame. White's 35 lies above black 45 and flanks it against
    // white 55, and the other three squares likewise each flank one black centre disc.
    EXPECT_EQ(LegalSquares(8, White), (std::vector<std::int32_t>{35, 46, 53, 64}));
    EXPECT_EQ(LegalSquares(8, Black), (std::vector<std::int32_t>{34, 43, 56, 65}));
    BoardSize = 10;
    NewGame();
    // On 10 x 10 the rows are twelve cells wide, so the centre is 65, 66, 77 and 78.
    EXPECT_EQ(LegalSquares(10, White), (std::vector<std::int32_t>{54, 67, 76, 89}));
    EXPECT_EQ(Boards[0][65], White);
    EXPECT_EQ(Boards[0][78], White);
    EXPECT_EQ(Boards[0][66], Black);
    EXPECT_EQ(Boards[0][77], Black);
}

TEST_F(RulesTest, InitLeavesLastTwoBoardsZeroAndUnusedCellsFrame)
{
    for (int b : {9, 10})
        EXPECT_TRUE(std::all_of(Boards[b].begin(), Boards[b].end(), [](auto c) { return c == 0; }));
    for (std::int32_t c = 100; c < 144; ++c)
        EXPECT_EQ(Boards[0][c], CellFrame);
    // 19 and 20 are the frame at the end of row 1 and the start of row 2; 100 and 143 lie past the
    // 8 x 8 area.
    for (std::int32_t c : {19, 20, 100, 143})
        EXPECT_FALSE(IsLegalMove8(Boards[0], c, White, Black)) << c;
}

TEST_F(RulesTest, PassChangesNothing)
{
    FirstMove = true;
    const tBoard before = Boards[0];
    // A pass leaves the board and FirstMove as they were; only a real move clears FirstMove.
    MakeMove(Boards[0], NoMove, White, Black);
    EXPECT_EQ(Boards[0], before);
    EXPECT_TRUE(FirstMove);
    // 53 flips black 54 against white 55.
    MakeMove(Boards[0], 53, White, Black);
    EXPECT_FALSE(FirstMove);
    EXPECT_EQ(Boards[0][53], White);
    EXPECT_EQ(Boards[0][54], White);
}

TEST_F(RulesTest, FlipsEveryEnclosedRunButNotOpenOnes)
{
    tBoard &b = Boards[0];
    for (std::int32_t x = 0; x < 8; ++x)
        for (std::int32_t y = 0; y < 8; ++y)
            b[CellOf(8, x, y)] = CellEmpty;
    // Play on D4 (cell 44): enclosed runs east (2 discs) and south (1 disc); the run north-west ends on an
    // empty cell and the run west on the frame.
    b[CellOf(8, 4, 3)] = Black;
    b[CellOf(8, 5, 3)] = Black;
    b[CellOf(8, 6, 3)] = White;
    b[CellOf(8, 3, 4)] = Black;
    b[CellOf(8, 3, 5)] = White;
    b[CellOf(8, 2, 2)] = Black;
    b[CellOf(8, 2, 3)] = Black;
    b[CellOf(8, 1, 3)] = Black;
    b[CellOf(8, 0, 3)] = Black;
    ASSERT_TRUE(IsLegalMove8(b, 44, White, Black));
    MakeMove8(b, 44, White, Black);
    EXPECT_EQ(b[CellOf(8, 4, 3)], White);
    EXPECT_EQ(b[CellOf(8, 5, 3)], White);
    EXPECT_EQ(b[CellOf(8, 3, 4)], White);
    // 33 stays black because the run north-west ends on empty 22. 43 and 41 stay because the run
    // west ends on frame cell 40.
    EXPECT_EQ(b[CellOf(8, 2, 2)], Black);
    EXPECT_EQ(b[CellOf(8, 2, 3)], Black);
    EXPECT_EQ(b[CellOf(8, 0, 3)], Black);
}

TEST_F(RulesTest, SelectBoardProcsBindsTenByTenForAnyOtherSize)
{
    BoardSize = 9;
    SelectBoardProcs();
    EXPECT_EQ(IsLegalMove, &IsLegalMove10);
    EXPECT_EQ(MakeMove, &MakeMove10);
    BoardSize = 8;
    SelectBoardProcs();
    EXPECT_EQ(IsLegalMove, &IsLegalMove8);
}

TEST_F(RulesTest, NewGameResetsTheGameButKeepsTheSettings)
{
    PlayerSide = 3;
    VsComputer = true;
    Level = 7;
    BabyLevel = true;
    AdvancedEngine = true;
    Practice = true;
    GameOver = true;
    SideToMove = Black;
    FirstMove = false;
    NewGame();
    EXPECT_FALSE(GameOver);
    EXPECT_EQ(SideToMove, White);
    EXPECT_TRUE(FirstMove);
    EXPECT_FALSE(Practice);
    EXPECT_EQ(PlayerSide, 3);
    EXPECT_TRUE(VsComputer);
    EXPECT_EQ(Level, 7);
    EXPECT_TRUE(BabyLevel);
    EXPECT_TRUE(AdvancedEngine);
    ASSERT_NE(History, nullptr);
    EXPECT_EQ(History->Count, 0);
    // TearDown restores only BoardSize, so the changed settings are put back here for later tests.
    PlayerSide = 0;
    VsComputer = false;
    Level = 1;
    BabyLevel = false;
    AdvancedEngine = false;
}

} // namespace
