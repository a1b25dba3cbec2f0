// Playing against the computer through the real window: clicks, keys, passes, the end of the game,
// statistics, and the computer thinking while the window stays live.
#include "options_fixture.h"

#include "engine/engine_thread.h"
#include "platform/async_timer.h"
#include "presentation/board_view.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace
{
// Samples the window every few milliseconds while a test drives it; what it sees is checked afterwards.
class TSampler
{
  public:
    explicit TSampler(std::function<void()> sample) : sample(std::move(sample))
    {
        timer.setInterval(3);
        QObject::connect(&timer, &QTimer::timeout, [this] { this->sample(); });
        timer.start();
    }

  private:
    std::function<void()> sample;
    QTimer timer;
};

// The threads of this process, by name. Qt's global pool ("Thread (pooled)") serves painting and image
// work for the whole process and ends its idle threads by itself, so it is left out of the count.
QStringList ThreadNames()
{
    QStringList names;
    for (const QString &t :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/") + t + QStringLiteral("/comm"));
        if (f.open(QIODevice::ReadOnly)) names << QString::fromLatin1(f.readAll()).trimmed();
    }
    return names;
}

int ThreadsOfThisProcess()
{
    const QStringList names = ThreadNames();
    return static_cast<int>(names.size() - names.count(QStringLiteral("Thread (pooled)")));
}

// Holds every engine thread before its search (see SetBeforeSearchHook) until Open, so that the window
// surely waits on the computer while a test acts. Waits at most 10 s.
class TSearchGate
{
  public:
    TSearchGate()
    {
        SetBeforeSearchHook([this] {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait_for(hold, std::chrono::seconds(10), [this] { return opened; });
        });
    }
    ~TSearchGate()
    {
        Open();
        StopEngineThread(); // no thread may be inside the hook when the gate goes
        SetBeforeSearchHook(nullptr);
    }
    bool Opened()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return opened;
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            opened = true;
        }
        changed.notify_all();
    }

  private:
    std::mutex lock;
    std::condition_variable changed;
    bool opened = false;
};

std::uint32_t Counter(std::size_t offset)
{
    return static_cast<std::uint32_t>(StatTable.bytes[offset] | StatTable.bytes[offset + 1] << 8 |
                                      StatTable.bytes[offset + 2] << 16 | StatTable.bytes[offset + 3] << 24);
}
} // namespace

TEST_F(WindowTest, WholeGamesAgainstTheComputerByClicks)
{
    for (const char *size : {"8", "10"}) {
        SCOPED_TRACE(size);
        ResetStore();
        answerer.seen.clear();
        Start({{"options/anief", "no"}, {"options/brdim", size}});
        int clicks = 0;
        while (!GameOver && clicks < 100) {
            ASSERT_EQ(SideToMove, White);
            const std::int32_t sq = FirstLegalSquare();
            ASSERT_NE(sq, NoMove);
            const int before = History->Count;
            ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
            ASSERT_GT(History->Count, before);
            ++clicks;
        }
        ASSERT_TRUE(GameOver);
        const int w = Discs(White), b = Discs(Black);
        const QString result = w == b  ? QStringLiteral("final: Tie up")
                               : w > b ? QStringLiteral("final: Bright won %1 : %2").arg(w).arg(b)
                                       : QStringLiteral("final: Dark won %1 : %2").arg(b).arg(w);
        ASSERT_GE(answerer.seen.size(), 2);
        EXPECT_EQ(answerer.seen[answerer.seen.size() - 2], result);
        EXPECT_EQ(answerer.seen.back(), "statistics");
        EXPECT_EQ(Panel(0), "Game over");
        EXPECT_EQ(Panel(1), QStringLiteral("Bright %1 : Dark %2").arg(w).arg(b));
        EXPECT_EQ(Panel(2), QStringLiteral("Move %1/%1").arg(History->Count));
        EXPECT_EQ(In().MovesListBox->count(), History->Count + 1);
        // Counted for the human (colour 2) at level 0-baby, engine Normal, in the board's block.
        const std::size_t slot = TStatTable::OffsetOf(BoardSize == 8 ? 0 : 2, 0, StatGames);
        EXPECT_EQ(Counter(slot), 1u);
        EXPECT_EQ(Counter(slot + StatWins), w > b ? 1u : 0u);
        EXPECT_EQ(Counter(slot + StatLosses), w < b ? 1u : 0u);
        EXPECT_EQ(Counter(slot + StatTies), w == b ? 1u : 0u);
        // A click after the end does nothing.
        const tBoard end = Boards[0];
        ClickSquare(0, 0);
        EXPECT_EQ(Boards[0], end);
        form.reset();
    }
}

