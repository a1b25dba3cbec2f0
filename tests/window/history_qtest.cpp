// Browsing the match history through the real window: undo and redo with their auto-repeating buttons,
// continuing from the shown or the last position with the practice question, the choice a board click
// offers while browsing, and the move list's clicks, drags, cursors and hiding.
#include "window_fixture.h"

#include "window/dialogs/ChoiceForm.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace
{
// The answers a test gives, in order, to the boxes that ask something; every box is also recorded in seen.
struct TScript {
    QStringList seen;
    QList<QMessageBox::StandardButton> replies; // for the Yes/No questions
    QList<int> choices;                         // for the choice box: a TChoice result or a key

    bool Answer(QWidget *w)
    {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << box->text();
            if (box->standardButtons() & QMessageBox::Yes) {
                const QMessageBox::StandardButton reply =
                    replies.isEmpty() ? QMessageBox::No : replies.takeFirst();
                box->button(reply)->click();
            } else {
                box->button(QMessageBox::Ok)->click();
            }
            return true;
        }
        if (auto *choice = qobject_cast<TChoice *>(w)) {
            seen << QStringLiteral("choice: ") + choice->windowTitle() + QStringLiteral(" / ") +
                        choice->GroupBox1->title();
            const int how = choices.isEmpty() ? Qt::Key_Escape : choices.takeFirst();
            if (how == TChoice::FromThisPosition) choice->BitBtn2->click();
            if (how == TChoice::FromLastPosition) choice->BitBtn3->click();
            if (how == Qt::Key_Escape || how == Qt::Key_Return) {
                QKeyEvent key(QEvent::KeyPress, how, Qt::NoModifier);
                QApplication::sendEvent(choice->focusWidget() ? choice->focusWidget() : choice, &key);
            }
            return true;
        }
        return false;
    }
};

const QString kUndoQuestion = "Looks like you would like to Undo some moves.\n"
                              "The game becomes practice (no statistics recording)!\n"
                              "Do you really want Undo?";
} // namespace

class HistoryTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        answerer.custom = [this](QWidget *w) { return script.Answer(w); };
    }

    void Press(QWidget *w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {5, 5},
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, mods);
        QApplication::sendEvent(w, &press);
    }
    void Release(QWidget *w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {5, 5})
    {
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    void MoveOverList(int y, Qt::MouseButtons buttons = Qt::NoButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *v = In().MovesListBox->viewport();
        const QPoint at(10, y);
        QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(v, &move);
    }
    void ClickRow(int row) // row counted from the first visible one
    {
        QWidget *v = In().MovesListBox->viewport();
        const QPoint at(10, row * TMovesListBox::RowHeight + 8);
        Press(v, Qt::LeftButton, at);
        Release(v, Qt::LeftButton, at);
    }
    // A game of a few moves played straight into the history, the undo buttons switched on as after a move.
    void PlayedGame(int plies)
    {
        PlayOpening(plies);
        form->UpdateUndoButtons();
        form->ShowMoveNumber();
    }
    Qt::CursorShape ListCursor() const { return In().MovesListBox->viewport()->cursor().shape(); }

    TScript script;
};

