// The settings dialog through the real window: it opens on the live settings, Esc or Cancel leaves them
// alone, Ok applies them with the practice question and the restarts they imply, and the end of the program
// writes the game's settings.
#include "window/options_fixture.h"

#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"

#include <QTemporaryDir>
#include <ostream>

// Names the fields of a settings value in a failed expectation.
static void PrintTo(const DialogSettings &v, std::ostream *os)
{
    *os << "{computer " << v.computerOpponent << ", level " << v.levelItem << ", colour 2 "
        << v.humanPlaysWhite << ", sound " << v.sound << ", music " << v.music << ", animation "
        << v.animation << ", tray " << v.useTray << ", styles " << v.figureItem << v.cursorItem << v.helpItem
        << v.borderItem << ", 8 x 8 " << v.board8x8 << ", marks " << v.showPrevMove << v.showAvailMoves
        << ", advanced " << v.advancedEngine << "}";
}

namespace
{
// The exact text of the Yes/No box the window asks before a level or engine change in a counted
// game; the tests compare the recorded boxes with it word for word, so the window's wording and
// this one must match.
const QString PracticeQuestion = QStringLiteral("Looks like you would like to change Computer`s Level.\n"
                                                "The game becomes practice (no statistics recording)!\n"
                                                "Do you really want do this?");

// Collects a combo box's item texts in list order, so a whole list can be checked in one
// expectation; a combo with no items gives an empty list.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Three values that differ from one another in every field, "0-baby" and the highest level among them.
DialogSettings Defaults()
{
    // Value-initialised, so every field keeps the member initialiser that DialogSettings itself
    // declares.
    return {};
}
// Sets all fifteen fields, in the type's declaration order as designated initialisers require;
// level item 9 is the last entry of the level list, "9-Merlin".
DialogSettings EveryFieldTurned()
{
    return {.computerOpponent = false,
            .levelItem = 9,
            .humanPlaysWhite = false,
            .sound = false,
            .music = true,
            .animation = false,
            .useTray = false,
            .figureItem = 0,
            .cursorItem = 0,
            .helpItem = 1,
            .borderItem = 0,
            .board8x8 = false,
            .showPrevMove = false,
            .showAvailMoves = false,
            .advancedEngine = true};
}
// Sets eight fields and leaves the other seven at their defaults; the Edit cases below show this
// value and build their expected results from it.
DialogSettings Mixed()
{
    return {.levelItem = 4,
            .humanPlaysWhite = false,
            .music = true,
            .figureItem = 0,
            .helpItem = 1,
            .board8x8 = false,
            .showAvailMoves = false,
            .advancedEngine = true};
}

// The fifteen values of the settings dialog as a store holds them.
QStringList DialogOptions(const Registry &reg)
{
    // Reads the fifteen keys under the "options" group in a fixed order as "name=value" strings,
    // so two stores compare as two lists and a failure names the key; an absent key reads as
    // "<missing>" and so never matches a stored value.
    QStringList values;
    for (const char *name : {"gamet", "level", "youpl", "sndef", "musef", "anief", "usetr", "tfigs", "tcurs",
                             "thelp", "tbrdr", "brdim", "prevm", "avmov", "engit"})
        values << QString::fromLatin1(name) + QLatin1Char('=') +
                      reg.ReadString(QStringLiteral("options"), QString::fromLatin1(name),
                                     QStringLiteral("<missing>"));
    return values;
}
} // namespace

// The store is seeded before the window starts, and the dialog callback returns false to leave by
// Esc, so every edit made inside must be dropped.
TEST_F(OptionsTest, OpensOnTheLiveSettingsAndEscLeavesThemAlone)
{
    // Level "3" puts the level list on its fourth item (index 3), figure style "0" checks the
    // first colour button, and "hide" leaves CheckBox5 unchecked.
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
        // Choosing another player disables both colour buttons; this and the edits after it are
        // dropped when the dialog is left by Esc.
        d.RadioButton2->click();
        EXPECT_FALSE(d.RadioButton3->isEnabled() || d.RadioButton4->isEnabled());
        d.ComboBox1->setCurrentIndex(1);
        d.ComboBox5->setCurrentIndex(9);
        d.CheckBox1->setChecked(false);
        d.RadioButton8->setChecked(true);
        return false; // Esc
    });
    // settingsShown counts how often the dialog was shown, so the one call above opened it exactly
    // once.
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
    // Neither Esc nor Cancel asks the practice question, although the level list was changed
    // before leaving.
    EXPECT_TRUE(boxes.isEmpty());
}