TEST_F(WindowTest, TheHumanPassesAndTheComputerMovesTwiceInOneTurn)
{
    Start({{"options/anief", "no"}});
    SetPosition({"BWW", "", "", "", ".BW", "", "", "BWW"});
    ClickSquare(0, 4);
    // The computer takes one row, the human has no move, the computer takes the other row: 8 : 3.
    EXPECT_EQ(answerer.seen, QStringList({"final: Bright pass", "final: Dark won 8 : 3", "statistics"}));
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(History->Count, 3);
    EXPECT_EQ(Counter(0), 1u); // games
    EXPECT_EQ(Counter(8), 1u); // losses
    EXPECT_EQ(Counter(4), 0u);
}

TEST_F(WindowTest, TheComputerPassesAndTheHumanMovesAgain)
{
    Start({{"options/anief", "no"}});
    SetPosition({".BWB"});
    ClickSquare(0, 0);
    EXPECT_EQ(answerer.seen, QStringList({"final: Dark pass"}));
    EXPECT_FALSE(GameOver);
    EXPECT_EQ(SideToMove, White);
    EXPECT_EQ(Panel(0), "Bright is moving");
    EXPECT_EQ(Panel(1), "Bright 3 : Dark 1");
    ClickSquare(4, 0);
    EXPECT_EQ(answerer.seen.mid(1), QStringList({"final: Bright won 5 : 0", "statistics"}));
}

TEST_F(WindowTest, ResultsAreCountedInTheirSlotForCountedGamesOnly)
{
    struct Case {
        Stored settings;
        std::vector<const char *> rows;
        bool practice;
        const char *result;
        std::size_t games; // byte offset of the slot's games counter
        std::size_t counter;
    };
    const Case cases[] = {
        // Level 3, Normal, 8 x 8: won 40 : 24, counted at 48 and 52.
        {{{"options/level", "3"}},
         {".BWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"},
         false,
         "final: Bright won 40 : 24",
         48,
         StatWins},
        // The same game on 10 x 10 with "Advanced": block 3, at 528 and 532.
        {{{"options/level", "3"}, {"options/brdim", "10"}, {"options/engit", "advn"}},
         {".BWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "BBBBBBBBBB",
          "BBBBBBBBBB", "BBBBBBBBBB", "BBBBBBBBBB"},
         false,
         "final: Bright won 60 : 40",
         528,
         StatWins},
        // A tie.
        {{}, {".BW", "", "", "", "", "", "", "BBB"}, false, "final: Tie up", 0, StatTies},
        // A practice game shows the result but counts nothing.
        {{}, {".BW", "", "", "", "", "", "", "BBB"}, true, "final: Tie up", 0, StatTies},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        ResetStore();
        answerer.seen.clear();
        Start(c.settings);
        if (c.rows.size() == 8)
            SetPosition(
                {c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4], c.rows[5], c.rows[6], c.rows[7]});
        else
            SetPosition({c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4], c.rows[5], c.rows[6],
                         c.rows[7], c.rows[8], c.rows[9]});
        Practice = c.practice;
        ClickSquare(0, 0);
        ASSERT_GE(answerer.seen.size(), 1);
        EXPECT_EQ(answerer.seen[0], c.result);
        EXPECT_EQ(Panel(0), "Game over");
        EXPECT_EQ(answerer.seen.size(), c.practice ? 1 : 2); // the statistics window for counted games
        for (std::size_t i = 0; i < StatTableSize; i += 4) {
            const std::uint32_t expected = !c.practice && (i == c.games || i == c.games + c.counter) ? 1 : 0;
            EXPECT_EQ(Counter(i), expected) << "offset " << i;
        }
        // The counters reach the store when the window closes.
        form->close();
        std::uint8_t stored[640] = {};
        Registry().ReadBinary(QStringLiteral("Statistics"), stored, sizeof stored);
        EXPECT_EQ(std::memcmp(stored, StatTable.bytes.data(), 640), 0);
        form.reset();
    }
}