TEST_F(HistoryTest, UndoAndRedoStepThroughAGameWithAPass)
{
    Start({{"options/anief", "no"}});
    SetPosition({".BWB"});
    ClickSquare(0, 0); // the computer (colour 3) must pass
    ClickSquare(4, 0); // and the human ends the game
    ASSERT_TRUE(GameOver);
    ASSERT_EQ(History->Count, 2);
    const tBoard end = Boards[0];
    const QStringList boxes = answerer.seen;
    ASSERT_TRUE(In().ListMenuUndoMove->isEnabled() && In().SpeedButtonUndo->isEnabled());
    QList<unsigned> sounds;
    QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });

    struct Step {
        QAction *command;
        int position;
        const char *turn, *score;
        bool browsing;
    };
    const Step steps[] = {
        {In().ListMenuUndoMove, 1, "Bright is moving", "Bright 3 : Dark 1", true},
        {In().ListMenuUndoMove, 0, "Bright is moving", "Bright 1 : Dark 2", true},
        {In().ListMenuUndoMove, 0, "Bright is moving", "Bright 1 : Dark 2", true}, // at the start: nothing
        // Colour 3 would move after the first move but has none: the shown side is colour 2.
        {In().ListMenuRedoMove, 1, "Bright is moving", "Bright 3 : Dark 1", true},
        {In().ListMenuRedoMove, 2, "Game over", "Bright 5 : Dark 0", false},
        {In().ListMenuRedoMove, 2, "Game over", "Bright 5 : Dark 0", false}, // at the end: nothing
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.position);
        s.command->trigger();
        EXPECT_EQ(History->Position, s.position);
        EXPECT_EQ(In().MovesListBox->Selection(), s.position);
        EXPECT_EQ(Panel(0), s.turn);
        EXPECT_EQ(Panel(1), s.score);
        EXPECT_EQ(Panel(2), QStringLiteral("Move %1/2").arg(s.position));
        EXPECT_EQ(In().UndoRedoF, s.browsing);
        EXPECT_EQ(In().SpeedButtonFromThis->isEnabled(), s.browsing);
        EXPECT_EQ(In().SpeedButtonFromEnd->isEnabled(), s.browsing);
        EXPECT_EQ(GameOver, !s.browsing);
        EXPECT_TRUE(In().HelpMoveNoMoves1st);
        if (s.browsing) {
            EXPECT_EQ(SideToMove, White);
        }
    }
    EXPECT_EQ(Boards[0], end);
    EXPECT_EQ(History->Count, 2);
    // Browsing shows no dialog, plays no sound and counts the game only once.
    EXPECT_EQ(answerer.seen, boxes);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(StatTable.Get(0, 0, StatGames), 1u);
    // The ended game accepts no more moves.
    ClickSquare(5, 0);
    EXPECT_EQ(Boards[0], end);
}

TEST_F(HistoryTest, TheUndoButtonStepsOnceOnAShortPressAndRepeatsWhileHeld)
{
    Start({{"options/anief", "no"}});
    PlayedGame(20);
    const int count = History->Count;
    QToolButton *undo = In().SpeedButtonUndo;

    Press(undo);
    EXPECT_EQ(History->Position, count); // nothing on the press itself
    Release(undo);
    EXPECT_EQ(History->Position, count - 1);
    EXPECT_TRUE(In().UndoRedoF);

    Press(undo);
    EXPECT_TRUE(WaitUntil([&] { return History->Position <= count - 5; }));
    EXPECT_TRUE(In().RepeatTimer->isActive());
    const int held = History->Position;
    Release(undo);
    EXPECT_EQ(History->Position, held); // no step on release after a repeat
    EXPECT_FALSE(In().DelayTimer->isActive() || In().RepeatTimer->isActive());
    EXPECT_EQ(In().RepeatButtonType, 0);

    // Redo held to the end leaves browsing; the repeat goes on harmlessly until the release.
    Press(In().SpeedButtonRedo);
    EXPECT_TRUE(WaitUntil([&] { return History->Position == count; }));
    EXPECT_FALSE(In().UndoRedoF);
    Release(In().SpeedButtonRedo);
    EXPECT_EQ(History->Position, count);

    // A held button switched off meanwhile ends its repeat by itself.
    Press(undo);
    form->DisableUndoButtons();
    EXPECT_TRUE(
        WaitUntil([&] { return !In().RepeatTimer->isActive() && !In().DelayTimer->isActive(); }, 2000));
    EXPECT_EQ(History->Position, count);
}

// Undo pressed, a move played, and the button let go while the computer answers, when it is switched off:
// switched on again after the answer, it does not go on stepping as if it were still held.
TEST_F(HistoryTest, AButtonLetGoWhileSwitchedOffDoesNotRepeatOnceOnAgain)
{
    Start({{"options/anief", "no"}});
    PlayedGame(20);
    QToolButton *undo = In().SpeedButtonUndo;
    Press(undo);
    bool letGo = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Engine, letGo, [&] {
        ASSERT_FALSE(undo->isEnabled());
        Release(undo);
    });
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    In().OnWaitPass = nullptr;
    ASSERT_TRUE(letGo);
    ASSERT_TRUE(undo->isEnabled());
    const int count = History->Count;
    WaitUntil([] { return false; }, 800); // past the button's delay
    EXPECT_EQ(History->Position, count);
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_FALSE(In().DelayTimer->isActive() || In().RepeatTimer->isActive());
}