// Each case changes level and engine after the human's first move, answers the single question,
// and may also choose 10 x 10. Trace "level no, new size": level 5 with No leaves Level at 3 and
// the list on item 3, yet the size change still applies and restarts the game. Trace "baby, yes":
// item 0 gives Level 1 with BabyLevel set.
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
        // A human move makes the game count, which is the condition for the question.
        PlayOpening(4); // the human has moved: the game counts
        const TGameState before = Game();
        boxes.clear();
        // The queued reply answers the question; the case with both level and engine changed still
        // gets exactly one box.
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
        // Engine item 1 is the advanced engine, so the list shows it only when the change was
        // accepted.
        EXPECT_EQ(SideDlg->ComboBox2->currentIndex(), c.advanced ? 1 : 0);
        EXPECT_EQ(Game() != before, c.restarted);
        EXPECT_EQ(BoardSize, c.tenByTen ? 10 : 8);
        // Each case ends by dropping the window, the dialog and the store, so the next Start
        // builds everything anew from the seeded level.
        form.reset();
        FreeSideDlg();
        ResetStore();
    }
}

// Each prepare step leaves the game in a state that does not count, so a level and engine change
// must go through without a box and without changing Practice.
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
        // Practice is read after prepare, so the check below holds both where it was set and where
        // it was not.
        const bool practice = Practice;
        boxes.clear();
        Settings([](TSideDlg &d) {
            d.ComboBox5->setCurrentIndex(6);
            d.ComboBox2->setCurrentIndex(1);
            return true;
        });
        EXPECT_TRUE(boxes.isEmpty());
        // Level item 6 gives Level 6; for items above 0 the level equals the item index, unlike
        // item 0 which gives Level 1 with BabyLevel.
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
    // Practice is set first so the restart below can be seen clearing it: a new game counts again.
    Practice = true;
    // Another player: a fresh counted game.
    Settings([](TSideDlg &d) {
        d.RadioButton2->setChecked(true);
        return true;
    });
    EXPECT_FALSE(VsComputer || Practice);
    EXPECT_EQ(History->Count, 0);
    // A fresh game has only the four starting discs and an empty history, shown as "Move 0/0".
    EXPECT_EQ(Discs(White) + Discs(Black), 4);
    EXPECT_EQ(Panel(2), "Move 0/0");

    // The computer again, now with colour 2: it opens at once.
    Settings([](TSideDlg &d) {
        d.RadioButton1->setChecked(true);
        // The human takes colour 2 (white) against the computer, so the computer moves first at
        // once: one history entry and black to move.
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
    // With 10 x 10 the square size is 49, against 61 for 8 x 8; the two image widths are multiples
    // of it, 1225 = 25 × 49 and 1960 = 40 × 49.
    EXPECT_EQ(SqSize, 49);
    EXPECT_EQ(In().SqHalf, 25);
    EXPECT_EQ(BackBufferWidth, 530);
    EXPECT_EQ(FigureImageWidth, 1225);
    EXPECT_EQ(HelpImageWidth, 1960);
    EXPECT_EQ(In().BoardArea->geometry(), QRect(0, 0, 530, 530));
    EXPECT_EQ(form->ClientHeight(), 550);
    EXPECT_LE((form->frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(History->Count, 1); // restarted, and the computer opened again
    // The restart with the computer opening again gives five discs: its move adds one disc, and
    // flips change colours, not the count.
    EXPECT_EQ(Discs(White) + Discs(Black), 5);
    EXPECT_EQ(In().View->SurfaceWidth(), 530);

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
    EXPECT_FALSE(In().Sound1->isChecked() || In().Animation1->isChecked());
    EXPECT_TRUE(In().Music1->isChecked());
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
    // These two menu commands change border and sound outside the dialog; the expected store shows
    // "tbrdr" 0 and "sndef" no, so the close writes the game's current values.
    In().SelBrdr1->trigger();
    In().Sound1->trigger();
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
    // The dialog still exists after the window is gone; changing its level list and then freeing
    // it must write nothing, so "level" stays "4".
    SideDlg->ComboBox5->setCurrentIndex(1);
    FreeSideDlg();
    const std::pair<const char *, const char *> expected[] = {
        {"gamet", "human"}, {"level", "4"},   {"youpl", "white"}, {"sndef", "no"},   {"musef", "yes"},
        {"anief", "yes"},   {"usetr", "yes"}, {"tfigs", "1"},     {"tcurs", "1"},    {"thelp", "1"},
        {"tbrdr", "0"},     {"brdim", "8"},   {"prevm", "show"},  {"avmov", "show"}, {"engit", "norm"}};
    // "level" is "4" from the direct assignment, not 7 from the confirmed dialog nor 2 from the
    // one left by Esc.
    for (auto [name, value] : expected)
        EXPECT_EQ(StoredText("options", name), value) << name;
}

TEST_F(OptionsTest, TheDialogShowsAValueAndHandsBackTheOneConfirmed)
{
    const DialogSettings values[] = {Defaults(), EveryFieldTurned(), Mixed()};
    for (const DialogSettings &first : values) {
        // The constructor already shows its argument, and AssingItems moves between the three
        // values in every order, including to the same one again.
        TSideDlg dlg(first);
        EXPECT_EQ(dlg.Values(), first) << "made showing it";
        for (const DialogSettings &next : values) {
            dlg.AssingItems(next);
            EXPECT_EQ(dlg.Values(), next);
        }
    }

    // Shown modally: Ok hands back what the controls hold, with the player's changes; any other way out
    // hands back nothing. The dialog changes no setting of the game itself.
    struct Case {
        const char *name;
        std::function<void(TSideDlg &)> edit;
        int key; // Enter or Esc on the level list; 0: the edit itself closes the dialog
        std::optional<DialogSettings> result;
    };
    // Built from Mixed by the same fields the change step edits: list item 7, another player,
    // CheckBox6 off for music, border item 0, and the 8 x 8 button.
    DialogSettings changed = Mixed();
    changed.levelItem = 7;
    changed.computerOpponent = false;
    changed.music = false;
    changed.borderItem = 0;
    changed.board8x8 = true;
    const auto change = [](TSideDlg &d) {
        d.ComboBox5->setCurrentIndex(7);
        d.RadioButton2->click();
        d.CheckBox6->setChecked(false);
        d.ComboBox6->setCurrentIndex(0);
        d.RadioButton7->setChecked(true);
    };
    const Case cases[] = {
        {"Ok as shown", [](TSideDlg &) {}, Qt::Key_Return, Mixed()},
        {"Ok after changes", change, Qt::Key_Return, changed},
        {"Esc after changes", change, Qt::Key_Escape, std::nullopt},
        {"Cancel after changes",
         [&change](TSideDlg &d) {
             change(d);
             d.BitBtn2->click();
         },
         0, std::nullopt},
        {"the close box", [](TSideDlg &d) { d.close(); }, 0, std::nullopt},
    };
    // Taken once so each case can show that Edit, whatever way it is left, changes none of the
    // game's own settings.
    const DialogSettings game = DialogSettingsFromGameState();
    // The fixture's answerer is saved and put back after each case, since the custom one refers to
    // a dialog that lives only for that case.
    const auto hands = answerer.custom;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSideDlg dlg(Defaults());
        bool shown = false;
        // Only the dialog under test is handled here; any other window gets false back.
        answerer.custom = [&](QWidget *w) {
            if (w != &dlg) return false;
            shown = true;
            EXPECT_EQ(dlg.Values(), Mixed()) << "it shows the value it was given";
            c.edit(dlg);
            if (c.key) {
                QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
                // The key goes to the level list, as it would from a keyboard user whose focus is
                // there, so Enter and Esc are tested as they reach the dialog from a child
                // control.
                QApplication::sendEvent(dlg.ComboBox5, &key);
            }
            return true;
        };
        // The dialog was built showing Defaults; Edit must show Mixed instead, which the answerer
        // checks before editing.
        const std::optional<DialogSettings> result = dlg.Edit(Mixed());
        answerer.custom = hands;
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(DialogSettingsFromGameState(), game);
    }
}

TEST_F(OptionsTest, TheNetworkLockTakesTheControlsOfWhatANetworkGameDecides)
{
    for (const bool computer : {true, false}) {
        SCOPED_TRACE(computer ? "against the computer" : "against a player");
        DialogSettings value = Mixed();
        value.computerOpponent = computer;
        TSideDlg dlg(value);
        // These group boxes hold what a network game decides.
        const QList<QWidget *> decided = {dlg.GroupBox1, dlg.GroupBox2, dlg.GroupBox3, dlg.GroupBox4,
                                          dlg.GroupBox9};
        // The dialog's own controls: group boxes, buttons, lists.
        QList<QWidget *> controls;
        for (QWidget *w : dlg.findChildren<QWidget *>())
            if (qobject_cast<QGroupBox *>(w) || qobject_cast<QComboBox *>(w) ||
                qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) ||
                qobject_cast<QPushButton *>(w))
                controls << w;
        // The count pins the set of controls, so a control added to the dialog fails here until it
        // is classified below.
        ASSERT_EQ(controls.size(), 11 + 6 + 6 + 6 + 2);
        // A control is locked when it is one of the decided group boxes or lies inside one, except
        // GroupBox4 itself: for w == GroupBox4 the test returns false, so that box stays enabled
        // while its children are locked.
        const auto lockedByTheGame = [&](QWidget *w) {
            for (QWidget *group : decided)
                if (group == w || group->isAncestorOf(w)) return group != dlg.GroupBox4 || w != group;
            return false;
        };
        dlg.LockNetworkControls(true);
        for (QWidget *w : controls)
            EXPECT_EQ(w->isEnabled(), !lockedByTheGame(w))
                << w->metaObject()->className() << " #" << controls.indexOf(w);
        EXPECT_EQ(dlg.Values(), value) << "a lock changes no choice";
        dlg.LockNetworkControls(false);
        for (QWidget *w : controls) {
            // After unlocking, every control is enabled except the two colour buttons, which
            // follow the opponent: enabled only against the computer.
            const bool colour = w == dlg.RadioButton3 || w == dlg.RadioButton4;
            EXPECT_EQ(w->isEnabled(), !colour || computer);
        }
        EXPECT_EQ(dlg.Values(), value);
    }
}

// Each case changes one field, or all of them, in the game's own settings value and applies it
// directly; only opponent, colour and board size restart the game.
TEST_F(OptionsTest, TheApplyStepTakesOverWhatTheValueChangesAndNothingElse)
{
    struct Case {
        const char *name;
        std::function<void(DialogSettings &)> change;
        bool restart;
    };
    const Case cases[] = {
        {"nothing", [](DialogSettings &) {}, false},
        {"level", [](DialogSettings &v) { v.levelItem = 6; }, false},
        {"0-baby", [](DialogSettings &v) { v.levelItem = 0; }, false},
        {"engine", [](DialogSettings &v) { v.advancedEngine = true; }, false},
        {"sound", [](DialogSettings &v) { v.sound = false; }, false},
        {"music", [](DialogSettings &v) { v.music = true; }, false},
        {"animation", [](DialogSettings &v) { v.animation = false; }, false},
        {"tray", [](DialogSettings &v) { v.useTray = false; }, false},
        {"previous move", [](DialogSettings &v) { v.showPrevMove = false; }, false},
        {"available moves", [](DialogSettings &v) { v.showAvailMoves = false; }, false},
        {"figures", [](DialogSettings &v) { v.figureItem = 0; }, false},
        {"cursor", [](DialogSettings &v) { v.cursorItem = 0; }, false},
        {"help", [](DialogSettings &v) { v.helpItem = 1; }, false},
        {"border", [](DialogSettings &v) { v.borderItem = 0; }, false},
        {"opponent", [](DialogSettings &v) { v.computerOpponent = false; }, true},
        {"colour", [](DialogSettings &v) { v.humanPlaysWhite = false; }, true},
        {"board size", [](DialogSettings &v) { v.board8x8 = false; }, true},
        {"everything", [](DialogSettings &v) { v = EveryFieldTurned(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"options/level", "3"}});
        PlayOpening(4);
        // The human has moved, so without practice a level or engine change would ask first; with
        // it set, a restart shows itself by clearing Practice.
        Practice = true; // a change of level or engine needs no question
        const TGameState before = Game();
        // These settings and the two fields read below are outside the dialog's value, so applying
        // it must leave them as they were.
        const bool call8 = Call8x8, callWhite = CallWhite, moveList = MoveListOn;
        const SettingsFields fields = In().Settings;
        DialogSettings chosen = DialogSettingsFromGameState();
        c.change(chosen);
        form->ApplySettings(chosen);
        EXPECT_EQ(DialogSettingsFromGameState(), chosen);
        EXPECT_EQ(In().Sound1->isChecked(), chosen.sound);
        EXPECT_EQ(In().Animation1->isChecked(), chosen.animation);
        EXPECT_EQ(In().Music1->isChecked(), chosen.music);
        EXPECT_EQ(Game() != before, c.restart);
        EXPECT_EQ(Practice, !c.restart) << "a restart begins a counted game";
        // Figure item 0 gives 14 animation frames, any other item 24.
        EXPECT_EQ(In().View->animfrms(), chosen.figureItem == 0 ? 14 : 24);
        EXPECT_EQ(FireCursor, chosen.cursorItem == 1);
        EXPECT_EQ(SqSize, chosen.board8x8 ? 61 : 49);
        // The settings that are not the dialog's stay as they were.
        EXPECT_TRUE(Call8x8 == call8 && CallWhite == callWhite && MoveListOn == moveList);
        EXPECT_EQ(In().Settings.SoundVolume, fields.SoundVolume);
        EXPECT_EQ(In().Settings.MusicFolder, fields.MusicFolder);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        form.reset();
        FreeSideDlg();
        ResetStore();
    }
}

// The end of the program writes the game's settings: also without a settings dialog, and, with one open at
// the close, not what the player changed in it without confirming before the window closed.
TEST_F(OptionsTest, TheCloseWritesTheGamesSettingsWhateverTheDialogShows)
{
    // Ways a settings dialog can exist when the window closes: none at all, made but never shown,
    // or open and then left by Esc or Ok after the close.
    enum class TDialog { None, NeverShown, OpenThenEsc, OpenThenOk };
    struct Case {
        const char *name;
        TDialog dialog;
    };
    const Case cases[] = {
        {"no settings dialog", TDialog::None},
        {"a dialog never shown", TDialog::NeverShown},
        {"a dialog open at the close, then Esc", TDialog::OpenThenEsc},
        {"a dialog open at the close, then Ok", TDialog::OpenThenOk},
    };
    const QTemporaryDir folder;
    const auto hands = answerer.custom;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // The game's settings, changed without the dialog: none of them is what the dialog was made with.
        Level = 5;
        BabyLevel = false;
        SoundOn = false;
        AdvancedEngine = true;
        ShowAvailMoves = false;
        UseTray = false;
        // Without a dialog the close has only the game's settings to write.
        if (c.dialog == TDialog::None) FreeSideDlg();
        const DialogSettings game = DialogSettingsFromGameState();
        if (c.dialog == TDialog::OpenThenEsc || c.dialog == TDialog::OpenThenOk) {
            // While the dialog is modal the answerer edits it, closes the window, and only then
            // leaves by Ok or Cancel; even Ok must apply nothing once the window has closed.
            answerer.custom = [&](QWidget *w) {
                if (w != SideDlg) return hands(w);
                SideDlg->ComboBox5->setCurrentIndex(9);
                SideDlg->CheckBox1->setChecked(true);
                SideDlg->RadioButton8->setChecked(true);
                SideDlg->RadioButton2->click();
                form->close();
                (c.dialog == TDialog::OpenThenOk ? SideDlg->BitBtn1 : SideDlg->BitBtn2)->click();
                return true;
            };
            // The Options command shows the dialog modally and returns after the answerer has
            // clicked a button.
            In().OptionsItem->trigger();
            answerer.custom = hands;
        } else {
            form->close();
        }
        EXPECT_EQ(DialogSettingsFromGameState(), game) << "nothing was applied after the close";
        form.reset();
        FreeSideDlg();
        // The expected store is written from the game's value by the same writer, and compared key
        // by key with the store the close wrote.
        Registry expected(folder.filePath(QStringLiteral("expected.conf")));
        WriteDialogSettings(expected, game);
        EXPECT_EQ(DialogOptions(Registry()), DialogOptions(expected));
        ResetStore();
    }
}