TEST_F(WindowTest, EveryMoveAndTheEndHaveTheirSounds)
{
    struct Case {
        const char *animation, *figures;
        unsigned move;
    };
    for (const Case &c : {Case{"yes", "0", SND_MOVE}, Case{"yes", "1", SND_MOVE2},
                          Case{"no", "0", SND_STMOVE}, Case{"no", "1", SND_STMOVE}}) {
        SCOPED_TRACE(std::string(c.animation) + " " + c.figures);
        Start({{"options/anief", c.animation}, {"options/tfigs", c.figures}});
        QList<unsigned> sounds;
        QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });
        SetPosition({".BWB"}); // the computer must pass, then the human ends the game
        ClickSquare(0, 0);     // the board cursor is on this square already: no hover sound
        ASSERT_TRUE(WaitUntil([&] { return !In().MoveAnimationEnabled; }));
        ClickSquare(4, 0);
        // The move and the pass box; entering a legal square, the last move and the result box.
        EXPECT_EQ(sounds, QList<unsigned>({c.move, SND_ENDGAME, SND_CORRECT, c.move, SND_ENDGAME}));
        form.reset();
    }
}

TEST_F(WindowTest, ThePointerGivesFeedbackOnLegalSquares)
{
    Start();
    QList<unsigned> sounds;
    QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });
    form->FormMouseMove(20 + 2 * 61 + 5, 20 + 4 * 61 + 5); // C4: legal for colour 2
    EXPECT_EQ(In().NewPosX, 2);
    EXPECT_EQ(In().NewPosY, 4);
    EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_EQ(sounds.size(), 1);
    EXPECT_EQ(sounds[0], unsigned(SND_CORRECT));
    form->FormMouseMove(20 + 2 * 61 + 40, 20 + 4 * 61 + 30); // within the same square: no second sound
    EXPECT_EQ(sounds.size(), 1);
    form->FormMouseMove(5, 5); // the margin gives column and row 0
    EXPECT_EQ(In().NewPosX, 0);
    EXPECT_EQ(In().NewPosY, 0);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    form->FormMouseMove(20 + 3 * 61, 20 + 5 * 61); // D3
    form->FormMouseMove(600, 20 + 5 * 61);         // right of the board: the column stays
    EXPECT_EQ(In().NewPosX, 3);
    EXPECT_EQ(sounds.size(), 2);
    // While browsing the pointer gives no feedback.
    In().UndoRedoF = true;
    form->FormMouseMove(20 + 4 * 61, 20 + 2 * 61);             // E6, legal
    EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor); // unchanged from D3
    EXPECT_EQ(sounds.size(), 2);
    In().UndoRedoF = false;
}

