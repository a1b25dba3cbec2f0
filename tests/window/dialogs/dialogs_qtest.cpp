/*
 * Tests three dialogs through their widgets: the game-result box, the statistics window over the
 * global StatTable and the current game settings, and the chat dialog's message history and list
 * of sent lines. Modal windows are answered by arming AnswerNextModal before exec() or before the
 * click that opens a message box, since exec() does not return until the window closes. Globals
 * such as player names, StatTable, AdvancedEngine, BoardSize, BabyLevel and Level are set by each
 * test, and the statistics fixture fills StatTable before each test and clears it after.
 */
#include "engine/engine_unit.h"
#include "game/statistics.h"
#include "support_qt/modal_answer.h"
#include "window/dialogs/FinalForm.h"
#include "window/dialogs/SendDlg.h"
#include "window/dialogs/StatForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
TEST(ResultDialog, TextsOfEachKind)
{
    // Names are read when a message is set, so the later switch to "Bright" and "Dark" changes
    // only the messages set after it.
    SetPlayerNames("Yellow", "Green");
    TFinalDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Information");
    EXPECT_EQ(dlg.BitBtn1->text(), "Ok");
    EXPECT_EQ(dlg.FinalMessage->text(), "...");
    EXPECT_EQ(dlg.size(), QSize(241, 104));

    // Kinds 0 to 4 give the five messages; kind 9 matches none and leaves the text as it was,
    // hence its row expects the previous "Green pass".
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
    // WhiteWon is formatted like kind 0, with the first name.
    dlg.SetOutMessage(TFinalDlg::WhiteWon, 64, 0);
    EXPECT_EQ(dlg.FinalMessage->text(), "Bright won 64 : 0");
}

