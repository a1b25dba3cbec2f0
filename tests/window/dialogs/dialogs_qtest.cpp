#include "engine/engine_unit.h"
#include "game/statistics.h"
#include "support_qt/modal_answer.h"
#include "window/dialogs/FinalForm.h"
#include "window/dialogs/StatForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
TEST(ResultDialog, TextsOfEachKind)
{
    SetPlayerNames("Yellow", "Green");
    TFinalDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Information");
    EXPECT_EQ(dlg.BitBtn1->text(), "Ok");
    EXPECT_EQ(dlg.FinalMessage->text(), "...");
    EXPECT_EQ(dlg.size(), QSize(241, 104));

    const struct {
        int kind, a, b;
        const char *text;
    } cases[] = {
        {0, 40, 24, "Yellow won 40 : 24"},
        {1, 33, 31, "Green won 33 : 31"},
        {2, 5, 9, "Tie up"},
        {3, 0, 0, "Yellow pass"},
        {4, 0, 0, "Green pass"},
        {9, 1, 2, "Green pass"}, // unchanged
    };
    for (const auto &c : cases) {
        dlg.SetOutMessage(c.kind, c.a, c.b);
        EXPECT_EQ(dlg.FinalMessage->text(), c.text) << c.kind;
    }

    SetPlayerNames("Bright", "Dark");
    dlg.SetOutMessage(TFinalDlg::WhiteWon, 64, 0);
    EXPECT_EQ(dlg.FinalMessage->text(), "Bright won 64 : 0");
}

TEST(ResultDialog, ClosesWithEnterEscOrItsButton)
{
    SetPlayerNames("Yellow", "Green");
    const std::function<void(QWidget *)> answers[] = {
        [](QWidget *w) { PressKey(static_cast<TFinalDlg *>(w)->BitBtn1, Qt::Key_Return); },
        [](QWidget *w) { PressKey(static_cast<TFinalDlg *>(w)->BitBtn1, Qt::Key_Escape); },
        [](QWidget *w) { static_cast<TFinalDlg *>(w)->BitBtn1->click(); },
    };
    for (const auto &answer : answers) {
        TFinalDlg dlg;
        dlg.SetOutMessage(TFinalDlg::TieUp, 0, 0);
        bool seen = false;
        AnswerNextModal([&](QWidget *w) {
            seen = w == &dlg && dlg.BitBtn1->hasFocus();
            answer(w);
        });
        dlg.exec();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(dlg.isVisible());
    }
}

class StatisticsWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        StatTable.Clear();
        AdvancedEngine = true;
        BoardSize = 10;
        BabyLevel = false;
        Level = 3;
        // Advanced, 10 x 10 (block 3): level 3 won twice in three games, level 5 lost once.
        StatTable.Set(3, 3, StatGames, 3);
        StatTable.Set(3, 3, StatWins, 2);
        StatTable.Set(3, 3, StatTies, 1);
        StatTable.Set(3, 5, StatGames, 1);
        StatTable.Set(3, 5, StatLosses, 1);
        // Normal, 8 x 8 (block 0): a baby game won.
        StatTable.Set(0, 0, StatGames, 1);
        StatTable.Set(0, 0, StatWins, 1);
        // Advanced, 8 x 8 (block 1): a "9-Merlin" game won.
        StatTable.Set(1, 9, StatGames, 1);
        StatTable.Set(1, 9, StatWins, 1);
    }
    void TearDown() override { StatTable.Clear(); }

    static QString Totals(const TStatisticsForm &f)
    {
        return f.SkillLabel->text() + " " + f.TotalGamesLabel->text() + "/" + f.TotalWinsLabel->text() + "/" +
               f.TotalLossesLabel->text() + "/" + f.TotalTieUpGamesLabel->text();
    }
    static QString Selected(const TStatisticsForm &f)
    {
        return f.SelectedGamesLabel->text() + "/" + f.SelectedWinsLabel->text() + "/" +
               f.SelectedLossesLabel->text() + "/" + f.SelectedTieUpGamesLabel->text();
    }
};