// On the computer's turn the squares where it may play are not the player's: the pointer shows no hand and
// plays no "correct" over them, whether the answer waits for the player's flip or the computer waits for a
// click to move (the turn left to it after a match was opened, or a game continued from history).
TEST_F(WindowTest, ThePointerGivesNoFeedbackOnTheComputersTurn)
{
    // The pointer onto a square where the side to move may play; what it showed and played there.
    struct Feedback {
        bool entered = false;
        Qt::CursorShape shape = Qt::ArrowCursor;
        QList<unsigned> sounds;
    };
    const auto pointAtALegalSquare = [this](Feedback &seen) {
        ASSERT_EQ(SideToMove, PlayerSide) << "the computer's turn";
        QList<unsigned> sounds;
        const auto heard =
            QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });
        for (int x = 0; x < BoardSize && !seen.entered; ++x)
            for (int y = 0; y < BoardSize && !seen.entered; ++y)
                if (IsLegalMove(Boards[0], CellOf(BoardSize, x, y), static_cast<std::uint8_t>(SideToMove),
                                static_cast<std::uint8_t>(OpponentOfSideToMove())) &&
                    (x != In().NewPosX || y != In().NewPosY)) {
                    const QPoint c = Centre(x, y);
                    form->FormMouseMove(c.x(), c.y());
                    seen.entered = true;
                }
        QObject::disconnect(heard);
        seen.shape = form->cursor().shape();
        seen.sounds = sounds;
    };
    struct Case {
        const char *what;
        std::function<void(Feedback &)> run;
    };
    const Case cases[] = {
        {"the answer waits for the flip",
         [&](Feedback &seen) {
             bool pointed = false;
             OnceInWait(*form, TReversiForm::TWaitKind::Flip, pointed, [&] { pointAtALegalSquare(seen); });
             ClickSquare(2, 4);
             In().OnWaitPass = nullptr;
         }},
        {"the computer waits for a click",
         [&](Feedback &seen) {
             SetPosition({"", "", "", "...WB", "...BW"}, PlayerSide);
             pointAtALegalSquare(seen);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        Feedback seen;
        c.run(seen);
        ASSERT_TRUE(seen.entered);
        EXPECT_NE(seen.shape, Qt::PointingHandCursor);
        EXPECT_FALSE(seen.sounds.contains(SND_CORRECT));
        form.reset();
    }
}

TEST_F(WindowTest, KeyboardMovesTheCursorAndPlays)
{
    Start({{"options/anief", "no"}});
    Key(Qt::Key_Left); // at the edge: stays, still re-centred
    Key(Qt::Key_Up);
    EXPECT_EQ(In().NewPosX, 0);
    EXPECT_EQ(In().NewPosY, 0);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(In().NewPosX, 2);
    EXPECT_EQ(In().NewPosY, 4);
    EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
    Key(Qt::Key_Return);
    EXPECT_EQ(Boards[0][35], White); // C4
    EXPECT_EQ(History->Count, 2);    // and the computer has answered
    EXPECT_EQ(SideToMove, White);
    // Space plays too; a key the board does not know changes nothing.
    const std::int32_t sq = FirstLegalSquare();
    const int x = ColumnOf(8, sq), y = RowOf(8, sq);
    while (In().NewPosX < x)
        Key(Qt::Key_Right);
    while (In().NewPosX > x)
        Key(Qt::Key_Left);
    while (In().NewPosY < y)
        Key(Qt::Key_Down);
    while (In().NewPosY > y)
        Key(Qt::Key_Up);
    Key(Qt::Key_A);
    EXPECT_EQ(History->Count, 2);
    Key(Qt::Key_Space);
    EXPECT_EQ(Boards[0][sq], White);
    EXPECT_EQ(History->Count, 4);
    EXPECT_EQ(Panel(2), "Move 4/4");
    // Esc minimises the game; without a tray it stays on the task bar. The pointer stays where it was: the
    // board it would be put on has left the screen.
    const QPoint pointer(3, 3);
    QCursor::setPos(pointer);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(QCursor::pos(), pointer);
}

// Enter and Space put the pointer on the square they played, but a key's move can wait for the computer's
// answer: whatever moved the pointer meanwhile, the arrows or the mouse, keeps it where it put it.
TEST_F(WindowTest, APointerMovedWhileTheKeysMoveWaitsStaysWhereItWasMoved)
{
    const QPoint away = QPoint(3, 3);
    const struct {
        const char *name;
        std::function<void()> move;
        int column, row; // the square under the pointer afterwards
        bool pointerAway;
    } cases[] = {
        {"the arrows",
         [this] {
             Key(Qt::Key_Right);
             Key(Qt::Key_Right);
         },
         4, 4, false},
        {"the mouse", [&away] { QCursor::setPos(away); }, 2, 4, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"options/anief", "no"}});
        for (int i = 0; i < 2; ++i)
            Key(Qt::Key_Right);
        for (int i = 0; i < 4; ++i)
            Key(Qt::Key_Down);
        bool moved = false;
        OnceInWait(*form, TReversiForm::TWaitKind::Engine, moved, c.move);
        Key(Qt::Key_Return);
        In().OnWaitPass = nullptr;
        ASSERT_TRUE(moved);
        ASSERT_EQ(Boards[0][35], White); // C4
        ASSERT_EQ(History->Count, 2);
        EXPECT_EQ(In().NewPosX, c.column);
        EXPECT_EQ(In().NewPosY, c.row);
        if (c.pointerAway) {
            EXPECT_EQ(QCursor::pos(), away);
        }
        form.reset();
    }
}

