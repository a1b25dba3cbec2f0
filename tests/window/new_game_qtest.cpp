// A new game, the hint with its practice question, whether the human has moved yet, and the right click
// that starts the help marks, through the real window.
#include "window_fixture.h"

#include "presentation/board_view.h"

#include <QAction>
#include <QCursor>
#include <QToolButton>

namespace
{
const QString kHintQuestion = "Looks like you would like to use Hint.\n"
                              "The game becomes practice (no statistics recording)!\n"
                              "Do you really want Hint?";
} // namespace

class NewGameTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Yes/No questions get the next reply (No when none is left) and are recorded.
        answerer.custom = [this](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !(box->standardButtons() & QMessageBox::Yes)) return false;
            asked << box->text();
            box->button(replies.isEmpty() ? QMessageBox::No : replies.takeFirst())->click();
            return true;
        };
    }
    QStringList asked;
    QList<QMessageBox::StandardButton> replies;
};

TEST_F(NewGameTest, NewGameStartsAfreshFromAnyPosition)
{
    Start({{"options/anief", "no"}});
    Practice = true;
    PlayOpening(10);
    form->UpdateUndoButtons();
    form->ListMenuUndoMoveClick();
    ASSERT_TRUE(In().UndoRedoF);
    In().NewGameItem->trigger();
    EXPECT_EQ(History->Count, 0);
    EXPECT_EQ(In().MovesListBox->count(), 1);
    EXPECT_EQ(In().MovesListBox->Selection(), 0);
    EXPECT_EQ(Discs(White), 2);
    EXPECT_EQ(Discs(Black), 2);
    EXPECT_EQ(SideToMove, White);
    EXPECT_FALSE(Practice || GameOver || In().UndoRedoF);
    EXPECT_TRUE(FirstMove && In().HelpMoveNoMoves1st);
    EXPECT_FALSE(In().SpeedButtonFromThis->isEnabled() || In().SpeedButtonFromEnd->isEnabled());
    EXPECT_FALSE(In().SpeedButtonUndo->isEnabled() || In().ListMenuRedoMove->isEnabled());
    EXPECT_EQ(Panel(0), "Bright is moving");
    EXPECT_EQ(Panel(1), "Bright 2 : Dark 2");
    EXPECT_EQ(Panel(2), "Move 0/0");
    EXPECT_TRUE(answerer.seen.isEmpty() && asked.isEmpty());
}

TEST_F(NewGameTest, AComputerWithTheFirstColourOpensTheNewGameAtOnce)
{
    Start({{"options/anief", "no"}, {"options/youpl", "black"}});
    // The computer's opening counts as no start of the game; the human's first move does.
    EXPECT_EQ(History->Count, 1);
    EXPECT_TRUE(form->GameNotStarted());
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(8, sq), RowOf(8, sq));
    EXPECT_FALSE(form->GameNotStarted());
    In().NewGameItem->trigger();
    EXPECT_EQ(History->Count, 1);
    EXPECT_EQ(Boards[0][53], White);
    EXPECT_EQ(SideToMove, Black);
    EXPECT_EQ(Panel(2), "Move 1/1");
    EXPECT_TRUE(form->GameNotStarted());

    // With the human moving first, one move starts the game.
    form.reset();
    ResetStore();
    Start({{"options/anief", "no"}});
    EXPECT_TRUE(form->GameNotStarted());
    ClickSquare(2, 4);
    EXPECT_FALSE(form->GameNotStarted());
}

