// The settings dialog through the real window: it opens on the live settings, Esc or Cancel leaves them
// alone, Ok applies them with the practice question and the restarts they imply, and the end of the program
// writes the game's settings.
#include "window/options_fixture.h"

#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

namespace
{
const QString PracticeQuestion = QStringLiteral("Looks like you would like to change Computer`s Level.\n"
                                                "The game becomes practice (no statistics recording)!\n"
                                                "Do you really want do this?");

QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}
} // namespace

TEST_F(OptionsTest, OpensOnTheLiveSettingsAndEscLeavesThemAlone)
{
    Start({{"options/level", "3"}, {"options/tfigs", "0"}, {"options/avmov", "hide"}});
    Settings([&](TSideDlg &d) {
        EXPECT_EQ(d.windowTitle(), "Settings");
        EXPECT_EQ(d.size(), QSize(357, 202));
        const QStringList tabs = {"Opponent", "Level", "View", "Advanced"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.PageControl1->tabText(i), tabs[i]);
        EXPECT_EQ(d.BitBtn1->text(), "Ok");
        EXPECT_EQ(d.BitBtn2->text(), "Cancel");
        EXPECT_EQ(d.GroupBox8->title(), "On right mouse click show");
        EXPECT_EQ(d.CheckBox3->text(), "Use SysTray");
        EXPECT_EQ(Items(d.ComboBox5),
                  QStringList({"0-baby", "1-kiddy", "2-pupil", "3-teenager", "4-student", "5-able pupil",
                               "6-skilled", "7-boss", "8-president", "9-Merlin"}));
        EXPECT_EQ(Items(d.ComboBox6), QStringList({"Hidden Power", "Dark Place"}));
        // The colour buttons carry the names of the figure style.
        EXPECT_EQ(d.RadioButton3->text(), "&Yellow");
        EXPECT_EQ(d.RadioButton4->text(), "&Green");
        EXPECT_EQ(d.RadioButton7->text(), "&8 x 8");
        EXPECT_EQ(d.ComboBox5->currentIndex(), 3);
        EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
        EXPECT_EQ(d.ComboBox6->currentIndex(), 1);
        EXPECT_TRUE(d.RadioButton1->isChecked() && d.RadioButton3->isChecked() &&
                    d.RadioButton7->isChecked());
        EXPECT_TRUE(d.CheckBox4->isChecked());
        EXPECT_FALSE(d.CheckBox5->isChecked());
        // Against another player the colour buttons are out of use.
        EXPECT_TRUE(d.RadioButton3->isEnabled());
        d.RadioButton2->click();
        EXPECT_FALSE(d.RadioButton3->isEnabled() || d.RadioButton4->isEnabled());
        d.ComboBox1->setCurrentIndex(1);
        d.ComboBox5->setCurrentIndex(9);
        d.CheckBox1->setChecked(false);
        d.RadioButton8->setChecked(true);
        return false; // Esc
    });
    EXPECT_EQ(settingsShown, 1);
    EXPECT_TRUE(VsComputer && SoundOn);
    EXPECT_EQ(FigureSet, 0);
    EXPECT_EQ(Level, 3);
    EXPECT_EQ(BoardSize, 8);
    // The controls show the unchanged settings again.
    EXPECT_TRUE(SideDlg->RadioButton1->isChecked() && SideDlg->RadioButton3->isEnabled());
    EXPECT_EQ(SideDlg->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(SideDlg->ComboBox5->currentIndex(), 3);
    EXPECT_TRUE(SideDlg->CheckBox1->isChecked() && SideDlg->RadioButton7->isChecked());

    // The Cancel button does the same.
    Settings([](TSideDlg &d) {
        d.ComboBox5->setCurrentIndex(9);
        d.BitBtn2->click();
        return false;
    });
    EXPECT_EQ(Level, 3);
    EXPECT_EQ(SideDlg->ComboBox5->currentIndex(), 3);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(OptionsTest, LevelAndEngineChangesInACountedGameAskFirst)
{
    struct Case {
        const char *name;
        int level, engine;
        bool tenByTen;
        QList<QMessageBox::StandardButton> replies;
        int level2, levelItem; // Level afterwards and the level item the dialog shows
        bool baby, advanced, practice, restarted;
    };
    const Case cases[] = {
        {"baby, yes", 0, 0, false, {QMessageBox::Yes}, 1, 0, true, false, true, false},
        {"level and engine, one yes", 5, 1, false, {QMessageBox::Yes}, 5, 5, false, true, true, false},
        {"level no, new size", 5, 0, true, {QMessageBox::No}, 3, 3, false, false, false, true},
        {"engine no", 3, 1, false, {QMessageBox::No}, 3, 3, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"options/level", "3"}});
        PlayOpening(4); // the human has moved: the game counts
        const TGameState before = Game();
        boxes.clear();
        replies = c.replies;
        Settings([&](TSideDlg &d) {
            d.ComboBox5->setCurrentIndex(c.level);
            d.ComboBox2->setCurrentIndex(c.engine);
            if (c.tenByTen) d.RadioButton8->setChecked(true);
            return true;
        });
        EXPECT_EQ(boxes, QStringList{PracticeQuestion}); // one question at most
        EXPECT_EQ(Level, c.level2);
        EXPECT_EQ(BabyLevel, c.baby);
        EXPECT_EQ(AdvancedEngine, c.advanced);
        EXPECT_EQ(Practice, c.practice);
        EXPECT_EQ(SideDlg->ComboBox5->currentIndex(), c.levelItem);
        EXPECT_EQ(SideDlg->ComboBox2->currentIndex(), c.advanced ? 1 : 0);
        EXPECT_EQ(Game() != before, c.restarted);
        EXPECT_EQ(BoardSize, c.tenByTen ? 10 : 8);
        form.reset();
        FreeSideDlg();
        ResetStore();
    }
}