// The level-9 searches below run on busy middle games of 10 x 10 with the "Advanced" engine, each on its
// own position, so that the search takes a while.
const std::map<QString, QString> kDeepSearch = {
    {"options/level", "9"}, {"options/brdim", "10"}, {"options/engit", "advn"}};

TEST_F(WindowTest, TheWindowStaysLiveWhileTheComputerThinks)
{
    Start(kDeepSearch);
    PlayOpening(36);
    int framesDuringSearch = 0, lastFrame = -1, samplesDuringSearch = 0;
    bool menuStayedOn = false, cursorWasNotWait = false;
    // The search holds on until the window has shown two frames meanwhile: a fast search must not make the
    // test pass or fail by chance.
    TSearchGate gate;
    TSampler sampler([&] {
        if (!EngineRunning) return;
        ++samplesDuringSearch;
        if (In().CurrentAnimFrame != lastFrame) ++framesDuringSearch;
        lastFrame = In().CurrentAnimFrame;
        menuStayedOn |=
            In().NewGameItem->isEnabled() || In().HintItem->isEnabled() || In().OptionsItem->isEnabled();
        cursorWasNotWait |= form->cursor().shape() != Qt::WaitCursor;
        if (samplesDuringSearch >= 2 && framesDuringSearch >= 2) gate.Open();
    });
    const int before = History->Count;
    const std::int32_t sq = FirstLegalSquare();
    QElapsedTimer clock;
    clock.start();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(History->Count, before + 2);
    EXPECT_GE(samplesDuringSearch, 2);
    EXPECT_GE(framesDuringSearch, 2); // the human's flip went on while the engine searched
    EXPECT_FALSE(menuStayedOn);
    EXPECT_FALSE(cursorWasNotWait);
    // The computer's move waited for the end of the human's flip: 25 frames, one per 35 ms tick.
    EXPECT_GE(elapsed, 24 * 35);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(In().NewGameItem->isEnabled() && In().HintItem->isEnabled() && In().OptionsItem->isEnabled());
    // The computer's own flip plays after its move.
    EXPECT_TRUE(In().MoveAnimationEnabled);
    EXPECT_TRUE(WaitUntil([&] { return !In().MoveAnimationEnabled; }));
}

TEST_F(WindowTest, TheAnswerIsNotPlayedOnAReplacedPosition)
{
    Start(kDeepSearch);
    PlayOpening(34);
    // A command replaces the position while the computer thinks: at once, in the window's first pass of
    // the wait, since the search works on its own copy of the position it was asked about.
    tBoard replaced{};
    bool replacedDuringSearch = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Engine, replacedDuringSearch, [&] {
        SetPosition({"", "", "", "", "....WB", "....BW"}, Black);
        replaced = Boards[0];
    });
    const int before = History->Count;
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    In().OnWaitPass = nullptr;
    ASSERT_TRUE(replacedDuringSearch) << "the position was never replaced during the search";
    EXPECT_EQ(History->Count, before + 1);
    EXPECT_EQ(Boards[0], replaced);
    EXPECT_EQ(SideToMove, Black);
}

