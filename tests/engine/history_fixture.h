// A recording move list and a small game fixture shared by the history and match file tests.
#pragma once

#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "engine/new_game.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Mirrors the rows as a list box would and counts the calls that do not change rows.
class RecordingListView : public IMoveListView
{
  public:
    std::vector<std::string> rows;
    int selection = -1;
    int repaints = 0;
    int scrolls = 0;

    void Clear() override
    {
        rows.clear();
        selection = -1;
    }
    void InsertRow(int index, const std::string &text) override
    {
        ASSERT_GE(index, 0);
        ASSERT_LE(index, static_cast<int>(rows.size()));
        rows.insert(rows.begin() + index, text);
    }
    void SetSelection(int index) override
    {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, static_cast<int>(rows.size()));
        selection = index;
    }
    void ScrollToBottom() override { ++scrolls; }
    void Repaint() override { ++repaints; }
};

class HistoryFixture : public ::testing::Test
{
  protected:
    RecordingListView view;

    void SetUp() override
    {
        BoardSize = 8;
        SetPlayerNames("Yellow", "Green");
        MoveListView = &view;
        NewGame();
    }
    void TearDown() override
    {
        MoveListView = nullptr;
        BoardSize = 8;
        NewGame();
    }

    // Plays the first legal square in the search order for the side to move, as the window does: record,
    // disc, flips, then the switch of sides. Returns the square (NoMove for a pass).
    static std::int32_t PlayMove()
    {
        const std::int32_t own = SideToMove;
        const std::int32_t opp = OpponentOfSideToMove();
        const std::int32_t *order = SquareOrderOf(BoardSize);
        for (std::int32_t k = 0; k < SquareCount(BoardSize); ++k) {
            const std::int32_t sq = order[k];
            if (!IsLegalMove(Boards[0], sq, static_cast<std::uint8_t>(own), static_cast<std::uint8_t>(opp)))
                continue;
            History->AddMove(sq, own, opp);
            Boards[0][static_cast<std::size_t>(sq)] = static_cast<std::uint8_t>(own);
            MakeMove(Boards[0], sq, static_cast<std::uint8_t>(own), static_cast<std::uint8_t>(opp));
            SideToMove = opp;
            return sq;
        }
        SideToMove = opp;
        return NoMove;
    }
    static void PlayMoves(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_NE(PlayMove(), NoMove);
    }
    // The list as the history should show it: one line per record, then the end row.
    static std::vector<std::string> ExpectedRows(std::int32_t size)
    {
        std::vector<std::string> rows;
        for (std::int32_t i = 0; i < History->Count; ++i)
            rows.push_back(MoveLineText(i, History->Moves[static_cast<std::size_t>(i)], size));
        rows.push_back(EndRowText);
        return rows;
    }
};