TEST_F(OptionsTest, NoQuestionWhereTheGameDoesNotCount)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"before the human's first move", [] {}},
        {"after the computer's opening move only",
         [this] {
             Settings([](TSideDlg &d) {
                 d.RadioButton4->setChecked(true); // the computer takes colour 2 and opens
                 return true;
             });
             ASSERT_EQ(History->Count, 1);
         }},
        {"practice already",
         [this] {
             PlayOpening(2);
             Practice = true;
         }},
        {"game over",
         [this] {
             PlayOpening(2);
             GameOver = true;
         }},
        {"against a player",
         [this] {
             PlayOpening(2);
             VsComputer = false;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"options/level", "3"}});
        c.prepare();
        const bool practice = Practice;
        boxes.clear();
        Settings([](TSideDlg &d) {
            d.ComboBox5->setCurrentIndex(6);
            d.ComboBox2->setCurrentIndex(1);
            return true;
        });
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(Level, 6);
        EXPECT_TRUE(AdvancedEngine);
        EXPECT_EQ(Practice, practice);
        form.reset();
        FreeSideDlg();
        ResetStore();
    }
}

TEST_F(OptionsTest, OpponentColourAndSizeChangesRestartTheGame)
{
    Start();
    PlayOpening(4);
    Practice = true;
    // Another player: a fresh counted game.
    Settings([](TSideDlg &d) {
        d.RadioButton2->setChecked(true);
        return true;
    });
    EXPECT_FALSE(VsComputer || Practice);
    EXPECT_EQ(History->Count, 0);
    EXPECT_EQ(Discs(White) + Discs(Black), 4);
    EXPECT_EQ(Panel(2), "Move 0/0");

    // The computer again, now with colour 2: it opens at once.
    Settings([](TSideDlg &d) {
        d.RadioButton1->setChecked(true);
        d.RadioButton4->setChecked(true);
        return true;
    });
    EXPECT_TRUE(VsComputer);
    EXPECT_EQ(PlayerSide, White);
    EXPECT_EQ(History->Count, 1);
    EXPECT_EQ(SideToMove, Black);

    // 10 x 10: new squares, buffer and window, centred where the old one was.
    const QPoint centre = form->frameGeometry().center();
    Settings([](TSideDlg &d) {
        d.RadioButton8->setChecked(true);
        return true;
    });
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(SqSize, 49);
    EXPECT_EQ(form->SqHalf, 25);
    EXPECT_EQ(BackBufferWidth, 530);
    EXPECT_EQ(FigureImageWidth, 1225);
    EXPECT_EQ(HelpImageWidth, 1960);
    EXPECT_EQ(form->BoardArea->geometry(), QRect(0, 0, 530, 530));
    EXPECT_EQ(form->ClientHeight(), 550);
    EXPECT_LE((form->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(History->Count, 1); // restarted, and the computer opened again
    EXPECT_EQ(Discs(White) + Discs(Black), 5);
    EXPECT_EQ(form->View->SurfaceWidth(), 530);

    // Switches that need no restart.
    const TGameState before = Game();
    Settings([](TSideDlg &d) {
        d.CheckBox1->setChecked(false);
        d.CheckBox2->setChecked(false);
        d.CheckBox3->setChecked(false);
        d.CheckBox4->setChecked(false);
        d.CheckBox5->setChecked(false);
        d.CheckBox6->setChecked(true);
        d.ComboBox4->setCurrentIndex(0);
        return true;
    });
    EXPECT_EQ(Game(), before);
    EXPECT_FALSE(SoundOn || AnimationOn || UseTray || ShowPrevMove || ShowAvailMoves);
    EXPECT_TRUE(MusicOn);
    EXPECT_FALSE(form->Sound1->isChecked() || form->Animation1->isChecked());
    EXPECT_TRUE(form->Music1->isChecked());
    EXPECT_EQ(CursorSet, 0);
    EXPECT_FALSE(FireCursor);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(OptionsTest, TheCloseWritesTheGamesSettings)
{
    Start();
    Settings([](TSideDlg &d) {
        d.ComboBox5->setCurrentIndex(7);
        d.RadioButton2->setChecked(true);
        d.ComboBox3->setCurrentIndex(1);
        d.CheckBox6->setChecked(true);
        return true;
    });
    form->SelBrdr1->trigger();
    form->Sound1->trigger();
    // A later change that is not confirmed is not written.
    Settings([](TSideDlg &d) {
        d.ComboBox5->setCurrentIndex(2);
        return false;
    });
    // A setting changed without the dialog (as a loaded match does) is the game's, and written as such.
    Level = 4;
    // The close writes them, with its own values, in one write; the dialog writes nothing more when it goes.
    form->close();
    form.reset();
    SideDlg->ComboBox5->setCurrentIndex(1);
    FreeSideDlg();
    const std::pair<const char *, const char *> expected[] = {
        {"gamet", "human"}, {"level", "4"},   {"youpl", "white"}, {"sndef", "no"},   {"musef", "yes"},
        {"anief", "yes"},   {"usetr", "yes"}, {"tfigs", "1"},     {"tcurs", "1"},    {"thelp", "1"},
        {"tbrdr", "0"},     {"brdim", "8"},   {"prevm", "show"},  {"avmov", "show"}, {"engit", "norm"}};
    for (auto [name, value] : expected)
        EXPECT_EQ(StoredText("options", name), value) << name;
}