TEST_F(WindowTest, ClosingDuringASearchLeavesNoThreadBehind)
{
    // A first window with one search brings up what lives for the whole process (the search's helper
    // threads, the libraries' own); what is counted afterwards is what a window leaves behind.
    Start({{"options/anief", "no"}, {"options/level", "9"}});
    PlayOpening(4);
    const std::int32_t opening = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, opening), RowOf(BoardSize, opening));
    form->close();
    form.reset();
    const int threadsBefore = ThreadsOfThisProcess();

    Start(kDeepSearch);
    PlayOpening(38);
    bool closed = false;
    TSearchGate gate; // the search holds on until the window has closed
    TSampler sampler([&] {
        if (EngineRunning && !closed) {
            closed = true;
            form->close();
            gate.Open();
        }
    });
    const int before = History->Count;
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    ASSERT_TRUE(closed) << "the search ended before the window could be closed";
    EXPECT_FALSE(EngineRunning);
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(History->Count, before + 1); // the stopped search played nothing
    EXPECT_EQ(StoredText("net", "port"), "8173");
    form.reset();
    EXPECT_EQ(EngineThread, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return ThreadsOfThisProcess() <= threadsBefore; }, 2000))
        << ThreadsOfThisProcess() << " threads, " << threadsBefore
        << " before: " << ThreadNames().join(' ').toStdString();
}

// The animation is switched off while a move flips, and the other player clicks a move that turns back a disc
// the flip is turning. Once all is still, the board shows the discs the position holds.
TEST_F(WindowTest, AMoveClickedWhileAFlipStillRunsLeavesTheBoardShowingItsPosition)
{
    Start({{"options/gamet", "human"}, {"options/anief", "yes"}});
    SetPosition({"", "WB", ".B"});
    In().AnimationTimer->SetEnabled(false);  // the test draws the flip's frames
    ClickSquare(2, 1);                       // colour 2 turns B2
    ASSERT_TRUE(In().MoveAnimationEnabled);
    In().Animation1->trigger();
    ASSERT_FALSE(AnimationOn);
    ClickSquare(1, 0); // colour 3 turns B2 back
    while (In().MoveAnimationEnabled)
        form->AnimationTimerTimer();
    ClickSquare(1, 0); // played now if it had to wait
    ASSERT_EQ(History->Count, 2);
    ASSERT_EQ(Boards[0][CellOf(BoardSize, 1, 1)], Black);
    const std::vector<std::uint32_t> before = Shown();
    form->DrawBoard();
    form->RepaintBoard();
    EXPECT_TRUE(Shown() == before) << "the board as shown is the board drawn afresh";
}

