// Match files through the real window: save and open with the file dialogs, damaged and foreign files,
// dropped files, the match named on the command line, and a match of the other board size.
#include "window_fixture.h"

#include "platform/async_timer.h"
#include "presentation/board_view.h"
#include "presentation/skins.h"

#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <sys/stat.h>

class MatchTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The file dialogs take the next name (Cancel when none is left); every message is recorded.
        answerer.custom = [this](QWidget *w) {
            if (auto *dlg = qobject_cast<QFileDialog *>(w)) {
                titles << dlg->windowTitle();
                if (names.isEmpty()) {
                    dlg->reject();
                } else {
                    // selectFile leaves the name field alone while it has the focus, which the dialog gives
                    // it once it is active: take the focus away first, or the dialog may be accepted empty.
                    if (QWidget *focused = dlg->focusWidget()) focused->clearFocus();
                    dlg->selectFile(names.takeFirst());
                    static_cast<QDialog *>(dlg)->accept(); // as the dialog's own button does
                }
                return true;
            }
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                messages << box->text();
                box->button(box->standardButtons() & QMessageBox::Yes ? QMessageBox::No : QMessageBox::Ok)
                    ->click();
                return true;
            }
            return false;
        };
    }

    QString Path(const QString &name) const { return dir.filePath(name); }

    // Clicks the first legal square of the human plies times; the computer answers each.
    void Play(int plies)
    {
        for (int i = 0; i < plies && !GameOver; ++i) {
            const std::int32_t sq = FirstLegalSquare();
            ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
        }
    }

    void Save(const QString &name)
    {
        names = {name};
        In().ListMenuSave->trigger();
    }

    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // What the window told the drag's source: whether it took the drag on entering and the drop, and how.
    struct DropReply {
        bool entered = false, dropped = false;
        Qt::DropAction action = Qt::IgnoreAction;
    };
    DropReply Drop(const QStringList &files, Qt::DropActions offered = Qt::CopyAction,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        mime->setUrls(urls);
        // The drop reaches the window that took the drag on entering.
        QDragEnterEvent enter(QPoint(100, 100), offered, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(100, 100), offered, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(form.get(), &drop);
        delete mime;
        return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
    }

    // What must not change when a file is refused.
    struct Snapshot {
        tBoard board;
        int count, position, rows, selection;
        bool browsing;
        std::int32_t level;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };
    Snapshot Now() const
    {
        return {Boards[0],
                History->Count,
                History->Position,
                In().MovesListBox->count(),
                In().MovesListBox->Selection(),
                In().UndoRedoF,
                Level};
    }

    QTemporaryDir dir;
    QStringList names;
    QStringList messages;
    QStringList titles; // of the file dialogs, in the order they opened
};