// A box that opens while Undo or Redo is held (a peer's call, the tip of the day, a command's window) takes
// the mouse: the release never reaches the button, so the repeat must end when the box comes.
TEST_F(HistoryTest, AHeldButtonStopsRepeatingWhenABoxOpens)
{
    Start({{"options/anief", "no"}});
    PlayedGame(20);
    const int count = History->Count;
    QElapsedTimer open;
    int atBox = -1, whileOpen = -1;
    answerer.custom = [&](QWidget *w) {
        if (!qobject_cast<TStatisticsForm *>(w)) return script.Answer(w);
        if (atBox < 0) {
            atBox = History->Position;
            open.start();
        }
        if (open.elapsed() < 700) return true;
        whileOpen = History->Position;
        static_cast<QDialog *>(w)->accept();
        return true;
    };
    Press(In().SpeedButtonUndo);
    ASSERT_TRUE(WaitUntil([&] { return History->Position <= count - 2; }));
    In().Statistics1->trigger();
    ASSERT_GE(atBox, 0);
    EXPECT_EQ(whileOpen, atBox) << "the repeat went on while the box was open";
    const int after = History->Position;
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(History->Position, after) << "the repeat went on after the box";
    EXPECT_FALSE(In().DelayTimer->isActive() || In().RepeatTimer->isActive());
    EXPECT_EQ(In().RepeatButtonType, 0);
}

TEST_F(HistoryTest, ContinuingFromAnEarlierPositionAsksOnceAndThenPlaysOn)
{
    Start({{"options/anief", "no"}});
    for (int i = 0; i < 2; ++i) {
        const std::int32_t sq = FirstLegalSquare();
        ClickSquare(ColumnOf(8, sq), RowOf(8, sq));
    }
    ASSERT_EQ(History->Count, 4);
    const tBoard last = Boards[0];

    // No: the game goes on from its last position, still counted.
    form->ListMenuUndoMoveClick();
    form->ListMenuUndoMoveClick();
    script.choices = {TChoice::FromThisPosition};
    script.replies = {QMessageBox::No};
    ClickSquare(0, 0);
    EXPECT_EQ(script.seen, QStringList({"choice: Choice / Action", kUndoQuestion,
                                        "Ok. The game now continues from last position."}));
    EXPECT_FALSE(Practice);
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_EQ(History->Position, 4);
    EXPECT_EQ(History->Count, 4);
    EXPECT_EQ(Boards[0], last);
    EXPECT_EQ(Panel(2), "Move 4/4");

    // Yes from a position with the computer to move: practice, the history is cut and the computer
    // answers at once.
    script.seen.clear();
    form->ListMenuUndoMoveClick();
    ASSERT_EQ(SideToMove, Black);
    script.replies = {QMessageBox::Yes};
    In().SpeedButtonFromThis->click();
    EXPECT_EQ(script.seen, QStringList({kUndoQuestion}));
    EXPECT_TRUE(Practice);
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_FALSE(In().SpeedButtonFromThis->isEnabled() || In().SpeedButtonFromEnd->isEnabled());
    EXPECT_EQ(History->Count, 4); // three kept, the computer's new answer
    EXPECT_EQ(SideToMove, White);
    EXPECT_TRUE(In().SpeedButtonUndo->isEnabled() && In().ListMenuRedoMove->isEnabled());

    // Practice already: continuing from the very start asks nothing and leaves an empty history.
    script.seen.clear();
    Press(In().MovesListBox->viewport(), Qt::LeftButton, {10, 8});
    ASSERT_EQ(History->Position, 0);
    form->SpeedButtonFromThisClick();
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_EQ(History->Count, 0);
    EXPECT_EQ(In().MovesListBox->count(), 1);
    EXPECT_EQ(Panel(2), "Move 0/0");
}