TEST_F(WindowTest, ThePeersMoveIsPlayedOnlyWhenPendingAndLegal)
{
    Start({{"options/gamet", "human"}, {"options/anief", "no"}});
    struct Case {
        bool pending;
        int x, y;
        bool played;
    };
    for (const Case &c : {Case{false, 2, 4, false}, Case{true, 0, 0, false}, Case{true, 9, 3, false},
                          Case{true, 3, 9, false}, Case{true, 2, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.pending << " " << c.x << "," << c.y);
        const tBoard before = Boards[0];
        form->ApplyRemoteMove(c.pending, c.x, c.y);
        EXPECT_EQ(Boards[0] != before, c.played);
    }
    EXPECT_EQ(Boards[0][35], White);
    EXPECT_EQ(SideToMove, Black); // no computer in this game: the other player moves next
    EXPECT_EQ(Panel(0), "Dark is moving");
    EXPECT_EQ(Panel(2), "Move 1/1");
}

// The turn loop's boxes and waits with commands arriving meanwhile: the window closing, New, and settings
// that restart the game or change the level.
class TurnWaitsTest : public OptionsTest
{
  protected:
    // act runs once, in the first result or pass box, and the box is answered once it has; act runs from
    // the box's own event loop, where the boxes it opens get answered too.
    void ActInFirstBox(const std::function<void()> &act)
    {
        answerer.custom = [this, act, state = std::make_shared<int>(0),
                           first = std::make_shared<QPointer<QWidget>>(),
                           hands = answerer.custom](QWidget *w) {
            if (*state == 0 && qobject_cast<TFinalDlg *>(w)) {
                *state = 1;
                *first = w;
                answerer.seen << QStringLiteral("final: ") +
                                     static_cast<TFinalDlg *>(w)->FinalMessage->text();
                QTimer::singleShot(0, form.get(), [act, state] {
                    act();
                    *state = 2;
                });
            }
            // Boxes that come up meanwhile (a turn started by the command) are answered as usual.
            if (w != first->data()) return hands(w);
            if (*state == 2) static_cast<TFinalDlg *>(w)->accept();
            return true;
        };
    }

  public:
    // The commands the cases send.
    void Close() { form->close(); }
    void New() { In().NewGameItem->trigger(); }
    void TenByTen()
    {
        Settings([](TSideDlg &d) {
            d.RadioButton8->setChecked(true);
            return true;
        });
    }
    void LevelThree()
    {
        Settings([](TSideDlg &d) {
            d.ComboBox5->setCurrentIndex(3);
            return true;
        });
    }
    void ComputerTakesColourTwo()
    {
        Settings([](TSideDlg &d) {
            d.RadioButton4->setChecked(true);
            return true;
        });
    }
    QStringList Finals() const
    {
        QStringList finals;
        for (const QString &s : answerer.seen)
            if (s.startsWith(QStringLiteral("final: ")) || s == QStringLiteral("statistics")) finals << s;
        return finals;
    }
};

TEST_F(TurnWaitsTest, CommandsWhileTheResultShowsLeaveTheGameCountedOnce)
{
    struct Case {
        const char *what;
        void (TurnWaitsTest::*act)();
        QStringList finals; // result and statistics boxes, in order
        std::int32_t count; // moves recorded afterwards
        bool over;
    };
    const Case cases[] = {
        // The program is ending: no statistics window comes up after the result.
        {"the window closes", &TurnWaitsTest::Close, {"final: Tie up"}, 1, true},
        {"New", &TurnWaitsTest::New, {"final: Tie up"}, 0, false},
        {"settings change the size", &TurnWaitsTest::TenByTen, {"final: Tie up"}, 0, false},
        // The ended game stays on the board: its statistics come up; an ended game asks nothing.
        {"settings change the level", &TurnWaitsTest::LevelThree, {"final: Tie up", "statistics"}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"options/anief", "no"}});
        SetPosition({".BW", "", "", "", "", "", "", "BBB"});
        ActInFirstBox([this, &c] { (this->*c.act)(); });
        ClickSquare(0, 0);
        EXPECT_EQ(Finals(), c.finals) << Finals().join(" / ").toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        EXPECT_EQ(History->Count, c.count);
        EXPECT_EQ(GameOver, c.over);
        // The tie is counted once, at 0-baby on 8 x 8 with the "Normal" engine.
        EXPECT_EQ(Counter(0), 1u);
        EXPECT_EQ(Counter(StatTies), 1u);
        for (std::size_t i = 16; i < StatTableSize; i += 4)
            ASSERT_EQ(Counter(i), 0u) << "offset " << i;
        form.reset();
        ResetStore();
        answerer.seen.clear();
    }
}