TEST_F(MatchTest, ASavedMatchOpensAtItsLastPositionWithItsSettings)
{
    Start({{"options/anief", "no"}, {"options/level", "3"}});
    Play(3);
    ASSERT_EQ(History->Count, 6);
    const tBoard last = Boards[0];
    // Saved while an earlier position is shown: the whole match is written.
    form->ListMenuUndoMoveClick();
    form->ListMenuUndoMoveClick();
    Save(Path("match"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Bytes(Path("match.vlg")).size(), 24 + 156 * 6);
    EXPECT_EQ(History->Position, 4); // saving changes nothing

    In().NewGameItem->trigger();
    Level = 7;
    VsComputer = false;
    names = {Path("match.vlg")};
    In().ListMenuLoad->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(History->Count, 6);
    EXPECT_EQ(History->Position, 6);
    EXPECT_EQ(Boards[0], last);
    EXPECT_EQ(SideToMove, White);
    EXPECT_EQ(Level, 3);
    EXPECT_TRUE(VsComputer);
    EXPECT_FALSE(In().UndoRedoF || GameOver);
    EXPECT_EQ(Panel(2), "Move 6/6");
    EXPECT_EQ(In().MovesListBox->count(), 7);
    EXPECT_EQ(In().MovesListBox->Selection(), 6);
    EXPECT_TRUE(In().SpeedButtonUndo->isEnabled() && In().ListMenuRedoMove->isEnabled());
    EXPECT_TRUE(In().HelpMoveNoMoves1st);
    // The game goes on from there.
    Play(1);
    EXPECT_EQ(History->Count, 8);

    // Cancelling either dialog changes nothing.
    const Snapshot before = Now();
    In().ListMenuLoad->trigger();
    In().ListMenuSave->trigger();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(titles, QStringList({"Save...", "Open...", "Open...", "Save..."}));
}

TEST_F(MatchTest, DamagedAndForeignFilesAreNamedWithTheirReasonAndChangeNothing)
{
    Start({{"options/anief", "no"}});
    Play(2);
    Save(Path("good.vlg"));
    const QByteArray good = Bytes(Path("good.vlg"));
    ASSERT_EQ(good.size(), 24 + 156 * 4);
    form->ListMenuUndoMoveClick();
    const Snapshot before = Now();

    struct Case {
        const char *name;
        std::function<QByteArray(QByteArray)> damage;
        const char *message;
    };
    const Case cases[] = {
        {"count.vlg",
         [](QByteArray b) {
             b[8] = char(50);
             return b;
         },
         "Cannot load the match \"count.vlg\": the move count is 50, but the file holds records for only 4."},
        {"short.vlg", [](QByteArray b) { return b.left(b.size() - 3); },
         "Cannot load the match \"short.vlg\": the file ends before its last field."},
        {"size.vlg",
         [](QByteArray b) {
             b[4] = char(9);
             return b;
         },
         "Cannot load the match \"size.vlg\": the board size is 9, but only 8 and 10 exist."},
        {"notes.txt", [](QByteArray) { return QByteArray("Some notes, not a match"); },
         "\"notes.txt\" is not a Velto Reversi match file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        Write(Path(c.name), c.damage(good));
        names = {Path(c.name)};
        In().ListMenuLoad->trigger();
        EXPECT_EQ(messages.join(" | ").toStdString(), c.message);
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(MatchTest, ADroppedMatchIsOpenedAndOtherFilesAreLeftAlone)
{
    Start({{"options/anief", "no"}});
    Play(2);
    Save(Path("m.vlg"));
    const tBoard saved = Boards[0];
    Write(Path("notes.txt"), "Just some text");
    Write(Path("tiny.vlg"), "2G");
    In().NewGameItem->trigger();
    const Snapshot fresh = Now();

    // Not a match: ignored without a word.
    Drop({Path("notes.txt"), Path("m.vlg")});
    EXPECT_EQ(Now(), fresh);
    EXPECT_TRUE(messages.isEmpty());
    // A folder and a file too short for a signature are named.
    Drop({dir.path()});
    Drop({Path("tiny.vlg")});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("it is a folder, not a file")) << messages[0].toStdString();
    EXPECT_EQ(messages[1], "\"tiny.vlg\" is not a Velto Reversi match file.");
    EXPECT_EQ(Now(), fresh);
    // Only the first of several files counts.
    Drop({Path("m.vlg"), Path("notes.txt")});
    EXPECT_EQ(History->Count, 4);
    EXPECT_EQ(Boards[0], saved);
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_EQ(messages.size(), 2);
}

// A dropped match is only read: the window takes it as a copy, never as a move, which would leave the file's
// removal to the program it was dragged from. A drag that offers nothing but a move is refused.
TEST_F(MatchTest, ADroppedMatchIsTakenAsACopyNeverAsAMove)
{
    const struct {
        const char *name;
        Qt::DropActions offered;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    } cases[] = {
        {"a plain drag", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true},
        {"Shift asks for a move", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true},
        {"only a move is offered", Qt::MoveAction, Qt::NoModifier, false},
    };
    Start({{"options/anief", "no"}});
    Play(2);
    Save(Path("m.vlg"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        In().NewGameItem->trigger();
        const DropReply reply = Drop({Path("m.vlg")}, c.offered, c.modifiers);
        EXPECT_EQ(History->Count, c.taken ? 4 : 0);
        EXPECT_EQ(reply.entered, c.taken);
        EXPECT_EQ(reply.dropped, c.taken);
        if (reply.dropped) {
            EXPECT_EQ(reply.action, Qt::CopyAction);
        }
    }
    EXPECT_TRUE(QFile::exists(Path("m.vlg")));
    EXPECT_TRUE(messages.isEmpty());
}

// The help marks asked for on the game before show nothing of it on a match opened while they play: the
// squares that were legal there and the discs its last move turned belong to a board that is gone.
TEST_F(MatchTest, HelpMarksOfTheReplacedGameDoNotShowOnTheOpenedMatch)
{
    const struct {
        const char *name;
        std::function<void(const QString &)> open;
    } ways[] = {
        {"dropped", [this](const QString &match) { Drop({match}); }},
        {"opened from the menu",
         [this](const QString &match) {
             names = {match};
             In().ListMenuLoad->trigger();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        const QString match = Path(QString::fromLatin1(way.name) + ".vlg");
        Start({{"options/anief", "no"}, {"options/avmov", "show"}, {"options/prevm", "show"}});
        Play(3);
        Save(match);
        In().NewGameItem->trigger();
        Play(1);
        In().AnimationTimer->SetEnabled(false); // the test draws the frames
        RightClick(0, 0);
        ASSERT_TRUE(In().HelpAnimationEnabled);
        way.open(match);
        ASSERT_EQ(History->Count, 6);
        for (int frame = 0; frame < 5; ++frame)
            form->AnimationTimerTimer();
        // Every square but the cursor's, which changes with each frame: the surface's rows run bottom-up.
        const auto squares = [this] {
            std::vector<std::uint32_t> pixels = Shown();
            const int w = In().View->SurfaceWidth();
            for (int y = 0; y < SqSize; ++y)
                for (int x = 0; x < SqSize; ++x)
                    pixels[static_cast<std::size_t>((20 + (BoardSize - 1 - In().NewPosY) * SqSize + y) * w +
                                                    20 + In().NewPosX * SqSize + x)] = 0;
            return pixels;
        };
        const std::vector<std::uint32_t> shown = squares();
        form->DrawBoard();
        form->RepaintBoard();
        EXPECT_TRUE(squares() == shown) << "the match is shown as drawn afresh";
        EXPECT_TRUE(messages.isEmpty());
        form.reset();
    }
}

// Opening a named pipe would hold the window until something writes to it: from the menu, a drop or the
// command line, it is refused at once with the loader's reason, and the game goes on.
TEST_F(MatchTest, ANamedPipeIsRefusedWhereverItComesFrom)
{
    const QString pipe = Path("pipe.vlg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString refused = "Cannot load the match \"pipe.vlg\": it is a named pipe, not a file.";
    Start({{"options/anief", "no"}});
    Play(1);
    const Snapshot before = Now();

    names = {pipe};
    In().ListMenuLoad->trigger();
    Drop({pipe});
    EXPECT_EQ(messages, QStringList({refused, refused}));
    EXPECT_EQ(Now(), before);
    form.reset();

    messages.clear();
    Start({{"options/anief", "no"}, {"options/youpl", "black"}}, {pipe});
    EXPECT_TRUE(WaitUntil([&] { return !In().ForceLoadGame; }));
    EXPECT_EQ(messages, QStringList{refused});
    EXPECT_EQ(History->Count, 1); // the game started as without it: the computer has opened
}

TEST_F(MatchTest, TheCommandLineMatchIsShownAtItsLastPositionOnTheFirstActivation)
{
    // A finished game, saved: Bright wipes Dark out in nine moves (two players at the one board).
    Start({{"options/anief", "no"}, {"options/gamet", "human"}});
    for (const auto &[x, y] :
         {std::pair{3, 5}, {2, 5}, {5, 3}, {5, 4}, {5, 5}, {4, 5}, {1, 5}, {3, 2}, {3, 1}})
        ClickSquare(x, y);
    ASSERT_TRUE(GameOver);
    ASSERT_EQ(History->Count, 9);
    Save(Path("ended.vlg"));
    form.reset();
    FreeSideDlg();
    ResetStore();
    // A game saved with the computer to move (as while it thinks).
    Start({{"options/anief", "no"}});
    ClickSquare(2, 4);
    History->Undo(); // the human's move alone, the computer's answer left out
    History->Cut();
    Save(Path("waiting.vlg"));
    form.reset();

    Start({{"options/anief", "no"}}, {Path("ended.vlg")});
    EXPECT_TRUE(WaitUntil([&] { return !In().ForceLoadGame; }));
    EXPECT_EQ(History->Count, 9);
    EXPECT_TRUE(GameOver);
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_EQ(Panel(0), "Game over");
    EXPECT_EQ(Panel(1), "Bright 13 : Dark 0");
    EXPECT_EQ(Panel(2), "Move 9/9");
    const tBoard end = Boards[0];
    ClickSquare(5, 0);
    EXPECT_EQ(Boards[0], end);
    EXPECT_TRUE(messages.isEmpty());
    form.reset();

    Start({{"options/anief", "no"}}, {Path("waiting.vlg")});
    EXPECT_TRUE(WaitUntil([&] { return !In().ForceLoadGame; }));
    EXPECT_EQ(History->Count, 1);
    EXPECT_EQ(SideToMove, Black);
    EXPECT_EQ(Panel(0), "Dark is moving");
    QApplication::processEvents();
    EXPECT_EQ(History->Count, 1); // the computer does not move by itself
    ClickSquare(7, 7);            // but a click lets it move instead of playing its colour
    EXPECT_EQ(History->Count, 2);
    EXPECT_EQ(History->Moves[1].who, Black);
    EXPECT_EQ(SideToMove, White);
    form.reset();

    // A file that is no match is named, and the game starts as it would without it.
    Write(Path("junk.vlg"), "junk data");
    Start({{"options/anief", "no"}, {"options/youpl", "black"}}, {Path("junk.vlg")});
    EXPECT_TRUE(WaitUntil([&] { return !In().ForceLoadGame; }));
    EXPECT_EQ(messages.join(" | ").toStdString(), "\"junk.vlg\" is not a Velto Reversi match file.");
    EXPECT_FALSE(In().UndoRedoF);
    EXPECT_EQ(History->Count, 1); // the computer has opened
    EXPECT_EQ(Panel(0), "Dark is moving");
}

TEST_F(MatchTest, AMatchOfTheOtherSizeReshapesTheWindowAroundItsCentre)
{
    Start({{"options/anief", "no"}, {"options/brdim", "10"}});
    Play(2);
    const tBoard last = Boards[0];
    Save(Path("ten.vlg"));
    form.reset();
    ResetStore();

    Start({{"options/anief", "no"}});
    const QRect before = form->frameGeometry();
    const int list = In().MovesListWidth;
    ClickSquare(2, 4);
    names = {Path("ten.vlg")};
    In().ListMenuLoad->trigger();
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(SqSize, 49);
    EXPECT_EQ(In().SqHalf, 25);
    EXPECT_EQ(Boards[0], last);
    EXPECT_EQ(form->ClientWidth(), 530 + list);
    EXPECT_EQ(In().BoardArea->geometry(), QRect(0, 0, 530, 530));
    EXPECT_EQ(In().ReversiStatusBar->PanelWidth(0), (530 + list) * 4 / 10);
    // Two pixels wider and higher: one to each side.
    EXPECT_EQ(form->frameGeometry().topLeft(), before.topLeft() - QPoint(1, 1));
    EXPECT_EQ(In().View->SurfaceWidth(), 530);
    // The 10 x 10 rules play on.
    EXPECT_EQ(Discs(White) + Discs(Black), 8);
    Play(1);
    EXPECT_EQ(Discs(White) + Discs(Black), 10);
    EXPECT_TRUE(messages.isEmpty());
    // The options written at the end hold the match's size.
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(StoredText("options", "brdim"), "10");
}