TEST(ResultDialog, ClosesWithEnterEscOrItsButton)
{
    SetPlayerNames("Yellow", "Green");
    // Three ways to close: Return or Escape on the button, or a plain click.
    const std::function<void(QWidget *)> answers[] = {
        [](QWidget *w) { PressKey(static_cast<TFinalDlg *>(w)->BitBtn1, Qt::Key_Return); },
        [](QWidget *w) { PressKey(static_cast<TFinalDlg *>(w)->BitBtn1, Qt::Key_Escape); },
        [](QWidget *w) { static_cast<TFinalDlg *>(w)->BitBtn1->click(); },
    };
    for (const auto &answer : answers) {
        TFinalDlg dlg;
        dlg.SetOutMessage(TFinalDlg::TieUp, 0, 0);
        bool seen = false;
        // Armed before exec(); it also checks that the open modal is this dialog and that its
        // button has the focus.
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
    // The game settings choose the block the window opens on; the asserts below show the
    // numbering: Normal 8 x 8 is 0, Advanced 8 x 8 is 1, Normal 10 x 10 is 2, Advanced 10 x 10 is
    // 3. StatTable.Set takes block, level, field and value.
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

    // Average skill, then the shown block's games/wins/losses/ties; Selected gives the same four
    // counts for the level picked in the combo box.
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
    // Block 3 totals: 4 games (3 at level 3 plus 1 at level 5), 2 wins, 1 loss, 1 tie.
    EXPECT_EQ(Totals(f), "3-teenager 4/2/1/1");
    EXPECT_EQ(f.LastTotalGames, 4u);
    EXPECT_EQ(Selected(f), "3/2/0/1");
    EXPECT_TRUE(f.SpeedButtonClearAllLevelsStat->isEnabled());
    EXPECT_TRUE(f.SpeedButtonClearLevelStat->isEnabled());

    // Another level, then another block.
    f.ComboBox1->setCurrentIndex(5);
    EXPECT_EQ(Selected(f), "1/0/1/0");
    // Level 0 has no games in block 3, so there is nothing to clear for it.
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
    // Block 2 has no games: all zeros, the skill label shows level 0 and clear-all is disabled.
    EXPECT_EQ(Totals(f), "0-baby 0/0/0/0");
    EXPECT_FALSE(f.SpeedButtonClearAllLevelsStat->isEnabled());
}

TEST_F(StatisticsWindow, BabyLevelSelectsTheFirstSlot)
{
    // BabyLevel selects level slot 0 even though Level is 1.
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
    // A copy of the table, to prove that answering No changes nothing.
    const TStatTable::Bytes before = StatTable.bytes;

    AnswerNextModal([](QWidget *w) {
        EXPECT_EQ(static_cast<QMessageBox *>(w)->text(), "Do you want delete statistics for all levels?");
        ClickMessageBoxButton(w, QMessageBox::No);
    });
    f.SpeedButtonClearAllLevelsStat->click();
    EXPECT_EQ(StatTable.bytes, before);

    // The user looks at Normal first and clears Advanced 10 x 10 after choosing it again.
    f.EngineButtons->button(0)->click();
    // Going to Normal and back to Advanced with 10 x 10 still chosen shows block 3 again.
    f.EngineButtons->button(1)->click();
    AnswerNextModal([](QWidget *w) { ClickMessageBoxButton(w, QMessageBox::Yes); });
    f.SpeedButtonClearAllLevelsStat->click();
    // The test treats every byte from index 480 on as block 3's and expects all of them zeroed,
    // with every byte before it unchanged.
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
    // Only level 5 of block 3 is wiped; level 3 keeps its 3 games, and the totals drop from
    // 4/2/1/1 to 3/2/0/1.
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
    // Return and Escape go to the level list, Enter to the OK button and Escape to the form
    // itself; each must close it.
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
    // Armed beforehand because this call opens the window modally; afterwards no modal window may
    // remain.
    ShowStatisticsWindow(nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// What the chat's memo shows, a line a block.
QStringList MemoLines(const TSendDlg &d)
{
    QStringList lines;
    // One entry per text block, each block being one message line.
    for (QTextBlock b = d.ResivedMessages->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    // An empty document still has one empty block, so that case is reported as no lines.
    if (lines == QStringList{QString()}) lines.clear();
    return lines;
}

// The history keeps the newest lines within its limits, whatever comes, each line whole; the memo shows
// the history as it is, at its end, once the window's loop has run (the lines of one pass come together).
TEST(ChatHistory, KeepsTheNewestLinesWholeWithinItsLimits)
{
    // 102400 characters, bigger than any line of the cases.
    const QString big(100 * 1024, u'b');
    const struct {
        const char *name;
        int lines;
        qsizetype length;
        bool shown;   // the dialog shows while the lines come
        bool allKept; // within the limits
    } cases[] = {
        {"a conversation", 40, 30, true, true},
        {"short lines past the line limit", TSendDlg::HistoryLineLimit * 2 + 7, 1, false, false},
        {"long lines past the size limit", 3000, 1500, true, false},
        {"lines as long as the limit", 5, TSendDlg::HistoryCharLimit, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSendDlg d;
        if (c.shown) d.show();
        QStringList added;
        // The line limit case adds 2 × HistoryLineLimit + 7 lines, so more than half must be
        // dropped.
        for (int i = 0; i < c.lines; ++i) {
            // Each line names its number, so that which ones are kept shows.
            QString line = QString::number(i) + QChar(u'.');
            // Pads with 'x' up to the case's length; a line already longer, such as "12." with
            // length 1, gets no padding because of the max with 0.
            line += QString(std::max<qsizetype>(0, c.length - line.size()), u'x');
            d.AddLine(line);
            d.ScrollDown();
            added << line;
            // Events run every 50 lines, so a shown memo receives the lines in several passes
            // rather than only at the end.
            if (i % 50 == 0) QApplication::processEvents();
        }
        // A 100 KB line last: kept whole, with what fits beside it.
        d.AddLine(big);
        d.ScrollDown();
        added << big;
        const QStringList kept = d.Lines();
        ASSERT_FALSE(kept.isEmpty());
        // The kept lines must be a trailing slice of everything added, in the same order.
        EXPECT_EQ(kept, added.mid(added.size() - kept.size())) << "the newest lines, in order";
        qsizetype chars = 0;
        for (const QString &line : kept)
            chars += line.size();
        EXPECT_LE(chars, TSendDlg::HistoryCharLimit);
        EXPECT_LE(kept.size(), TSendDlg::HistoryLineLimit);
        if (c.allKept) {
            EXPECT_EQ(kept.size(), added.size()) << "nothing dropped below the limits";
        }
        // The memo follows, when the dialog shows or opens, scrolled to its end.
        if (!c.shown) {
            // A hidden dialog's memo is not filled yet: at most its one empty block.
            EXPECT_TRUE(MemoLines(d).size() <= 1) << "a hidden memo waits";
            d.show();
        }
        QApplication::processEvents();
        EXPECT_EQ(MemoLines(d), kept);
        const QScrollBar *bar = d.ResivedMessages->verticalScrollBar();
        // The memo must be scrolled to its last line.
        EXPECT_EQ(bar->value(), bar->maximum());
        d.hide();
    }
    // A line longer than the whole limit is kept whole, alone.
    TSendDlg d;
    d.AddLine(big);
    // One character over the limit: it alone remains, pushing out even the 100 KB line.
    const QString huge(TSendDlg::HistoryCharLimit + 1, u'h');
    d.AddLine(huge);
    EXPECT_EQ(d.Lines(), QStringList{huge});
}

TEST(ChatHistory, EachMessageStaysOneLine)
{
    TSendDlg d;
    // Newline, carriage return, paragraph separator and line separator each become a space, the
    // trailing separator giving the trailing space; the empty message is still kept as an empty
    // line.
    d.AddLine(QStringLiteral("a\nb\rc") + QChar(QChar::ParagraphSeparator) + u'd' +
              QChar(QChar::LineSeparator));
    d.AddLine(QString());
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.Lines(), (QStringList{"a b c d ", ""}));
    EXPECT_EQ(MemoLines(d), d.Lines());
}

// The lines the player sent wait in the combo box's list, newest first, as many as it keeps; the last one
// stays in the edit field for another Send.
TEST(ChatHistory, TheListOfLinesSentKeepsTheNewest)
{
    TSendDlg d;
    // SentLinesKept + 20 lines are remembered, so the first 20 ("0" to "19") fall off and "20" is
    // the oldest kept.
    for (int i = 0; i < TSendDlg::SentLinesKept + 20; ++i)
        d.RememberSent(QString::number(i));
    ASSERT_EQ(d.SendedMessages->count(), TSendDlg::SentLinesKept);
    EXPECT_EQ(d.SendedMessages->itemText(0), QString::number(TSendDlg::SentLinesKept + 19));
    EXPECT_EQ(d.SendedMessages->itemText(TSendDlg::SentLinesKept - 1), "20");
    // The newest line, SentLinesKept + 19, stays in the edit field.
    EXPECT_EQ(d.SendedMessages->currentText(), QString::number(TSendDlg::SentLinesKept + 19));
}
} // namespace