TEST_F(TurnWaitsTest, CommandsWhileAPassShowsEndTheComputersTurn)
{
    struct Case {
        const char *what;
        void (TurnWaitsTest::*act)();
        QStringList finals;
        std::int32_t count;
        std::int32_t side; // to move afterwards
        bool over;
    };
    const Case cases[] = {
        {"the window closes", &TurnWaitsTest::Close, {"final: Bright pass"}, 2, Black, true},
        {"New", &TurnWaitsTest::New, {"final: Bright pass"}, 0, White, false},
        {"settings change the size", &TurnWaitsTest::TenByTen, {"final: Bright pass"}, 0, White, false},
        // The new game's first move is the computer's, once.
        {"settings give the computer colour 2",
         &TurnWaitsTest::ComputerTakesColourTwo,
         {"final: Bright pass"},
         1,
         Black,
         false},
        // The game becomes practice and the computer's second move ends it, uncounted.
        {"settings change the level",
         &TurnWaitsTest::LevelThree,
         {"final: Bright pass", "final: Dark won 8 : 3"},
         3,
         White,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"options/anief", "no"}});
        SetPosition({"BWW", "", "", "", ".BW", "", "", "BWW"});
        replies = {QMessageBox::Yes};
        ActInFirstBox([this, &c] { (this->*c.act)(); });
        ClickSquare(0, 4);
        EXPECT_EQ(Finals(), c.finals) << Finals().join(" / ").toStdString();
        EXPECT_EQ(History->Count, c.count);
        EXPECT_EQ(SideToMove, c.side);
        EXPECT_EQ(GameOver, c.over);
        for (std::size_t i = 0; i < StatTableSize; i += 4)
            ASSERT_EQ(Counter(i), 0u) << "offset " << i;
        form.reset();
        ResetStore();
        answerer.seen.clear();
        boxes.clear();
    }
}

TEST_F(TurnWaitsTest, CommandsWhileTheComputersMoveWaitsForTheFlipLeaveOneTurn)
{
    struct Case {
        const char *what;
        void (TurnWaitsTest::*act)();
        std::int32_t count;
        std::int32_t side;
        bool over;
    };
    const Case cases[] = {
        {"the window closes", &TurnWaitsTest::Close, 1, Black, true},
        {"New", &TurnWaitsTest::New, 0, White, false},
        {"settings change the size", &TurnWaitsTest::TenByTen, 0, White, false},
        {"settings give the computer colour 2", &TurnWaitsTest::ComputerTakesColourTwo, 1, Black, false},
        // The game goes on as practice: the computer answers the human's move once.
        {"settings change the level", &TurnWaitsTest::LevelThree, 2, White, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        replies = {QMessageBox::Yes};
        bool acted = false;
        OnceInWait(*form, TReversiForm::TWaitKind::Flip, acted, [&] { (this->*c.act)(); });
        ClickSquare(2, 4);
        In().OnWaitPass = nullptr;
        ASSERT_TRUE(acted);
        EXPECT_TRUE(WaitUntil([&] { return !In().MoveAnimationEnabled; }));
        EXPECT_EQ(History->Count, c.count);
        EXPECT_EQ(SideToMove, c.side);
        EXPECT_EQ(GameOver, c.over);
        EXPECT_FALSE(form->TurnInProgress());
        form.reset();
        ResetStore();
        boxes.clear();
    }
}

TEST_F(TurnWaitsTest, TheWindowClosingWhileTheLevelQuestionIsOpenAppliesNothingMore)
{
    Start({{"options/anief", "no"}});
    ClickSquare(2, 4);
    ASSERT_EQ(History->Count, 2);
    const tBoard board = Boards[0];
    // The level question comes up; the window closes before it is answered Yes. The colour change of the
    // same dialog would restart the game with the computer's first move.
    answerer.custom = [this, hands = answerer.custom](QWidget *w) {
        if (qobject_cast<QMessageBox *>(w) && form->isVisible()) form->close();
        return hands(w);
    };
    replies = {QMessageBox::Yes};
    Settings([](TSideDlg &d) {
        d.ComboBox5->setCurrentIndex(3);
        d.RadioButton4->setChecked(true);
        return true;
    });
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(GameOver) << "a closed window takes no more moves";
    EXPECT_EQ(History->Count, 2);
    EXPECT_EQ(Boards[0], board);
    EXPECT_FALSE(In().MoveAnimationEnabled);
}