TEST_F(StatisticsWindow, OpensOnTheCurrentGame)
{
    TStatisticsForm f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Statistics");
    EXPECT_EQ(f.size(), QSize(313, 355));
    EXPECT_EQ(f.StatisticsGroupBox->title(), "Show statistics for");
    EXPECT_EQ(f.EngineRadioGroup->title(), "Engine");
    EXPECT_EQ(f.BoardRadioGroup->title(), "Field size");
    EXPECT_EQ(f.EngineButtons->button(1)->text(), "Advanced");
    EXPECT_EQ(f.BoardButtons->button(1)->text(), "10x10");
    EXPECT_EQ(f.StatisticsPageControl->tabText(0), "Total");
    EXPECT_EQ(f.StatisticsPageControl->tabText(1), "Detalils");
    EXPECT_EQ(f.StatisticsPageControl->currentWidget(), f.TabSheet1);
    EXPECT_EQ(f.Label10->text(), "Average skill");
    EXPECT_EQ(f.Label9->text(), "Tie Up games");
    EXPECT_EQ(f.Label2->text(), "Select level");
    EXPECT_EQ(f.OkBitBtn->text(), "Ok");
    ASSERT_EQ(f.ComboBox1->count(), 10);
    EXPECT_EQ(f.ComboBox1->itemText(5), "5-able pupil");
    EXPECT_EQ(f.ComboBox1->itemText(9), "9-Merlin");

    EXPECT_EQ(f.SelectedBlock(), 3);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 3);
    EXPECT_EQ(Totals(f), "3-teenager 4/2/1/1");
    EXPECT_EQ(f.LastTotalGames, 4u);
    EXPECT_EQ(Selected(f), "3/2/0/1");
    EXPECT_TRUE(f.SpeedButtonClearAllLevelsStat->isEnabled());
    EXPECT_TRUE(f.SpeedButtonClearLevelStat->isEnabled());

    // Another level, then another block.
    f.ComboBox1->setCurrentIndex(5);
    EXPECT_EQ(Selected(f), "1/0/1/0");
    f.ComboBox1->setCurrentIndex(0);
    EXPECT_FALSE(f.SpeedButtonClearLevelStat->isEnabled());
    f.EngineButtons->button(0)->click();
    f.BoardButtons->button(0)->click();
    EXPECT_EQ(f.SelectedBlock(), 0);
    EXPECT_EQ(Totals(f), "0-baby 1/1/0/0");
    EXPECT_EQ(Selected(f), "1/1/0/0");
    f.EngineButtons->button(1)->click();
    EXPECT_EQ(f.SelectedBlock(), 1);
    EXPECT_EQ(Totals(f), "9-Merlin 1/1/0/0");
    f.EngineButtons->button(0)->click();
    f.BoardButtons->button(1)->click();
    EXPECT_EQ(f.SelectedBlock(), 2);
    EXPECT_EQ(Totals(f), "0-baby 0/0/0/0");
    EXPECT_FALSE(f.SpeedButtonClearAllLevelsStat->isEnabled());
}

TEST_F(StatisticsWindow, BabyLevelSelectsTheFirstSlot)
{
    AdvancedEngine = false;
    BoardSize = 8;
    BabyLevel = true;
    Level = 1;
    TStatisticsForm f;
    f.show();
    EXPECT_EQ(f.SelectedBlock(), 0);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(Selected(f), "1/1/0/0");
}

TEST_F(StatisticsWindow, ClearingAllLevelsAsksAndTouchesOnlyTheShownBlock)
{
    TStatisticsForm f;
    f.show();
    const TStatTable::Bytes before = StatTable.bytes;

    AnswerNextModal([](QWidget *w) {
        EXPECT_EQ(static_cast<QMessageBox *>(w)->text(), "Do you want delete statistics for all levels?");
        ClickMessageBoxButton(w, QMessageBox::No);
    });
    f.SpeedButtonClearAllLevelsStat->click();
    EXPECT_EQ(StatTable.bytes, before);

    // The user looks at Normal first and clears Advanced 10 x 10 after choosing it again.
    f.EngineButtons->button(0)->click();
    f.EngineButtons->button(1)->click();
    AnswerNextModal([](QWidget *w) { ClickMessageBoxButton(w, QMessageBox::Yes); });
    f.SpeedButtonClearAllLevelsStat->click();
    for (std::size_t i = 0; i < StatTableSize; ++i)
        ASSERT_EQ(StatTable.bytes[i], i >= 480 ? 0 : before[i]) << i;
    EXPECT_EQ(Totals(f), "0-baby 0/0/0/0");
    EXPECT_FALSE(f.SpeedButtonClearAllLevelsStat->isEnabled());
}

TEST_F(StatisticsWindow, ClearingALevelReselectsTheCurrentGame)
{
    TStatisticsForm f;
    f.show();
    f.ComboBox1->setCurrentIndex(5);
    AnswerNextModal([](QWidget *w) {
        EXPECT_EQ(static_cast<QMessageBox *>(w)->text(), "Do you want delete statistics for this level?");
        ClickMessageBoxButton(w, QMessageBox::Yes);
    });
    f.SpeedButtonClearLevelStat->click();
    EXPECT_EQ(StatTable.Get(3, 5, StatGames), 0u);
    EXPECT_EQ(StatTable.Get(3, 5, StatLosses), 0u);
    EXPECT_EQ(StatTable.Get(3, 3, StatGames), 3u);
    EXPECT_EQ(f.ComboBox1->currentIndex(), 3); // shown anew for the current game's level
    EXPECT_EQ(Totals(f), "3-teenager 3/2/0/1");

    // A level without games offers nothing to clear.
    f.ComboBox1->setCurrentIndex(7);
    EXPECT_FALSE(f.SpeedButtonClearLevelStat->isEnabled());
}

TEST_F(StatisticsWindow, EnterOrEscClosesFromTheLevelListAndTheButton)
{
    const std::function<void(QWidget *)> answers[] = {
        [](QWidget *w) { PressKey(static_cast<TStatisticsForm *>(w)->ComboBox1, Qt::Key_Return); },
        [](QWidget *w) { PressKey(static_cast<TStatisticsForm *>(w)->ComboBox1, Qt::Key_Escape); },
        [](QWidget *w) { PressKey(static_cast<TStatisticsForm *>(w)->OkBitBtn, Qt::Key_Enter); },
        [](QWidget *w) { PressKey(w, Qt::Key_Escape); },
    };
    for (const auto &answer : answers) {
        TStatisticsForm f;
        AnswerNextModal(answer);
        f.exec();
        EXPECT_FALSE(f.isVisible());
    }
    // The menu command's way: modal, then freed.
    AnswerNextModal([](QWidget *w) { static_cast<TStatisticsForm *>(w)->OkBitBtn->click(); });
    ShowStatisticsWindow(nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
} // namespace
