// What arrives while the window waits: the peer's messages, a hang-up, local commands and presses on
// disabled controls, handled inside the wait for the local flip, the result box and the pass box, and
// inside the computer's search. Whatever happens, the board stays the replay of the history, both sides'
// boards agree, and a network game never reaches the statistics.
#include "net_fixture.h"

#include "platform/async_timer.h"
#include "support_qt/modal_answer.h"

#include <QFileDialog>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// A game that ends after nine moves with a wipe-out, the last made by colour 2.
const std::vector<std::int32_t> kWipeOut = {35, 34, 23, 26, 25, 36, 53, 24, 27};
// Eight moves after which colour 2 has no move and colour 3 has.
const std::vector<std::int32_t> kPassAfterEight = {35, 36, 37, 27, 53, 38, 18, 16};

// Runs act whenever the watched object gets an event of the given type, before the object handles it.
class TEventSpy : public QObject
{
  public:
    TEventSpy(QObject *watched, QEvent::Type type, std::function<void()> act)
        : type(type), act(std::move(act))
    {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type) act();
        return false;
    }

  private:
    QEvent::Type type;
    std::function<void()> act;
};

// A press on the middle of a widget, whatever its state.
void Press(QWidget *w)
{
    ClickAt(w, QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

class NetWaitsTest : public NetWindowTest
{
  protected:
    // A network game answered by the window; the caller's colour letter decides the window's colour.
    void Begin(TPeer &peer, const char *call, bool animation)
    {
        StartListening({{"options/anief", animation ? "yes" : "no"}});
        AnsweredGame(peer, call);
        model.Reset(BoardSize);
    }

    // Plays the first moves of line, each side in turn: the window by a click, the peer by its message.
    void PlayLine(TPeer &peer, const std::vector<std::int32_t> &line, std::size_t moves)
    {
        for (std::size_t i = 0; i < moves; ++i) {
            const std::int32_t sq = line[i];
            const std::int32_t before = History->Count;
            if (IsHumanTurn()) {
                ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
                ASSERT_TRUE(peer.Expect(MoveText(sq))) << "move " << i;
            } else {
                peer.Send(MoveText(sq));
            }
            ASSERT_TRUE(model.Play(sq)) << "move " << i;
            ASSERT_TRUE(Wait([&] { return History->Count == before + 1; })) << "move " << i;
        }
    }

    // Both sides see the same board, and it is the replay of the window's history.
    void ExpectOneGame(TPeer &peer)
    {
        EXPECT_TRUE(BoardIsHistoryReplay());
        EXPECT_EQ(AskBoard(peer), model.Text());
        EXPECT_TRUE(StatisticsUntouched());
    }

    // Something that reaches the window while it waits, and how to tell that it has arrived there.
    struct TEvent {
        const char *what;
        std::function<void(TPeer &)> act;
        std::function<bool(TPeer &)> arrived;
    };
    // While a peer's move waits for the flip, the messages after it wait in the window's queue.
    TEvent PeerSends(const char *what, std::string text)
    {
        return {what, [text](TPeer &p) { p.Send(text); },
                [this](TPeer &) { return !In().Net->Conversation.Queue().empty(); }};
    }
    TEvent LocalAct(const char *what, std::function<void()> act)
    {
        return {what, [act](TPeer &) { act(); }, [](TPeer &) { return true; }};
    }
    TEvent PeerHangsUp()
    {
        return {"hang-up", [](TPeer &p) { p.HangUp(); },
                [this](TPeer &) { return !In().Net->Conversation.State().connectflag; }};
    }
    // Inside a box the window handles the peer's messages at once. A fixed-length message is followed by
    // the board request, whose answer tells that both have been handled; the others show themselves.
    static TEvent PeerSendsThenAsks(const char *what, std::string text)
    {
        return {what, [text](TPeer &p) { p.Send(text + "F"); }, &GotBoardReply};
    }
    static bool GotBoardReply(TPeer &peer)
    {
        peer.Read();
        const std::size_t d = peer.got.find('D');
        return d != std::string::npos && peer.got.size() >= d + 1 + std::size_t(BoardSize * BoardSize);
    }
    static TEvent PeerRestarts()
    {
        return {"restart", [](TPeer &p) { p.Send("R"); },
                [](TPeer &) { return NetGame && !GameOver && History->Count == 0; }};
    }
    TEvent PeerChats(const char *line)
    {
        return {"chat", [line](TPeer &p) { p.Send(std::string("T") + line); },
                [this](TPeer &) { return !In().Net->SendDlg->Lines().isEmpty(); }};
    }

    // The next result or pass box makes the event happen and stays open until it has arrived; boxes
    // counts them. Other windows go to the usual hands.
    void HoldBoxesFor(const TEvent &event, TPeer &peer, int &boxes)
    {
        answerer.custom = [&event, &peer, &boxes, hands = answerer.custom](QWidget *w) {
            auto *box = qobject_cast<TFinalDlg *>(w);
            if (!box) return hands(w);
            if (box->property("held").isNull()) {
                box->setProperty("held", true);
                ++boxes;
                event.act(peer);
            }
            if (event.arrived(peer)) box->accept();
            return true;
        };
    }

    // The pictures from a copy of the program's, so that the test can take one away.
    void UseOwnPictures(const QTemporaryDir &folder)
    {
        ASSERT_TRUE(QDir().mkpath(folder.filePath("DATA")));
        const QDir data(ProgramFolderForTests() + "/DATA");
        for (const QString &name : data.entryList({"*.jpg"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(name), folder.filePath("DATA/" + name)));
        programFolder = folder.path();
    }
    // Saves a match as file from a window started with values: the first legal square and the computer's
    // answers. The store and the settings dialog are left clean for the next window.
    void SaveMatch(const Stored &values, const QString &file)
    {
        Start(values);
        const std::int32_t sq = FirstLegalSquare();
        ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
        ASSERT_TRUE(History->SaveToFile(file.toStdString()));
        form.reset();
        FreeSideDlg();
        ResetStore();
    }

    TPeerModel model;
};

TEST_F(NetWaitsTest, APeerMoveWaitingForTheLocalFlipMeetsTheGameItFinds)
{
    struct Case {
        TEvent event;
        bool moveStays; // the peer's move is on the board afterwards
        bool stillNetworked;
    };
    const std::int32_t first = kWipeOut[0], reply = kWipeOut[1];
    const std::vector<Case> cases = {
        {PeerSends("a second move, out of turn", MoveText(kWipeOut[2])), true, true},
        {PeerSends("restart", "R"), false, true},
        {PeerHangsUp(), false, false},
        {PeerSends("chat", "TThat was quick"), true, true},
        {PeerSends("board request", "F"), true, true},
        {PeerSends("a second call", "BW8AGAIN"), true, true},
        {PeerSends("go", "G"), true, true},
        {PeerSends("board", std::string("Dw").append(63, '+')), true, true},
        {LocalAct("New on this side", [this] { In().NewGameItem->trigger(); }), false, true},
        {LocalAct("Disconnect on this side", [this] { In().NetMenuDisconnect->trigger(); }), false, false},
        {LocalAct("a press on the disabled Undo button", [this] { Press(In().SpeedButtonUndo); }), true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event.what);
        TPeer peer;
        Begin(peer, "BB8FLIP", true); // the caller plays black: the window moves first
        onRemoteField = [](TRemoteField *d) { d->close(); };
        onSendDlg = [](TSendDlg *d) { d->reject(); };
        // The window's flip runs until the test ends it.
        In().AnimationTimer->SetEnabled(false);
        ClickSquare(ColumnOf(BoardSize, first), RowOf(BoardSize, first));
        ASSERT_TRUE(peer.Expect(MoveText(first)));
        ASSERT_TRUE(model.Play(first));
        ASSERT_TRUE(In().MoveAnimationEnabled);

        // The peer answers at once; while its move waits for the flip, the event arrives.
        bool injected = false;
        OnceInWait(*form, TReversiForm::TWaitKind::Flip, injected, [&] {
            c.event.act(peer);
            EXPECT_TRUE(Wait([&] { return c.event.arrived(peer); }));
            form->ResetAnimFlags();
        });
        peer.Send(MoveText(reply));
        ASSERT_TRUE(model.Play(reply));
        ASSERT_TRUE(Wait([&] { return injected; }));
        In().OnWaitPass = nullptr;

        if (c.stillNetworked) {
            // The messages held behind the move have all been handled once the board request is answered.
            const std::string board = AskBoard(peer);
            EXPECT_TRUE(NetGame);
            EXPECT_EQ(History->Count, c.moveStays ? 2 : 0);
            EXPECT_FALSE(GameOver);
            if (!c.moveStays) model.Reset(BoardSize);
            EXPECT_EQ(board, model.Text());
            ExpectOneGame(peer);
        } else {
            ASSERT_TRUE(Wait([] { return !NetGame; }));
            EXPECT_FALSE(GameOver) << "the local game that follows is playable";
            EXPECT_NE(Boards[0][reply], Black) << "the peer's move did not land on the local game";
            EXPECT_TRUE(BoardIsHistoryReplay());
            EXPECT_TRUE(StatisticsUntouched());
        }
        form.reset();
        ResetStore();
    }
}

TEST_F(NetWaitsTest, WhatArrivesWhileTheResultShowsMeetsAFinishedGame)
{
    struct Case {
        TEvent event;
        std::function<void(TPeer &)> check;
    };
    const std::vector<Case> cases = {
        {PeerRestarts(),
         [this](TPeer &peer) {
             model.Reset(BoardSize);
             ExpectOneGame(peer);
             EXPECT_TRUE(NetGame);
             EXPECT_FALSE(GameOver) << "the restarted game is playable";
             peer.Send(MoveText(kWipeOut[0]));
             EXPECT_TRUE(Wait([] { return History->Count == 1; }));
         }},
        {PeerHangsUp(),
         [this](TPeer &) {
             ASSERT_TRUE(Wait([] { return !NetGame; }));
             EXPECT_FALSE(GameOver) << "the local game that follows is playable";
             EXPECT_TRUE(StatisticsUntouched()) << "a network game is never counted";
             EXPECT_TRUE(BoardIsHistoryReplay());
             const std::int32_t before = History->Count;
             const std::int32_t sq = FirstLegalSquare();
             ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
             EXPECT_GT(History->Count, before);
         }},
        {PeerSendsThenAsks("a move after the end", MoveText(11)),
         [this](TPeer &peer) {
             ExpectOneGame(peer);
             EXPECT_TRUE(GameOver);
             EXPECT_EQ(History->Count, 9);
         }},
        {PeerChats("gg"),
         [this](TPeer &peer) {
             EXPECT_EQ(In().Net->SendDlg->Lines().value(0), ">>gg");
             ExpectOneGame(peer);
             EXPECT_TRUE(GameOver);
         }},
        {PeerSendsThenAsks("board request", ""), [this](TPeer &peer) { ExpectOneGame(peer); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event.what);
        TPeer peer;
        Begin(peer, "BW8RESULT", false); // the caller plays white and makes the last move
        onSendDlg = [](TSendDlg *d) { d->reject(); };
        PlayLine(peer, kWipeOut, 8);
        // The result box waits until the event has arrived, then closes.
        int boxes = 0;
        const auto hands = answerer.custom;
        HoldBoxesFor(c.event, peer, boxes);
        peer.Send(MoveText(kWipeOut[8]));
        ASSERT_TRUE(model.Play(kWipeOut[8]));
        ASSERT_TRUE(model.over);
        ASSERT_TRUE(Wait([&] { return boxes > 0 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(boxes, 1);
        c.check(peer);
        answerer.custom = hands;
        form.reset();
        ResetStore();
    }
}

TEST_F(NetWaitsTest, WhatArrivesWhileAPassShowsMeetsTheTurnAfterThePass)
{
    struct Case {
        TEvent event;
        bool restarted;
        bool stillNetworked;
    };
    const std::vector<Case> cases = {
        {PeerSendsThenAsks("a move of the side that passed", MoveText(11)), false, true},
        {PeerRestarts(), true, true},
        {PeerHangsUp(), false, false},
        {PeerChats("pass"), false, true},
        {PeerSendsThenAsks("board request", ""), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event.what);
        TPeer peer;
        Begin(peer, "BW8PASS", false); // the window plays colour 3 and makes the eighth move
        onSendDlg = [](TSendDlg *d) { d->reject(); };
        PlayLine(peer, kPassAfterEight, 7);
        int boxes = 0;
        const auto hands = answerer.custom;
        HoldBoxesFor(c.event, peer, boxes);
        const std::int32_t last = kPassAfterEight[7];
        ClickSquare(ColumnOf(BoardSize, last), RowOf(BoardSize, last));
        EXPECT_EQ(boxes, 1) << "the pass box showed";
        ASSERT_TRUE(model.Play(last));
        ASSERT_EQ(model.side, Black) << "colour 2 passes";
        answerer.custom = hands;
        if (c.stillNetworked) {
            if (c.restarted) model.Reset(BoardSize);
            ExpectOneGame(peer);
            EXPECT_TRUE(NetGame);
            EXPECT_FALSE(GameOver);
            EXPECT_EQ(History->Count, c.restarted ? 0 : 8);
            EXPECT_EQ(SideToMove, model.side);
        } else {
            ASSERT_TRUE(Wait([] { return !NetGame; }));
            EXPECT_FALSE(GameOver);
            EXPECT_TRUE(BoardIsHistoryReplay());
            EXPECT_TRUE(StatisticsUntouched());
        }
        form.reset();
        ResetStore();
    }
}

TEST_F(NetWaitsTest, ACallTakenWhileTheComputerThinksDropsItsAnswer)
{
    StartListening({{"options/gamet", "computer"}, {"options/youpl", "white"}, {"options/anief", "no"}});
    ASSERT_TRUE(VsComputer);
    TPeer peer;
    bool called = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Engine, called, [&] { AnsweredGame(peer, "BB8CALL"); });
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    In().OnWaitPass = nullptr;
    ASSERT_TRUE(called);
    ASSERT_TRUE(NetGame);
    EXPECT_EQ(History->Count, 0) << "the computer's answer stayed out of the network game";
    model.Reset(BoardSize);
    ExpectOneGame(peer);
    EXPECT_TRUE(In().ListMenuLoad->isEnabled() == false && In().HintItem->isEnabled() == false)
        << "the network game keeps its locks after the search";
}

// The settings dialog shows the network game's opponent and colour in its locked controls. When the peer
// leaves while it is open, Ok must not make them the local game's.
TEST_F(NetWaitsTest, SettingsConfirmedAfterThePeerLeftKeepTheLocalOpponentAndColour)
{
    StartListening({{"options/gamet", "computer"}, {"options/youpl", "black"}});
    const bool vsComputer = VsComputer;
    const std::int32_t side = PlayerSide;
    TPeer peer;
    AnsweredGame(peer, "BW8SETTINGS");
    ASSERT_NE(VsComputer, vsComputer);
    bool hungUp = false;
    const auto hands = answerer.custom;
    answerer.custom = [&](QWidget *w) {
        if (w != SideDlg) return hands(w);
        if (!hungUp) {
            hungUp = true;
            peer.HangUp();
        }
        // Once the local game is back the dialog is confirmed as it stands.
        if (!NetGame) SideDlg->BitBtn1->click();
        return true;
    };
    In().OptionsItem->trigger();
    answerer.custom = hands;
    ASSERT_TRUE(hungUp);
    EXPECT_TRUE(answerer.seen.contains("message: NETWORK: Opponent has abandonned a game."));
    EXPECT_FALSE(NetGame);
    EXPECT_EQ(VsComputer, vsComputer);
    EXPECT_EQ(PlayerSide, side);
    // What the dialog carries to the end of the program is the local game's too.
    EXPECT_EQ(SideDlg->Values().computerOpponent, vsComputer);
}

// The settings dialog, shown during a network game, holds the game's opponent and colour in its locked
// controls, and writes its controls when the program ends. A window closed (the program ended) before the
// game ends keeps the local game's opponent and colour for the next run, also when the dialog is still open.
TEST_F(NetWaitsTest, TheProgramEndingDuringANetworkGameKeepsTheLocalOpponentAndColour)
{
    struct Case {
        const char *what;
        bool closeInDialog; // the window closes while the dialog is open, else after it was left
        bool confirm;       // the dialog is left with Ok, else cancelled
    };
    const Case cases[] = {
        {"dialog cancelled, then the window closed", false, false},
        {"dialog confirmed, then the window closed", false, true},
        {"window closed while the dialog was open", true, false},
        {"window closed while the dialog was open, then Ok", true, true},
    };
    const auto hands = answerer.custom;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartListening({{"options/gamet", "computer"}, {"options/youpl", "black"}});
        TPeer peer;
        AnsweredGame(peer, "BW8SETTINGS");
        ASSERT_FALSE(VsComputer);
        answerer.custom = [&](QWidget *w) {
            if (w != SideDlg) return hands(w);
            if (c.closeInDialog) form->close();
            (c.confirm ? SideDlg->BitBtn1 : SideDlg->BitBtn2)->click();
            return true;
        };
        In().OptionsItem->trigger();
        answerer.custom = hands;
        if (!c.closeInDialog) form->close();
        form.reset();
        FreeSideDlg();
        EXPECT_EQ(StoredText("options", "gamet"), "computer");
        EXPECT_EQ(StoredText("options", "youpl"), "black");
        ResetStore();
    }
}

// A settings dialog open while a network game on the other board size starts shows that size in its
// locked buttons. Ok once the peer has left keeps the local game on the network game's size, as the local
// game after a network game always does.
TEST_F(NetWaitsTest, ASettingsDialogOpenWhileANetworkGameStartsFollowsItsSize)
{
    StartListening();
    ASSERT_EQ(BoardSize, 8);
    TPeer peer;
    AnswerCall(peer, "BW0OPEN", true); // 10 x 10
    int step = 0;
    bool shownTen = false, locked = false;
    std::int32_t count = -1;
    const auto hands = answerer.custom;
    answerer.custom = [&](QWidget *w) {
        if (w != SideDlg) return hands(w);
        if (step == 0) {
            step = 1;
            peer.Send("G");
        } else if (step == 1 && NetGame && !form->Reloading()) {
            step = 2;
            shownTen = SideDlg->RadioButton8->isChecked();
            locked = !SideDlg->RadioButton8->isEnabled() && !SideDlg->RadioButton7->isEnabled();
            peer.HangUp();
        } else if (step == 2 && !NetGame) {
            step = 3;
            count = History->Count;
            SideDlg->BitBtn1->click();
        }
        return true;
    };
    In().OptionsItem->trigger();
    answerer.custom = hands;
    ASSERT_EQ(step, 3);
    EXPECT_TRUE(shownTen);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(answerer.seen.contains("message: NETWORK: Opponent has abandonned a game."));
    EXPECT_FALSE(NetGame);
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(SqSize, 49);
    EXPECT_EQ(History->Count, count) << "Ok did not restart the local game";
    EXPECT_TRUE(SideDlg->RadioButton8->isChecked() && SideDlg->RadioButton8->isEnabled());
}

// Against another player the colour buttons of the settings dialog stay off, also once a call that locked
// the dialog's controls ends: refused, or after the game it brought.
TEST_F(NetWaitsTest, TheColourButtonsFollowTheOpponentAfterACall)
{
    for (const char *answer : {"N", "Y"}) {
        SCOPED_TRACE(answer);
        QTcpServer other;
        Store({{"options/gamet", "human"}});
        StartCalling(other, true, true);
        ASSERT_FALSE(VsComputer);
        ASSERT_FALSE(SideDlg->RadioButton3->isEnabled());
        In().NetMenuConnect->trigger();
        ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
        TPeer peer(other.nextPendingConnection());
        ASSERT_TRUE(peer.Expect("BW8"));
        peer.Send(answer);
        if (std::string(answer) == "Y") {
            ASSERT_TRUE(Wait([] { return NetGame; }));
            In().NetMenuDisconnect->trigger();
        }
        ASSERT_TRUE(Wait([this] { return NetMenuIdle(); }));
        EXPECT_TRUE(SideDlg->RadioButton2->isChecked());
        EXPECT_TRUE(SideDlg->RadioButton1->isEnabled());
        EXPECT_FALSE(SideDlg->RadioButton3->isEnabled());
        EXPECT_FALSE(SideDlg->RadioButton4->isEnabled());
        form.reset();
        FreeSideDlg();
    }
}

// While a call connects the window stays live: the call dialog may be opened again, changed and
// cancelled. The call that connects offers the colour and size it was placed with.
TEST_F(NetWaitsTest, ACallConnectsWithTheColourAndSizeItWasPlacedWith)
{
    QTcpServer other;
    StartCalling(other, true, true);
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(In().Net->Conversation.State().justconnecting);
    // Opened again at once and switched to the other colour and size as it shows; the call connects
    // meanwhile, then the dialog is cancelled.
    TCallDlg *dlg = In().Net->CallDlg;
    TEventSpy shows(dlg, QEvent::Show, [dlg] {
        dlg->CallNetBlack->setChecked(true);
        dlg->CallNetSize10->setChecked(true);
    });
    onCallDlg = [this](TCallDlg *d) {
        EXPECT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        d->CancelBtn->click();
    };
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
    TPeer peer(other.nextPendingConnection());
    EXPECT_TRUE(peer.Expect("B"));
    EXPECT_EQ(peer.got.substr(0, 2), "W8");
    EXPECT_TRUE(CallWhite && Call8x8);
    // The peer accepts: the game is the one called for.
    peer.Send("Y");
    ASSERT_TRUE(Wait([] { return NetGame; }));
    EXPECT_EQ(BoardSize, 8);
    EXPECT_EQ(PlayerSide, White);
}

// The question whether to abort the game for a dropped match waits: the peer hangs up meanwhile, and
// another calls and is taken. Yes then ends neither: the game it asked about is gone, and nobody was asked
// about the new one, which goes on; the match is not opened over it.
TEST_F(NetWaitsTest, YesToAbortingAGameThatEndedWhileAskingLeavesTheNextPeerAlone)
{
    StartListening();
    QTemporaryDir dir;
    const QString match = dir.filePath(QStringLiteral("m.vlg"));
    ASSERT_TRUE(History->SaveToFile(match.toStdString()));
    TPeer first, second;
    AnsweredGame(first, "BB8FIRST");

    int stage = 0;
    onCallReq = [](TCallReq *d) { d->OkBtn->click(); };
    answerer.custom = [&, hands = answerer.custom](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || box->text() != QStringLiteral("NETWORK: Do you want abort network game?"))
            return hands(w);
        if (stage == 0) {
            first.HangUp();
            ++stage;
        } else if (stage == 1 && !In().Net->Conversation.State().connectflag) {
            second.sock->connectToHost(QHostAddress::LocalHost, WindowPort());
            ++stage;
        } else if (stage == 2 && In().Net->Conversation.State().connectflag) {
            second.Send("BW8SECOND");
            ++stage;
        } else if (stage == 3 && second.got.find('Y') != std::string::npos) {
            second.Send("G");
            ++stage;
        } else if (stage == 4 && NetGame) {
            box->button(QMessageBox::Yes)->click();
            ++stage;
        }
        return true;
    };
    form->WMDropFiles({match});
    ASSERT_EQ(stage, 5);
    Settle();
    EXPECT_TRUE(NetGame && In().Net->Conversation.State().connectflag);
    EXPECT_EQ(second.sock->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(PlayerSide, Black); // the second caller plays white
    EXPECT_EQ(History->Count, 0);
}

TEST_F(NetWaitsTest, APeerMoveDuringAReloadWaitsAndIsPlayedAfterIt)
{
    TPeer peer;
    Begin(peer, "BW8RELOAD", false); // the peer has white and moves first
    std::atomic<bool> release{false};
    SlowReload(*form, release);
    bool sent = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Skins, sent, [&] {
        peer.Send(MoveText(kWipeOut[0]));
        EXPECT_TRUE(Wait([this] { return !In().Net->Conversation.Queue().empty(); }));
        EXPECT_EQ(History->Count, 0) << "the move waits for the pictures";
        release = true;
    });
    (FigureSet == 0 ? In().SelFig2 : In().SelFig1)->trigger();
    In().OnWaitPass = nullptr;
    In().OnSkinReload = nullptr;
    ASSERT_TRUE(sent);
    ASSERT_TRUE(model.Play(kWipeOut[0]));
    ASSERT_TRUE(Wait([] { return History->Count == 1; }));
    ExpectOneGame(peer);
}

TEST_F(NetWaitsTest, APeerThatLeavesWhileTheBoardIsResizedLeavesALocalGameOnTheNewSize)
{
    StartListening();
    ASSERT_EQ(BoardSize, 8);
    TPeer peer;
    std::atomic<bool> release{false};
    SlowReload(*form, release);
    bool left = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Skins, left, [&] {
        peer.HangUp();
        EXPECT_TRUE(Wait([this] { return !In().Net->Conversation.State().connectflag; }));
        release = true;
    });
    AnswerCall(peer, "BW0LEAVER", true); // 10 x 10
    peer.Send("G");
    ASSERT_TRUE(Wait([&] { return left && !form->Reloading(); }));
    In().OnWaitPass = nullptr;
    In().OnSkinReload = nullptr;
    EXPECT_FALSE(NetGame);
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(SqSize, 49);
    EXPECT_FALSE(GameOver);
    EXPECT_TRUE(BoardIsHistoryReplay());
    EXPECT_TRUE(StatisticsUntouched());
    EXPECT_TRUE(answerer.seen.contains("message: NETWORK: Opponent has abandonned a game."));
    // The local game is playable on the new board.
    const std::int32_t before = History->Count;
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    EXPECT_GT(History->Count, before);
}

// The call asks for the other board size and one of its pictures can no longer be read: the failure is named
// in a box while the network game is being set up. The peer, which has white, plays its first move meanwhile;
// that move waits for the game and is played in it.
TEST_F(NetWaitsTest, APeerMoveWhileAFailedResizeIsReportedWaitsForTheNetworkGame)
{
    QTemporaryDir folder;
    UseOwnPictures(folder);
    StartListening();
    ASSERT_EQ(BoardSize, 8);
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("DATA/Help%1.jpg").arg(HelpSet + 1))));
    TPeer peer;
    AnswerCall(peer, "BW0FAILED", true); // 10 x 10, the peer plays white
    model.Reset(10);
    std::int32_t first = NoMove;
    for (std::int32_t sq = 0; first == NoMove && sq < static_cast<std::int32_t>(model.board.size()); ++sq)
        if (model.Legal(sq)) first = sq;
    ASSERT_NE(first, NoMove);

    // The box stays open until the move and a board request behind it have been read: handled (the request
    // is answered) or waiting in the queue.
    bool sent = false;
    answerer.custom = [&, hands = answerer.custom](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->text().startsWith(QStringLiteral("ERROR: The board pictures could not be loaded.")))
            return hands(w);
        if (!sent) {
            sent = true;
            peer.Send(MoveText(first) + "F");
        }
        if (GotBoardReply(peer) || In().Net->Conversation.Queue().size() == 2) box->accept();
        return true;
    };
    peer.Send("G");
    ASSERT_TRUE(Wait([&] { return sent && NetGame && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(BoardSize, 10);
    ASSERT_TRUE(model.Play(first));
    EXPECT_TRUE(Wait([] { return History->Count == 1; })) << "the peer's first move is on the board";
    ExpectOneGame(peer);
}

// The peer says a last line and hangs up while a wait holds its messages: its move waiting for the local
// flip, or a reload of the pictures. The game ends; what the peer said is still heard.
TEST_F(NetWaitsTest, APeersLastLineIsHeardAlsoWhileAWaitHoldsItsMessages)
{
    struct Case {
        const char *what;
        TReversiForm::TWaitKind wait;
        const char *call;
        bool animation;
        std::function<void(TPeer &)> startWait;
    };
    const std::vector<Case> cases = {
        {"a peer move waiting for the flip", TReversiForm::TWaitKind::Flip, "BB8LAST", true,
         [this](TPeer &peer) {
             In().AnimationTimer->SetEnabled(false);
             const std::int32_t first = kWipeOut[0];
             ClickSquare(ColumnOf(BoardSize, first), RowOf(BoardSize, first));
             ASSERT_TRUE(peer.Expect(MoveText(first)));
             peer.Send(MoveText(kWipeOut[1]));
         }},
        {"a reload", TReversiForm::TWaitKind::Skins, "BW8LAST", false,
         [this](TPeer &) { (FigureSet == 0 ? In().SelFig2 : In().SelFig1)->trigger(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPeer peer;
        Begin(peer, c.call, c.animation);
        onSendDlg = [](TSendDlg *d) { d->reject(); };
        std::atomic<bool> release{false};
        SlowReload(*form, release);
        bool said = false;
        OnceInWait(*form, c.wait, said, [&] {
            peer.Send("Tbye");
            peer.HangUp();
            EXPECT_TRUE(Wait([this] { return !In().Net->Conversation.State().connectflag; }));
            release = true;
            form->ResetAnimFlags();
        });
        c.startWait(peer);
        ASSERT_TRUE(Wait([&] { return said && !form->TurnInProgress(); }));
        In().OnWaitPass = nullptr;
        In().OnSkinReload = nullptr;
        EXPECT_FALSE(NetGame);
        EXPECT_EQ(In().Net->SendDlg->Lines(), QStringList{">>bye"});
        form.reset();
        ResetStore();
    }
}

// A call connects, but the port this copy listened on has been taken meanwhile: that listening cannot come
// back is said in a box. The copy called drops the line while the box shows; the call is over, and the window
// is left idle, listening to nobody.
TEST_F(NetWaitsTest, ACallThatDropsWhileListeningFailsToComeBackIsOver)
{
    // Both copies use one port number; the called copy lives on another loopback address.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress("127.0.0.2"), 0));
    const quint16 port = other.serverPort();
    StartListening({{"net/port", QString::number(port)}});
    onCallDlg = [](TCallDlg *d) {
        d->NetCallAddress->setText("127.0.0.2");
        d->OKBtn->click();
    };
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(In().Net->Conversation.State().needreopensrv);
    QTcpServer taker;
    ASSERT_TRUE(taker.listen(QHostAddress::LocalHost, port));

    std::unique_ptr<TPeer> called;
    answerer.custom = [&, hands = answerer.custom](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || box->text() != QStringLiteral("NETWORK: Cannot enable listing!")) return hands(w);
        if (!called && other.hasPendingConnections()) {
            called = std::make_unique<TPeer>(other.nextPendingConnection());
            called->HangUp();
        }
        if (called && !In().Net->RevClientSocket) box->accept();
        return true;
    };
    ASSERT_TRUE(Wait([&] { return called && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(In().Net->Conversation.State().connectflag || In().Net->Conversation.State().justconnecting);
    EXPECT_TRUE(NetMenuIdle());
    EXPECT_FALSE(NetGame);
}

// A match of the other board size is opened while one of its pictures can no longer be read: the failure is
// named in a box after the reload. A call is taken meanwhile, its game ends at once, and the local game that
// follows has begun when the box closes. The match went with the history the network game replaced: it is
// not opened over the local game, which plays on.
TEST_F(NetWaitsTest, AMatchIsNotOpenedOverTheGamesThatCameWhileItsPictureFailureShowed)
{
    QTemporaryDir folder;
    const QString match = folder.filePath("ten.vlg");
    // The computer has colour 2 in the match, and so in the local games after it.
    SaveMatch({{"options/brdim", "10"}, {"options/youpl", "black"}, {"options/anief", "no"}}, match);
    UseOwnPictures(folder);
    StartListening();
    ASSERT_EQ(BoardSize, 8);
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("DATA/Help%1.jpg").arg(HelpSet + 1))));

    TPeer peer;
    onCallReq = [](TCallReq *d) { d->OkBtn->click(); };
    int stage = 0;
    answerer.custom = [&, hands = answerer.custom](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->text().startsWith(QStringLiteral("ERROR: The board pictures could not be loaded.")))
            return hands(w);
        if (stage == 0) {
            peer.sock->connectToHost(QHostAddress::LocalHost, WindowPort());
            ++stage;
        } else if (stage == 1 && In().Net->Conversation.State().connectflag) {
            peer.Send("BW0GONE"); // 10 x 10, as the match
            ++stage;
        } else if (stage == 2 && peer.got.find('Y') != std::string::npos) {
            peer.Send("G");
            ++stage;
        } else if (stage == 3 && NetGame) {
            peer.HangUp();
            ++stage;
        } else if (stage == 4 && !In().Net->Conversation.State().connectflag && History->Count == 1) {
            box->accept(); // the computer has opened the local game
            ++stage;
        }
        return true;
    };
    EXPECT_FALSE(form->LoadMatch(match));
    ASSERT_EQ(stage, 5);
    EXPECT_TRUE(answerer.seen.contains("message: NETWORK: Opponent has abandonned a game."));
    EXPECT_FALSE(NetGame);
    EXPECT_FALSE(In().UndoRedoF) << "the local game is played, not browsed";
    EXPECT_EQ(History->Count, 1);
    EXPECT_EQ(History->Position, 1);
    EXPECT_TRUE(BoardIsHistoryReplay());
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    EXPECT_EQ(History->Count, 3) << "the human's move and the computer's answer";
}

// The window closes (the session ends) while a match is being chosen: in the Open dialog, or in the question
// whether to end the game of the caller connected for a dropped match. The closed window opens no match: its
// game stays, and the settings written at the end are not the match's.
TEST_F(NetWaitsTest, AWindowClosedWhileAMatchIsChosenOpensNone)
{
    QTemporaryDir folder;
    const QString match = folder.filePath("m.vlg");
    SaveMatch({{"options/level", "3"}, {"options/youpl", "black"}, {"options/anief", "no"}}, match);
    struct Case {
        const char *what;
        bool caller; // a caller is connected: the window asks whether to end its game
        std::function<void()> open;
        std::function<bool(QWidget *)> answer; // answers the window the close comes in; false for others
    };
    const std::vector<Case> cases = {
        {"the Open dialog", false, [this] { In().ListMenuLoad->trigger(); },
         [this, &match](QWidget *w) {
             auto *dlg = qobject_cast<QFileDialog *>(w);
             if (!dlg) return false;
             form->close();
             if (QWidget *focused = dlg->focusWidget()) focused->clearFocus();
             dlg->selectFile(match);
             static_cast<QDialog *>(dlg)->accept();
             return true;
         }},
        {"the question whether to end the game", true, [this, &match] { form->WMDropFiles({match}); },
         [this](QWidget *w) {
             auto *box = qobject_cast<QMessageBox *>(w);
             if (!box || box->text() != QStringLiteral("NETWORK: Do you want abort network game?"))
                 return false;
             form->close();
             box->button(QMessageBox::Yes)->click();
             return true;
         }},
    };
    const auto hands = answerer.custom;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartListening({{"options/level", "5"}});
        TPeer peer;
        if (c.caller) {
            ASSERT_TRUE(peer.Connect(WindowPort()));
            ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        }
        const std::int32_t count = History->Count;
        const tBoard board = Boards[0];
        answerer.custom = [&c, hands](QWidget *w) { return c.answer(w) || hands(w); };
        c.open();
        answerer.custom = hands;
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(History->Count, count);
        EXPECT_EQ(Boards[0], board);
        form.reset();
        FreeSideDlg();
        EXPECT_EQ(StoredText("options", "level"), "5");
        ResetStore();
    }
}

// The window closes (the session ends) while one of its dialogs is still open, so the program has not ended
// yet. A closed window takes no call: a caller then found it coming back to the screen, taken for a game it
// would never play. Its peer, in a game or only connected, learns at once that it is over instead of waiting;
// hanging up on it afterwards (Yes to ending its game for a dropped match) opens no listening again.
TEST_F(NetWaitsTest, AClosedWindowTakesNoCallAndHangsUpOnItsPeer)
{
    struct Case {
        const char *what;
        bool game;                        // a network game runs, else a caller is only connected
        std::function<void()> afterClose; // what the closed window still does
    };
    const Case cases[] = {
        {"a game", true, [] {}},
        {"a connected caller", false, [] {}},
        {"a connected caller hung up on", false, [this] { form->NetMenuDisconnectClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartListening();
        const quint16 port = WindowPort();
        TPeer peer;
        if (c.game) {
            AnsweredGame(peer, "BW8PEER");
        } else {
            ASSERT_TRUE(peer.Connect(port));
            ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        }
        bool asked = false;
        onShowIP = [&](TShowIPDlg *d) {
            asked = true;
            form->close();
            c.afterClose();
            EXPECT_TRUE(peer.Closed());
            TPeer caller;
            caller.sock->connectToHost(QHostAddress::LocalHost, port);
            Wait([&] {
                return In().Net->Conversation.State().connectflag ||
                       caller.sock->state() == QAbstractSocket::UnconnectedState;
            });
            Settle();
            EXPECT_FALSE(In().Net->Conversation.State().connectflag);
            EXPECT_FALSE(form->isVisible()) << "the closed window came back";
            EXPECT_FALSE(In().Net->RevServerSocket->isListening());
            d->reject();
        };
        In().NetMenuShowIP->trigger();
        EXPECT_TRUE(asked);
        form.reset();
        FreeSideDlg();
        ResetStore();
    }
}

// A network game that began with no search under way ends with the peer leaving. The first computer move of
// the local game after it, its opening or its answer to the first click, gives the pointer back as every
// other one does: without the flip's animation nothing else would until the pointer moves.
TEST_F(NetWaitsTest, TheComputersFirstMoveAfterANetworkGameGivesThePointerBack)
{
    struct Case {
        const char *what;
        const char *humanPlays;
        std::int32_t moves; // recorded once the computer has moved
    };
    for (const Case &c : {Case{"the computer opens", "black", 1}, Case{"the computer answers", "white", 2}}) {
        SCOPED_TRACE(c.what);
        StartListening({{"options/gamet", "computer"}, {"options/youpl", c.humanPlays}});
        TPeer peer;
        AnsweredGame(peer, "BW8POINTER");
        peer.HangUp();
        ASSERT_TRUE(Wait([this] {
            return answerer.seen.contains("message: NETWORK: Opponent has abandonned a game.") &&
                   !QApplication::activeModalWidget();
        }));
        ASSERT_FALSE(NetGame);
        if (History->Count == 0) {
            const std::int32_t sq = FirstLegalSquare();
            ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
        }
        EXPECT_EQ(History->Count, c.moves);
        EXPECT_NE(SideToMove, PlayerSide) << "the human's turn";
        EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
        form.reset();
        ResetStore();
        answerer.seen.clear();
    }
}

class DisabledControlsTest : public WindowTest
{
};

TEST_F(DisabledControlsTest, APressOnADisabledControlWhileTheComputerAnswersDoesNothing)
{
    struct Case {
        const char *what;
        std::function<void(TReversiForm &)> press;
    };
    const std::vector<Case> cases = {
        {"Undo button", [](TReversiForm &f) { Press(In(f).SpeedButtonUndo); }},
        {"Redo button", [](TReversiForm &f) { Press(In(f).SpeedButtonRedo); }},
        {"Undo held until it repeats",
         [](TReversiForm &f) {
             f.SpeedButtonUndoMouseDown();
             f.DelayTimerTimer();
             f.RepeatTimerTimer();
             f.SpeedButtonUndoMouseUp();
         }},
        {"Undo menu item", [](TReversiForm &f) { In(f).ListMenuUndoMove->trigger(); }},
        {"Undo command", [](TReversiForm &f) { f.ListMenuUndoMoveClick(); }},
        {"Redo command", [](TReversiForm &f) { f.ListMenuRedoMoveClick(); }},
        {"a row of the move list", [](TReversiForm &f) { f.MovesListBoxMouseDown(Qt::LeftButton, 5, 2); }},
        {"continue from this position", [](TReversiForm &f) { f.SpeedButtonFromThisClick(); }},
        {"continue from the last position", [](TReversiForm &f) { f.SpeedButtonFromEndClick(); }},
        {"Open", [](TReversiForm &f) { f.ListMenuLoadClick(); }},
        {"a click on the board", [](TReversiForm &f) { f.FormClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Start({{"options/gamet", "computer"}, {"options/youpl", "white"}, {"options/anief", "yes"}});
        In().AnimationTimer->SetEnabled(false);
        bool pressed = false;
        OnceInWait(*form, TReversiForm::TWaitKind::Flip, pressed, [&] {
            EXPECT_FALSE(In().SpeedButtonUndo->isEnabled() || In().ListMenuUndoMove->isEnabled());
            c.press(*form);
            form->ResetAnimFlags();
        });
        const std::int32_t sq = FirstLegalSquare();
        ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
        In().OnWaitPass = nullptr;
        EXPECT_TRUE(pressed);
        EXPECT_EQ(History->Count, 2) << "the computer's answer is on the board";
        EXPECT_FALSE(In().UndoRedoF);
        EXPECT_EQ(SideToMove, White);
        EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join('\n').toStdString();
        form.reset();
        ResetStore();
    }
}