TEST_F(HistoryTest, TheChoiceBoxKeepsBrowsingOrReturnsToTheLastPosition)
{
    Start({{"options/gamet", "human"}, {"options/anief", "no"}});
    PlayedGame(6);
    const int count = History->Count;
    form->ListMenuUndoMoveClick();
    form->ListMenuUndoMoveClick();
    // Esc, Enter (the default button) and closing all keep browsing; nothing is asked in a game between
    // two players.
    script.choices = {Qt::Key_Escape, Qt::Key_Return};
    ClickSquare(0, 0);
    ClickSquare(0, 0);
    EXPECT_EQ(script.seen.size(), 2);
    EXPECT_TRUE(In().UndoRedoF);
    EXPECT_EQ(History->Position, count - 2);
    script.choices = {TChoice::FromLastPosition};
    ClickSquare(0, 0);
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_EQ(History->Position, count);
    // Between two players continuing from here asks nothing.
    form->ListMenuUndoMoveClick();
    script.seen.clear();
    script.choices = {TChoice::FromThisPosition};
    ClickSquare(0, 0);
    EXPECT_EQ(script.seen.size(), 1);
    EXPECT_EQ(History->Count, count - 1);
    EXPECT_FALSE(Practice);
}

TEST_F(HistoryTest, TheMoveListJumpsOnClicksAndDragsAndShowsWhereItCan)
{
    Start({{"options/gamet", "human"}, {"options/anief", "no"}});
    // A fresh game: the end row alone, highlighted; clicks do nothing and the cursor says so.
    MoveOverList(5);
    EXPECT_EQ(ListCursor(), Qt::ForbiddenCursor);
    ClickRow(0);
    EXPECT_FALSE(In().UndoRedoF);
    MoveOverList(3 * TMovesListBox::RowHeight);
    EXPECT_EQ(ListCursor(), Qt::ArrowCursor); // below the last row

    PlayedGame(8);
    const int count = History->Count;
    ASSERT_LT((count + 1) * TMovesListBox::RowHeight, In().MovesListBox->viewport()->height());
    MoveOverList(5);
    EXPECT_EQ(ListCursor(), Qt::PointingHandCursor);
    ClickRow(0);
    EXPECT_EQ(History->Position, 0);
    EXPECT_EQ(In().MovesListBox->Selection(), 0);
    EXPECT_EQ(Panel(2), QStringLiteral("Move 0/%1").arg(count));
    EXPECT_TRUE(In().UndoRedoF);
    EXPECT_EQ(Boards[0], History->Moves[0].board);
    ClickRow(3);
    EXPECT_EQ(History->Position, 3);
    EXPECT_EQ(Boards[0], History->Moves[3].board);
    EXPECT_EQ(SideToMove, History->Moves[3].who);
    // The end row returns to the last position and ends browsing.
    ClickRow(count);
    EXPECT_EQ(History->Position, count);
    EXPECT_EQ(In().MovesListBox->Selection(), count);
    EXPECT_FALSE(In().UndoRedoF);

    // Dragging with the left button scrubs row by row; with Ctrl held it does nothing.
    QList<int> seen;
    Press(In().MovesListBox->viewport(), Qt::LeftButton, {10, 2});
    for (int y = 2; y < count * TMovesListBox::RowHeight; y += 4) {
        MoveOverList(y, Qt::LeftButton);
        if (seen.isEmpty() || seen.back() != History->Position) seen << History->Position;
    }
    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected << i;
    EXPECT_EQ(seen, expected);
    MoveOverList(1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(History->Position, count - 1);
    MoveOverList(-30, Qt::LeftButton); // held above the list: no row
    EXPECT_EQ(History->Position, count - 1);
    // The list never holds the focus: the keys still drive the board.
    EXPECT_FALSE(In().MovesListBox->hasFocus());
    EXPECT_EQ(In().MovesListBox->focusPolicy(), Qt::NoFocus);
}

TEST_F(HistoryTest, ALongListScrollsAtItsEdgesWhenClicked)
{
    Start({{"options/gamet", "human"}, {"options/anief", "no"}});
    PlayedGame(50);
    TMovesListBox *list = In().MovesListBox;
    const int visible = list->viewport()->height() / TMovesListBox::RowHeight;
    ASSERT_GT(History->Count + 1, visible);
    const int top = list->TopIndex();
    ASSERT_GT(top, 0); // scrolled to the bottom by the moves
    ClickRow(0);
    EXPECT_EQ(History->Position, top);
    EXPECT_EQ(list->TopIndex(), top - 1);
    ClickRow(visible - 1);
    EXPECT_EQ(History->Position, top - 1 + visible - 1);
    EXPECT_EQ(list->TopIndex(), top);
    // Stepping back keeps the highlighted row in sight, up to the first one.
    while (History->Position > 0) {
        form->ListMenuUndoMoveClick();
        ASSERT_GE(History->Position, list->TopIndex());
        ASSERT_LT(History->Position, list->TopIndex() + visible);
    }
    EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(HistoryTest, TheMoveListNamesThePlayersAsTheFiguresDoWhileBrowsing)
{
    Start({{"options/gamet", "human"}, {"options/anief", "no"}});
    PlayedGame(4);
    form->ListMenuUndoMoveClick();
    ASSERT_EQ(Panel(2), "Move 3/4");
    // Other figures name the colours anew: every row follows, not only the moves still to come, and the
    // browsed position stays as it was.
    const struct {
        QAction *figures;
        const char *white, *black;
    } styles[] = {{In().SelFig1, "Yellow", "Green"}, {In().SelFig2, "Bright", "Dark"}};
    for (const auto &s : styles) {
        SCOPED_TRACE(s.white);
        s.figures->trigger();
        ASSERT_EQ(In().MovesListBox->count(), 5);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(In().MovesListBox->RowText(i), QString::fromStdString(MoveLineText(
                                                         i, History->Moves[static_cast<std::size_t>(i)], 8)));
        EXPECT_TRUE(In().MovesListBox->RowText(0).startsWith(QStringLiteral(" 1.") + s.white));
        EXPECT_TRUE(In().MovesListBox->RowText(1).startsWith(QStringLiteral(" 2.") + s.black));
        EXPECT_EQ(In().MovesListBox->RowText(4), EndRowText);
        EXPECT_EQ(In().MovesListBox->Selection(), 3);
        EXPECT_EQ(History->Position, 3);
        EXPECT_TRUE(In().UndoRedoF);
        EXPECT_EQ(Panel(2), "Move 3/4");
    }
}

TEST_F(HistoryTest, HidingTheMoveListNarrowsTheWindowAroundItsCentre)
{
    Start();
    const int list = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 172;
    const int width = form->ClientWidth();
    form->move(100, 80);
    const QRect before = form->frameGeometry();
    In().ShowMoves1->trigger();
    EXPECT_FALSE(In().MovesVisible);
    EXPECT_FALSE(In().ShowMoves1->isChecked());
    EXPECT_FALSE(In().MovesListPanel->isVisible());
    EXPECT_EQ(In().MovesListWidth, 0);
    EXPECT_EQ(form->ClientWidth(), width - list);
    EXPECT_EQ(In().ReversiStatusBar->PanelWidth(0), (width - list) * 4 / 10);
    EXPECT_EQ(In().ReversiStatusBar->PanelWidth(2), (width - list) / 5);
    EXPECT_EQ(form->frameGeometry().left(), before.left() + list / 2);
    In().ShowMoves1->trigger();
    EXPECT_TRUE(In().MovesVisible && In().ShowMoves1->isChecked() && In().MovesListPanel->isVisible());
    EXPECT_EQ(form->ClientWidth(), width);
    EXPECT_EQ(form->frameGeometry().left(), before.left());
    EXPECT_EQ(In().MovesListBox->geometry(), QRect(0, 0, list, 528 - 30));
    form->close();
    EXPECT_EQ(StoredText("options", "moves"), "yes");
}