TEST_F(NewGameTest, AHintInACountedGameAsksFirstAndThenPointsAtTheMove)
{
    Start();
    QList<unsigned> sounds;
    QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });

    // No: still counted, no hint.
    In().HintItem->trigger();
    EXPECT_EQ(asked, QStringList({kHintQuestion}));
    EXPECT_FALSE(Practice);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(In().NewPosX, 0);

    // Yes: practice, and at the first move the fixed opening square E:6 is pointed at at once.
    replies = {QMessageBox::Yes};
    In().HintItem->trigger();
    EXPECT_TRUE(Practice);
    EXPECT_EQ(In().NewPosX, 4);
    EXPECT_EQ(In().NewPosY, 2);
    EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(sounds, QList<unsigned>({SND_CORRECT, SND_MOVEHINT}));
    EXPECT_EQ(History->Count, 0); // the player still has to play it

    // A second hint asks nothing and searches the position after a move; the board stays as it is.
    ClickSquare(2, 4);
    ASSERT_TRUE(WaitUntil([&] { return !In().MoveAnimationEnabled; })); // no hint during a flip
    const tBoard before = Boards[0];
    sounds.clear();
    form->HintItemClick();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(sounds.back(), unsigned(SND_MOVEHINT));
    EXPECT_TRUE(IsLegalMove(Boards[0], CellOf(8, In().NewPosX, In().NewPosY), White, Black));
    EXPECT_EQ(Boards[0], before);
    EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(In().SpeedButtonUndo->isEnabled()); // back on after the search
}

TEST_F(NewGameTest, AHintIsRefusedWhereItCannotHelp)
{
    struct Case {
        const char *name;
        std::function<void(TReversiForm &)> set;
    };
    const Case cases[] = {
        {"browsing", [](TReversiForm &f) { f.ListMenuUndoMoveClick(); }},
        {"game over", [](TReversiForm &) { GameOver = true; }},
        {"flip running", [](TReversiForm &f) { In(f).MoveAnimationEnabled = true; }},
        {"network game", [](TReversiForm &) { NetGame = true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"options/anief", "no"}});
        ClickSquare(2, 4);
        c.set(*form);
        QList<unsigned> sounds;
        QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });
        const std::int32_t x = In().NewPosX, y = In().NewPosY;
        form->HintItemClick();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(sounds.isEmpty());
        EXPECT_FALSE(Practice);
        EXPECT_EQ(In().NewPosX, x);
        EXPECT_EQ(In().NewPosY, y);
        NetGame = false;
        In().MoveAnimationEnabled = false;
        form.reset();
    }
    // Between two players a hint asks nothing and the game stays as it was.
    Start({{"options/gamet", "human"}});
    form->HintItemClick();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(Practice);
    EXPECT_EQ(In().NewPosX, 4);
}

// A hint points the pointer at its square on the board; a window minimised while the hint was searched
// shows no board, and the pointer stays where the player left it.
TEST_F(NewGameTest, AHintFoundWhileTheWindowWasMinimisedLeavesThePointerAlone)
{
    Start({{"options/gamet", "human"}, {"options/anief", "no"}});
    ClickSquare(2, 4); // the first move needs no search
    const QPoint pointer = QCursor::pos();
    QList<unsigned> sounds;
    QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });
    bool minimised = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Engine, minimised, [this] { form->showMinimized(); });
    form->HintItemClick();
    In().OnWaitPass = nullptr;
    ASSERT_TRUE(minimised);
    EXPECT_EQ(QCursor::pos(), pointer);
    EXPECT_EQ(In().NewPosX, 2);
    EXPECT_EQ(In().NewPosY, 4);
    EXPECT_FALSE(sounds.contains(SND_MOVEHINT));
}

TEST_F(NewGameTest, ARightClickStartsTheHelpMarksUnlessBrowsing)
{
    Start({{"options/anief", "no"}});
    RightClick(7, 7);
    EXPECT_TRUE(In().HelpAnimationEnabled);
    EXPECT_FALSE(In().CursorAnimationEnabled);
    EXPECT_EQ(In().View->WhereCanMove[CellOf(8, 2, 4)], 1);
    EXPECT_TRUE(WaitUntil([&] { return !In().HelpAnimationEnabled; }));
    ClickSquare(2, 4);
    form->ListMenuUndoMoveClick();
    RightClick(7, 7);
    EXPECT_FALSE(In().HelpAnimationEnabled);
    // A left press is a click, not a request for help.
    form->ListMenuRedoMoveClick();
    form->ListMenuRedoMoveClick();
    ASSERT_FALSE(In().UndoRedoF);
    const QPointF at = Centre(7, 7);
    QMouseEvent press(QEvent::MouseButtonPress, at, In().BoardArea->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(In().BoardArea, &press);
    EXPECT_FALSE(In().HelpAnimationEnabled);
}
