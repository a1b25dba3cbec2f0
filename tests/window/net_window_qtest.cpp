// Network play through the real main window, against a scripted peer on the loopback address: calling
// and answering, refusal, busy and time-out, the agreed colours and size, moves both ways, restart, chat
// (also split by the network), the peer's board, hang-ups, malformed messages, the command line and the
// local addresses.
#include "net_fixture.h"
#include "window/dialogs/net_dialogs.h"

#include <QClipboard>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TEST_F(NetWindowTest, AnsweredCallPlaysMovesBothWaysRestartsAndEndsAbandoned)
{
    StartListening({{"options/gamet", "computer"}, {"options/youpl", "black"}});
    const bool localVsComputer = VsComputer;
    const std::int32_t localSide = PlayerSide;
    TPeer peer;
    ASSERT_TRUE(peer.Connect(WindowPort()));
    ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
    EXPECT_TRUE(In().Net->Conversation.State().isserver);
    EXPECT_TRUE(NetMenuConnected());

    // The caller plays white on 8 x 8, so this side gets black.
    AnsweredGame(peer, "BW8PEERHOST");
    EXPECT_EQ(callShown,
              (QStringList{"\"PEERHOST\"", "\"" + QString::fromStdString(BlackName) + "\"", "\"8 x 8\""}));
    EXPECT_EQ(form->windowTitle(), QString::fromStdString(GameTitle) + " + PEERHOST");
    EXPECT_EQ(PlayerSide, Black);
    EXPECT_FALSE(VsComputer);
    EXPECT_EQ(BoardSize, 8);
    EXPECT_TRUE(LocalControlsLocked());
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor) << "black waits for the peer's first move";
    EXPECT_EQ(Panel(2), "Move 0/0");

    // A click on the peer's turn does nothing.
    const std::int32_t first = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, first), RowOf(BoardSize, first));
    EXPECT_EQ(History->Count, 0);
    // The peer's move, then the local answer goes out.
    peer.Send(MoveText(first));
    ASSERT_TRUE(Wait([] { return History->Count == 1; }));
    EXPECT_EQ(SideToMove, Black);
    const std::int32_t answer = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, answer), RowOf(BoardSize, answer));
    EXPECT_EQ(History->Count, 2);
    EXPECT_TRUE(peer.Expect(MoveText(answer)));
    EXPECT_FALSE(In().ListMenuUndoMove->isEnabled()) << "no undo in a network game";

    // Restart: a fresh game with the same colours.
    peer.Send("R");
    ASSERT_TRUE(Wait([] { return History->Count == 0; }));
    EXPECT_TRUE(NetGame);
    EXPECT_EQ(PlayerSide, Black);

    // The peer hangs up: an abandoned game, and the local game comes back.
    peer.HangUp();
    ASSERT_TRUE(Wait([] { return !NetGame; }));
    EXPECT_TRUE(
        Wait([this] { return answerer.seen.contains("message: NETWORK: Opponent has abandonned a game."); }));
    EXPECT_TRUE(NetMenuIdle());
    EXPECT_EQ(form->windowTitle(), QString::fromStdString(GameTitle));
    EXPECT_TRUE(In().HintItem->isEnabled());
    EXPECT_TRUE(SideDlg->RadioButton1->isEnabled());
    EXPECT_EQ(VsComputer, localVsComputer);
    EXPECT_EQ(PlayerSide, localSide);
    EXPECT_TRUE(In().Net->RevServerSocket->isListening());
}

TEST_F(NetWindowTest, MalformedOrUntimelyPeerMessagesChangeNothing)
{
    StartListening();
    TPeer peer;
    ASSERT_TRUE(peer.Connect(WindowPort()));
    ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
    // Before any call: no game starts on "G" or "R", no move is played, garbage is dropped.
    peer.Send("G");
    Settle();
    peer.Send("R");
    Settle();
    peer.Send("M23xyzY");
    Settle();
    EXPECT_FALSE(NetGame);
    EXPECT_EQ(History->Count, 0);
    EXPECT_TRUE(callShown.isEmpty());

    // The caller plays black, so this side has white and moves first.
    AnsweredGame(peer, "BB8X");
    ASSERT_EQ(PlayerSide, White);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    // A move on this side's turn, even a legal one, is not the peer's to make.
    const std::int32_t legal = FirstLegalSquare();
    peer.Send(MoveText(legal));
    Settle();
    EXPECT_EQ(History->Count, 0);
    ClickSquare(ColumnOf(BoardSize, legal), RowOf(BoardSize, legal));
    ASSERT_TRUE(peer.Expect(MoveText(legal)));
    ASSERT_EQ(SideToMove, Black);
    // Off the board, not digits, cut short, illegal: all refused.
    const tBoard before = Boards[0];
    for (const std::string bad : {"M88", "M9", "M::", "M//", "M00", "B", "Dwwww"}) {
        SCOPED_TRACE(bad);
        peer.Send(bad);
        Settle(100);
    }
    Settle(600); // a short move waits a moment for its rest
    EXPECT_TRUE(Boards[0] == before);
    EXPECT_EQ(History->Count, 1);
    EXPECT_EQ(callShown.size(), 3) << "a second call is not asked";
    // A move cut short still lets the next message through.
    const std::int32_t reply = FirstLegalSquare();
    peer.Send("M8F");
    peer.Send(MoveText(reply));
    ASSERT_TRUE(Wait([] { return History->Count == 2; }));
    EXPECT_TRUE(NetGame);
}

TEST_F(NetWindowTest, RefusalTimeOutAndCallerHangingUpWhileAsked)
{
    StartListening();
    {
        TPeer peer;
        AnswerCall(peer, "BW0ME", false);
        EXPECT_FALSE(In().Net->Conversation.State().connectflag);
        EXPECT_TRUE(NetMenuConnected()) << "the connection stays open until the caller hangs up";
        peer.HangUp();
        ASSERT_TRUE(Wait([this] { return NetMenuIdle(); }));
        EXPECT_FALSE(answerer.seen.join('\n').contains("abandonned"));
    }
    {
        // Nobody answers: the No button counts down and the call is refused at 30 seconds.
        TPeer peer;
        QStringList counts;
        onCallReq = [&counts](TCallReq *d) {
            for (int tick = 1; tick <= 300 && d->isVisible(); ++tick) {
                d->ReqTimerTimer();
                if (tick == 1 || tick == 10 || tick == 299) counts << d->CancelBtn->text();
            }
        };
        ASSERT_TRUE(peer.Connect(WindowPort()));
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        peer.Send("BW8ME");
        ASSERT_TRUE(peer.Expect("N"));
        EXPECT_EQ(counts, (QStringList{"No=30", "No=29", "No=1"}));
        EXPECT_FALSE(In().Net->CallReq->processing);
        peer.HangUp();
        ASSERT_TRUE(Wait([this] { return NetMenuIdle(); }));
    }
    {
        // The caller gives up while the call is being asked: the dialog closes, nothing goes out.
        // (The dialog's modal loop runs below the test, so the test acts from inside it.)
        TPeer peer;
        bool asked = false;
        onCallReq = [&](TCallReq *) {
            if (!asked) peer.HangUp();
            asked = true;
        };
        ASSERT_TRUE(peer.Connect(WindowPort()));
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        peer.Send("BW8ME");
        ASSERT_TRUE(Wait([&] { return asked && !In().Net->CallReq->isVisible(); }));
        EXPECT_TRUE(NetMenuIdle());
        EXPECT_FALSE(NetGame);
        EXPECT_EQ(peer.got, "");
    }
    {
        // The caller hangs up right after its call, before the call was read whole: it gave up before
        // any answer, and no game was ever started.
        TPeer peer;
        onCallReq = [](TCallReq *d) { d->reject(); };
        ASSERT_TRUE(peer.Connect(WindowPort()));
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        peer.Send("BW8AUDIT");
        Settle(100);
        peer.HangUp();
        ASSERT_TRUE(Wait([this] { return NetMenuIdle(); }));
        Settle(PeerQuietMs + 100);
        EXPECT_FALSE(In().Net->CallReq->isVisible());
    }
    EXPECT_FALSE(answerer.seen.join('\n').contains("NETWORK"));
}

// The caller's name is the peer's text: the incoming-call dialog shows it as it came, also where it looks
// like markup, which would otherwise hide its tags and format the rest, and whole, its closing quote
// included, also when it is 15 of the widest letters.
TEST_F(NetWindowTest, CallersNameShowsWholeAsItCame)
{
    StartListening();
    const struct {
        const char *wire;
        QString shown;
    } names[] = {
        {"WWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWW"},
        {"\x89\x89\x89\x89\x89\x89\x89\x89\x89\x89\x89\x89\x89\x89\x89", QString(15, QChar(0x2030))},
        {"<b></b>x", "<b></b>x"},
        {"a<i>b</i>c", "a<i>b</i>c"},
    };
    for (const auto &name : names) {
        SCOPED_TRACE(name.wire);
        TPeer peer;
        QString text;
        QRect label, frame, dialog, ok, cancel;
        int needed = 0;
        onCallReq = [&](TCallReq *d) {
            text = d->ReqLabel->text();
            label = d->ReqLabel->geometry();
            frame = d->Bevel1->geometry();
            dialog = d->rect();
            ok = d->OkBtn->geometry();
            cancel = d->CancelBtn->geometry();
            needed = d->ReqLabel->fontMetrics().horizontalAdvance(text);
            d->CancelBtn->click();
        };
        ASSERT_TRUE(peer.Connect(WindowPort()));
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        peer.Send(std::string("BW8") + name.wire);
        ASSERT_TRUE(peer.Expect("N"));
        EXPECT_EQ(text, QStringLiteral("\"%1\"").arg(name.shown));
        EXPECT_GE(label.width(), needed) << "the name's characters are not all shown";
        EXPECT_TRUE(frame.contains(label)) << "the name runs past the frame";
        EXPECT_TRUE(dialog.contains(frame));
        EXPECT_LE(std::abs(ok.left() - (dialog.width() - 1 - cancel.right())), 1) << "the buttons centred";
        peer.HangUp();
        ASSERT_TRUE(Wait([this] { return NetMenuIdle(); }));
    }
    // A short name after a wide one: the dialog is as it was made.
    EXPECT_EQ(In().Net->CallReq->width(), 313);
}

TEST_F(NetWindowTest, SecondCallerIsAnsweredBusyAndItsHangUpLeavesTheGame)
{
    StartListening();
    TPeer peer;
    AnsweredGame(peer, "BW8FIRST");
    TPeer second;
    ASSERT_TRUE(second.Connect(WindowPort()));
    ASSERT_TRUE(second.Expect("A"));
    // Whatever the busy caller says is not heard.
    second.Send("BW8SECOND");
    second.Send("R");
    Settle();
    EXPECT_EQ(callShown.size(), 3);
    second.HangUp();
    Settle();
    EXPECT_TRUE(NetGame);
    EXPECT_TRUE(In().Net->Conversation.State().connectflag);
    // The game goes on with the first caller.
    const std::int32_t first = FirstLegalSquare();
    peer.Send(MoveText(first));
    ASSERT_TRUE(Wait([] { return History->Count == 1; }));
}

TEST_F(NetWindowTest, CallPlacedAgreesOnColourAndSizeAndHangsUpWithoutAbandoning)
{
    QTcpServer other;
    StartCalling(other, false, false);
    ASSERT_EQ(BoardSize, 8);
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
    TPeer peer(other.nextPendingConnection());
    // The call: black, 10 x 10, this computer's name.
    ASSERT_TRUE(peer.Expect("BB0"));
    ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
    EXPECT_FALSE(In().Net->Conversation.State().isserver);
    EXPECT_FALSE(In().Net->Conversation.State().justconnecting);
    EXPECT_FALSE(CallWhite);
    EXPECT_FALSE(Call8x8);
    EXPECT_TRUE(NetMenuConnected());
    EXPECT_FALSE(BusyAnimationRunning);

    peer.Send("Y");
    ASSERT_TRUE(peer.Expect("G"));
    ASSERT_TRUE(Wait([] { return NetGame; }));
    EXPECT_EQ(form->windowTitle(), QString::fromStdString(GameTitle) + " + 127.0.0.1");
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(SqSize, 49);
    EXPECT_EQ(In().BoardArea->width(), 530);
    EXPECT_EQ(PlayerSide, Black);
    EXPECT_EQ(Discs(White) + Discs(Black), 4);

    // The peer has white: its move, then ours.
    const std::int32_t first = FirstLegalSquare();
    peer.Send(MoveText(first));
    ASSERT_TRUE(Wait([] { return History->Count == 1; }));
    const std::int32_t answer = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, answer), RowOf(BoardSize, answer));
    EXPECT_TRUE(peer.Expect(MoveText(answer)));

    // The peer asks for the board: this side's position goes back.
    peer.Send("F");
    ASSERT_TRUE(peer.Expect(std::string("D").append(BoardToString())));

    // Hanging up from this side: the peer sees the connection close, nothing is said here.
    In().NetMenuDisconnect->trigger();
    EXPECT_TRUE(peer.Closed());
    EXPECT_FALSE(NetGame);
    EXPECT_TRUE(NetMenuIdle());
    EXPECT_EQ(BoardSize, 10) << "the local game keeps the size";
    EXPECT_FALSE(answerer.seen.join('\n').contains("NETWORK"));
}

TEST_F(NetWindowTest, CallRefusedBusyOrFailedIsReported)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    Start({{"net/port", QString::number(other.serverPort())}, {"net/listn", "no"}});
    onCallDlg = [](TCallDlg *d) {
        d->NetCallAddress->setText("127.0.0.1");
        d->OKBtn->click();
    };
    for (const char *answer : {"N", "A"}) {
        SCOPED_TRACE(answer);
        answerer.seen.clear();
        In().NetMenuConnect->trigger();
        ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
        TPeer peer(other.nextPendingConnection());
        ASSERT_TRUE(peer.Expect("BW8"));
        peer.Send(answer);
        EXPECT_TRUE(peer.Closed());
        EXPECT_EQ(answerer.seen,
                  QStringList{std::string(answer) == "N" ? "message: NETWORK: Opponent has refused to play."
                                                         : "message: NETWORK: Opponent is busy."});
        EXPECT_TRUE(NetMenuIdle());
    }
    // Nobody listens there any more.
    other.close();
    answerer.seen.clear();
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(Wait([this] { return !answerer.seen.isEmpty(); }));
    EXPECT_EQ(answerer.seen, QStringList{"message: NETWORK: Connection failed - opponent call error!"});
    EXPECT_FALSE(BusyAnimationRunning);
    EXPECT_TRUE(NetMenuIdle());
    // Cancelling the dialog changes nothing.
    const bool white = CallWhite;
    onCallDlg = [](TCallDlg *d) {
        d->CallNetWhite->setChecked(!d->CallNetWhite->isChecked());
        d->CancelBtn->click();
    };
    In().NetMenuConnect->trigger();
    Settle();
    EXPECT_EQ(CallWhite, white);
}

// A refusal or a busy answer is the answer to this side's call: once the call is answered and the game runs,
// one from the peer is out of turn. The game goes on, and no refusal is reported for a call accepted.
TEST_F(NetWindowTest, ARefusalOrBusyAnswerDuringTheGameIsNotTakenAsTheCallsAnswer)
{
    QTcpServer other;
    StartCalling(other, false, true); // this side plays black, the peer moves first
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
    TPeer peer(other.nextPendingConnection());
    ASSERT_TRUE(peer.Expect("BB8"));
    peer.Send("Y");
    ASSERT_TRUE(peer.Expect("G"));
    ASSERT_TRUE(Wait([] { return NetGame; }));
    answerer.seen.clear();
    for (const char *answer : {"N", "A"}) {
        SCOPED_TRACE(answer);
        peer.Send(answer);
        Settle(300);
        EXPECT_TRUE(NetGame && In().Net->Conversation.State().connectflag);
        EXPECT_EQ(peer.sock->state(), QAbstractSocket::ConnectedState);
        EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join('\n').toStdString();
    }
    const std::int32_t first = FirstLegalSquare();
    peer.Send(MoveText(first));
    EXPECT_TRUE(Wait([] { return History->Count == 1; }));
}

TEST_F(NetWindowTest, ListeningIsClosedWhileCallingAndOpenedAgainAfterwards)
{
    QTcpServer other;
    ASSERT_NO_FATAL_FAILURE(ListenAndCallOther(other));
    EXPECT_FALSE(In().Net->RevServerSocket->isListening()) << "no listening while the call opens";
    EXPECT_FALSE(In().NetMenuListing->isChecked());
    EXPECT_TRUE(In().Net->Conversation.State().needreopensrv);
    ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
    TPeer peer(other.nextPendingConnection());
    ASSERT_TRUE(Wait([this] { return In().Net->RevServerSocket->isListening(); }));
    EXPECT_FALSE(In().Net->Conversation.State().needreopensrv);
    EXPECT_TRUE(In().NetMenuListing->isChecked());
    // A third copy calling this one now is answered busy.
    TPeer third;
    ASSERT_TRUE(third.Connect(other.serverPort()));
    EXPECT_TRUE(third.Expect("A"));
    EXPECT_TRUE(In().Net->Conversation.State().connectflag);
    EXPECT_FALSE(In().Net->Conversation.State().isserver);
}

// While the call is being opened this copy does not listen, also when Allow call is chosen meanwhile: a
// caller taken then would share the line with the copy called. The called copy here is slow to answer: its
// queue of connections is full, so the call stays connecting.
TEST_F(NetWindowTest, AllowCallWaitsUntilTheCallHasConnectedOrFailed)
{
    const int slow = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(slow, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000002); // 127.0.0.2
    ASSERT_EQ(bind(slow, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(listen(slow, 0), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(getsockname(slow, reinterpret_cast<sockaddr *>(&at), &length), 0);
    const quint16 port = ntohs(at.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress("127.0.0.2"), port);
    ASSERT_TRUE(filler.waitForConnected(2000));

    StartListening({{"net/port", QString::number(port)}});
    onCallDlg = [](TCallDlg *d) {
        d->NetCallAddress->setText("127.0.0.2");
        d->OKBtn->click();
    };
    In().NetMenuConnect->trigger();
    Settle();
    ASSERT_TRUE(In().Net->Conversation.State().justconnecting);
    In().NetMenuListing->trigger();
    EXPECT_FALSE(In().Net->RevServerSocket->isListening());
    EXPECT_FALSE(In().NetMenuListing->isChecked());
    TPeer third;
    third.sock->connectToHost(QHostAddress::LocalHost, port);
    Settle();
    EXPECT_FALSE(In().Net->Conversation.State().connectflag) << "a caller was taken while the call connects";
    EXPECT_TRUE(In().Net->Conversation.State().justconnecting);
    form.reset();
    close(slow);
}

// Allow call is offered exactly while it can act: while a call is being opened the item is disabled, and it
// comes back as soon as the call has failed; a call that connected leaves it to the connected state.
TEST_F(NetWindowTest, AllowCallIsOfferedOnlyWhileNoCallIsBeingOpened)
{
    QTcpServer other;
    ASSERT_NO_FATAL_FAILURE(ListenAndCallOther(other));
    EXPECT_FALSE(In().NetMenuListing->isEnabled()) << "offered while the call connects";
    EXPECT_TRUE(In().NetMenuConnect->isEnabled());
    ASSERT_TRUE(Wait([&] { return other.hasPendingConnections(); }));
    {
        TPeer peer(other.nextPendingConnection());
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        EXPECT_TRUE(NetMenuConnected());
        peer.Send("N");
        ASSERT_TRUE(
            Wait([this] { return !In().Net->Conversation.State().connectflag && !answerer.seen.isEmpty(); }));
        EXPECT_TRUE(NetMenuIdle());
    }
    // Nobody listens there any more: the call fails.
    other.close();
    answerer.seen.clear();
    In().NetMenuConnect->trigger();
    EXPECT_FALSE(In().NetMenuListing->isEnabled()) << "offered while the call connects";
    ASSERT_TRUE(Wait([this] { return !answerer.seen.isEmpty(); }));
    EXPECT_EQ(answerer.seen, QStringList{"message: NETWORK: Connection failed - opponent call error!"});
    EXPECT_FALSE(In().Net->Conversation.State().justconnecting);
    EXPECT_TRUE(NetMenuIdle());
    EXPECT_TRUE(In().NetMenuListing->isChecked());
}

// A call with no address fails at once: it is reported, and the window listens again as it did before,
// with no call left pending that a later socket error could be blamed on.
TEST_F(NetWindowTest, CallWithoutAnAddressIsReportedAndListeningComesBack)
{
    StartListening();
    for (const char *address : {"", "   "}) {
        SCOPED_TRACE(std::string("address \"") + address + "\"");
        answerer.seen.clear();
        onCallDlg = [address](TCallDlg *d) {
            d->NetCallAddress->setText(address);
            d->OKBtn->click();
        };
        In().NetMenuConnect->trigger();
        ASSERT_TRUE(Wait([this] { return !answerer.seen.isEmpty(); }));
        EXPECT_EQ(answerer.seen, QStringList{"message: NETWORK: Connection failed - open socket error!"});
        EXPECT_TRUE(In().Net->RevServerSocket->isListening());
        EXPECT_TRUE(In().NetMenuListing->isChecked());
        EXPECT_FALSE(In().Net->Conversation.State().needreopensrv);
        EXPECT_FALSE(In().Net->Conversation.State().justconnecting);
        EXPECT_TRUE(NetMenuIdle());
    }
}

TEST_F(NetWindowTest, ChatBothWays)
{
    StartListening();
    TPeer peer;
    AnsweredGame(peer, "BW8CHAT");
    QStringList history;
    onSendDlg = [&history](TSendDlg *d) {
        history = d->Lines();
        d->SendedMessages->setEditText("Hi back");
        d->OKBtn->click();
    };
    peer.Send("THello\r\nthere");
    ASSERT_TRUE(peer.Expect("THi back"));
    EXPECT_EQ(history, QStringList{">>Hello  there"});
    EXPECT_EQ(In().Net->SendDlg->Lines(), (QStringList{">>Hello  there", "<<Hi back"}));
    EXPECT_EQ(In().Net->SendDlg->SendedMessages->itemText(0), "Hi back");
    // An empty line arrives as ">>"; a line that arrives while the dialog is open only lands in the history.
    bool sentMore = false;
    onSendDlg = [&](TSendDlg *d) {
        if (!sentMore) peer.Send("Tmore");
        sentMore = true;
        if (d->Lines().size() >= 4) d->reject();
    };
    peer.Send("T");
    ASSERT_TRUE(Wait([&] { return sentMore && !In().Net->SendDlg->isVisible(); }));
    EXPECT_EQ(In().Net->SendDlg->Lines().mid(2), (QStringList{">>", ">>more"}));
    // A line sent shows in the history as the peer reads it: what Windows-1252 cannot hold as the "?" that
    // went, a tab as a space, no more than the edit field and the wire keep. An empty line goes out as "T"
    // alone and shows as "<<" alone. The edit field and the list of lines sent keep the line as typed.
    const auto kept = static_cast<qsizetype>(PeerTextLimit);
    const QString acutes(kept + 100, QChar(0xE9));
    const struct {
        QString typed, shown;
    } lines[] = {
        {"", "<<"},
        {QString::fromUtf8("привет"), "<<??????"},
        {QString::fromUtf8("gg 😀!"), "<<gg ?!"},
        {QString::fromUtf8("café"), QString::fromUtf8("<<café")},
        {QString::fromUtf8("5 €"), QString::fromUtf8("<<5 €")},
        {"a\tb", "<<a b"},
        {acutes, "<<" + acutes.left(kept)},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.shown.left(20).toStdString());
        peer.Read();
        peer.got.clear();
        peer.reads.clear();
        QString typed;
        onSendDlg = [&](TSendDlg *d) {
            d->SendedMessages->setEditText(line.typed);
            typed = d->SendedMessages->currentText();
            d->OKBtn->click();
        };
        const qsizetype before = In().Net->SendDlg->Lines().size();
        In().NetMenuSendMessage->trigger();
        ASSERT_TRUE(Wait([&] { return In().Net->SendDlg->Lines().size() > before; })) << "the line left";
        // "T" and a byte for each character shown.
        Wait([&] {
            peer.Read();
            return peer.got.size() >= static_cast<std::size_t>(line.shown.size() - 1);
        });
        const std::string shown = In().Net->SendDlg->Lines().last().toStdString();
        EXPECT_EQ(shown, line.shown.toStdString());
        const std::vector<PeerMessage> read = ReadAsAGame(peer, BoardSize);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].Kind, NetMessageKind::Chat);
        EXPECT_EQ(shown, "<<" + ParseChat(read[0]));
        EXPECT_EQ(typed, line.typed.left(kept));
        EXPECT_EQ(In().Net->SendDlg->SendedMessages->itemText(0), typed);
        EXPECT_EQ(In().Net->SendDlg->SendedMessages->currentText(), typed);
    }
    // A line sent after the peer has gone while the dialog was open goes nowhere and is not shown as sent;
    // it stays in the edit field, and out of the list of lines sent.
    const QStringList before = In().Net->SendDlg->Lines();
    bool hungUp = false;
    onSendDlg = [&peer, &hungUp](TSendDlg *d) {
        if (!hungUp) {
            hungUp = true;
            peer.HangUp();
        } else if (!NetGame) {
            d->SendedMessages->setEditText("too late");
            d->OKBtn->click();
        }
    };
    In().NetMenuSendMessage->trigger();
    EXPECT_EQ(In().Net->SendDlg->Lines(), before);
    EXPECT_EQ(In().Net->SendDlg->SendedMessages->currentText(), "too late");
    EXPECT_EQ(In().Net->SendDlg->SendedMessages->findText("too late"), -1);
    // Afterwards there is nobody to write to: the command does nothing, even when called past its menu item.
    onSendDlg = [](TSendDlg *d) {
        ADD_FAILURE() << "the chat opened without a peer";
        d->reject();
    };
    form->NetMenuSendMessageClick();
    Settle();
}

// The peer's last line opens the chat, and its hang-up right behind it is handled while the chat shows: the
// title lets the peer go, the abandoned game is reported over the dialog, and a reply typed afterwards goes
// nowhere and is not shown as sent.
TEST_F(NetWindowTest, AHangUpRightAfterALineIsHandledWhileTheChatShows)
{
    StartListening();
    TPeer peer;
    AnsweredGame(peer, "BW8BYE");
    const QString title = QString::fromStdString(GameTitle);
    ASSERT_NE(form->windowTitle(), title);
    bool replied = false;
    QElapsedTimer open;
    onSendDlg = [&](TSendDlg *d) {
        if (replied) return;
        if (!open.isValid()) open.start();
        const bool handled = answerer.seen.join('\n').contains("abandonned") &&
                             form->windowTitle() == title && !NetGame && NetMenuIdle();
        if (!handled) {
            // A hang-up that waits for the dialog to close would wait for good.
            if (open.elapsed() > 3000) d->reject();
            return;
        }
        replied = true;
        d->SendedMessages->setEditText("see you");
        d->OKBtn->click();
    };
    peer.Send("Tbye now");
    peer.HangUp();
    ASSERT_TRUE(Wait([&] { return replied && !In().Net->SendDlg->isVisible(); }))
        << "the hang-up waited for the chat to close";
    EXPECT_EQ(In().Net->SendDlg->Lines(), QStringList{">>bye now"});
    Settle();
    peer.Read();
    EXPECT_EQ(peer.got.find("see you"), std::string::npos);
}

TEST_F(NetWindowTest, ChatLineSplitByTheNetworkIsOneLineAndNoCommand)
{
    StartListening();
    TPeer peer;
    AnsweredGame(peer, "BW8SPLIT"); // the peer plays white and moves first
    TNetLink &net = *In().Net;
    // The quiet that ends a line is the test's to give: until then the timer is far off.
    net.FlushTimer->setInterval(60000);
    QStringList lines;
    onSendDlg = [&lines](TSendDlg *d) {
        lines = d->Lines();
        d->reject();
    };
    // The line's second piece arrives 150 ms after the first has been read; then the stream falls quiet.
    auto sendSplit = [&](const std::string &first, const std::string &rest, const QString &line) {
        peer.Send(first);
        ASSERT_TRUE(Wait([&] { return net.Conversation.Reader().Waiting() == first; }));
        Settle(150);
        EXPECT_TRUE(lines.isEmpty()) << "no line before the quiet";
        peer.Send(rest);
        ASSERT_TRUE(Wait([&] { return net.Conversation.Reader().Waiting() == first + rest; }));
        net.FlushTimer->start(PeerQuietMs);
        ASSERT_TRUE(Wait([&] { return !lines.isEmpty(); }));
        EXPECT_EQ(lines.last(), line);
        Settle();
        lines.clear();
    };

    // A move's letter and digits inside a line play nothing, though the move is legal for the peer.
    const std::int32_t first = FirstLegalSquare();
    const QString playLine = ">>play M" + QString::fromStdString(Digits(first)) + " now";
    sendSplit("Tplay M", Digits(first) + " now", playLine);
    EXPECT_EQ(History->Count, 0);
    peer.Send(MoveText(first));
    ASSERT_TRUE(Wait([] { return History->Count == 1; }));

    // "Ready?" is the rest of the line, not a restart.
    sendSplit("Twait, ", "Ready?", ">>wait, Ready?");
    EXPECT_EQ(History->Count, 1);
    EXPECT_TRUE(NetGame);
    EXPECT_EQ(net.SendDlg->Lines(), (QStringList{playLine, ">>wait, Ready?"}));

    // A line still arriving when the peer hangs up is heard.
    peer.Send("Tbye");
    ASSERT_TRUE(Wait([&] { return net.Conversation.Reader().Waiting() == "Tbye"; }));
    peer.HangUp();
    ASSERT_TRUE(Wait([] { return !NetGame; }));
    EXPECT_EQ(net.SendDlg->Lines().last(), ">>bye");
}

// A chat line has no end on the wire: the peer takes it as complete once the stream has been quiet. What
// the player does at once after sending one (a move, a new game, a second line) reaches the peer as a message
// of its own, not as more of the line: the move is played there, the game restarts on both sides.
TEST_F(NetWindowTest, WhatFollowsASentChatLineReachesThePeerOnItsOwn)
{
    StartListening();
    TPeer peer;
    AnsweredGame(peer, "BB8QUICK"); // the caller plays black: this side moves first
    const std::int32_t sq = FirstLegalSquare();
    struct Case {
        const char *name;
        std::function<void()> act;
        PeerMessage sent;
    };
    const Case cases[] = {
        {"a move",
         [&] { ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq)); },
         {NetMessageKind::Move, Digits(sq)}},
        {"a new game", [&] { In().NewGameItem->trigger(); }, SimpleMessage(NetMessageKind::Restart)},
        {"a second line", [&] { In().NetMenuSendMessage->trigger(); }, {NetMessageKind::Chat, "Hi!"}},
    };
    onSendDlg = [](TSendDlg *d) {
        d->SendedMessages->setEditText("Hi!");
        d->OKBtn->click();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settle(PeerQuietMs + 300); // the last case's messages have all gone
        peer.Read();
        peer.reads.clear();
        In().NetMenuSendMessage->trigger();
        c.act();
        const std::size_t bytes = std::string("THi!").size() + c.sent.Text().size();
        ASSERT_TRUE(Wait([&] {
            peer.Read();
            return peer.got.size() >= bytes;
        }));
        Settle(50);
        peer.Read();
        peer.got.clear();
        EXPECT_EQ(ReadAsAGame(peer, BoardSize),
                  (std::vector<PeerMessage>{{NetMessageKind::Chat, "Hi!"}, c.sent}));
    }
    EXPECT_EQ(History->Count, 0) << "the new game came after the move";
}

// A move made just after a chat line waits for the peer to take the line. The peer restarts the game
// meanwhile: the move belonged to the game that went, and the peer, whose fresh board could take it as the
// new game's first move, never gets it.
TEST_F(NetWindowTest, AMoveKeptBehindAChatLineIsNotSentIntoTheGameThatReplacedIt)
{
    StartListening();
    TPeer peer;
    AnsweredGame(peer, "BB8QUICK"); // the caller plays black: this side moves first
    // The restart surely comes while the move waits, however slow the machine.
    In().Net->Conversation.Outbox().SetGaps(std::chrono::milliseconds(PeerSendGapMs),
                                            std::chrono::milliseconds(2000));
    onSendDlg = [](TSendDlg *d) {
        d->SendedMessages->setEditText("Hi!");
        d->OKBtn->click();
    };
    Settle(50);
    peer.Read();
    peer.reads.clear();
    In().NetMenuSendMessage->trigger();
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    ASSERT_EQ(History->Count, 1);
    peer.Send("R");
    ASSERT_TRUE(Wait([] { return History->Count == 0; }));
    Settle(2300);
    peer.Read();
    EXPECT_EQ(ReadAsAGame(peer, BoardSize), (std::vector<PeerMessage>{{NetMessageKind::Chat, "Hi!"}}));
    // The new game's first move goes out as usual.
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    EXPECT_TRUE(peer.Expect(MoveText(sq)));
}

// A copy that follows the protocol to the letter takes each read as one message. Its move, sent a moment
// after its chat line, is played here; and everything this side sends reaches it in a read of its own, also
// what had to wait behind a chat line or the call.
TEST_F(NetWindowTest, APeerThatTakesEachReadAsOneMessageGetsAndSendsEveryMessage)
{
    StartListening();
    TStrictPeer peer;
    ASSERT_TRUE(peer.Connect(WindowPort()));
    ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
    onCallReq = [](TCallReq *d) { d->OkBtn->click(); };
    peer.Send("BW8STRICT"); // the peer plays white and moves first
    ASSERT_TRUE(peer.WaitForReads(1));
    peer.Send("G");
    ASSERT_TRUE(Wait([] { return NetGame; }));
    QStringList lines;
    onSendDlg = [&lines](TSendDlg *d) {
        lines = d->Lines();
        d->reject();
    };
    std::size_t reads = 1;
    for (const int ms : {100, 300}) {
        SCOPED_TRACE(ms);
        const std::int32_t moves = History->Count;
        peer.Send("Tgood luck");
        Settle(ms);
        const std::int32_t sq = FirstLegalSquare();
        peer.Send(MoveText(sq));
        ASSERT_TRUE(Wait([&] { return History->Count == moves + 1; }));
        ASSERT_TRUE(Wait([&] { return !lines.isEmpty(); }));
        EXPECT_EQ(lines.last(), ">>good luck");
        lines.clear();
        // This side's answer goes back, and the turn with it.
        const std::int32_t answer = FirstLegalSquare();
        ClickSquare(ColumnOf(BoardSize, answer), RowOf(BoardSize, answer));
        ASSERT_TRUE(peer.WaitForReads(++reads));
        EXPECT_EQ(peer.Reads().back(), MoveText(answer));
    }
    // A line from here, the peer's board request at once, and a move before the line's gap is over: the
    // board and the move both wait, and leave one by one.
    onSendDlg = [](TSendDlg *d) {
        d->SendedMessages->setEditText("Hi!");
        d->OKBtn->click();
    };
    const std::int32_t sq = FirstLegalSquare();
    peer.Send(MoveText(sq));
    ASSERT_TRUE(Wait([&] { return IsHumanTurn() && History->Count == 5; }));
    In().NetMenuSendMessage->trigger();
    ASSERT_TRUE(peer.WaitForReads(reads + 1));
    peer.Send("F");
    ASSERT_TRUE(Wait([this] { return !In().Net->Conversation.Outbox().Empty(); }));
    const std::string board = "D" + BoardToString();
    const std::int32_t answer = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, answer), RowOf(BoardSize, answer));
    ASSERT_EQ(History->Count, 6);
    ASSERT_TRUE(peer.WaitForReads(reads + 3));
    Settle(PeerSendGapMs);
    const std::vector<std::string> got = peer.Reads();
    EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<std::ptrdiff_t>(reads), got.end()),
              (std::vector<std::string>{"THi!", board, MoveText(answer)}));
}

TEST_F(NetWindowTest, APeerThatTakesEachReadAsOneMessageGetsTheCallTheGoAheadAndTheFirstMoveApart)
{
    TStrictPeer peer;
    const quint16 port = peer.Listen();
    ASSERT_NE(port, 0);
    Start({{"net/port", QString::number(port)}, {"net/listn", "no"}, {"options/anief", "no"}});
    onCallDlg = [](TCallDlg *d) {
        d->NetCallAddress->setText("127.0.0.1");
        d->CallNetWhite->setChecked(true);
        d->CallNetSize8->setChecked(true);
        d->OKBtn->click();
    };
    In().NetMenuConnect->trigger();
    ASSERT_TRUE(peer.WaitForReads(1));
    EXPECT_TRUE(peer.Reads()[0].starts_with("BW8"));
    // The peer accepts at once; this side plays white and moves while the go-ahead still waits.
    peer.Send("Y");
    ASSERT_TRUE(Wait([] { return NetGame; }));
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    ASSERT_EQ(History->Count, 1);
    ASSERT_TRUE(peer.WaitForReads(3));
    Settle(PeerSendGapMs);
    const std::vector<std::string> got = peer.Reads();
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()),
              (std::vector<std::string>{"G", MoveText(sq)}));
}

// A peer that asks and asks and never reads what it gets, or sends faster than anything can wait for it, is
// dropped before it costs more than a bounded amount; the window forgets what it kept for it.
TEST_F(NetWindowTest, APeerThatNeverReadsIsDroppedWithinBounds)
{
    StartListening();
    struct Case {
        const char *name;
        std::size_t reads, bytesPerRead;
    };
    const Case cases[] = {
        {"4 MiB of board requests at once", 1, 4u << 20},
        {"board requests in small reads", 600, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TStrictPeer peer;
        ASSERT_TRUE(peer.Connect(WindowPort(), false));
        ASSERT_TRUE(Wait([this] { return In().Net->Conversation.State().connectflag; }));
        const std::string asks(c.bytesPerRead, 'F');
        std::size_t mostKept = 0;
        bool gone = false;
        for (std::size_t r = 0; r < c.reads && !gone; ++r) {
            std::size_t sent = 0;
            Wait(
                [&] {
                    mostKept = std::max(mostKept, In().Net->Conversation.Outbox().Bytes() +
                                                      In().Net->Conversation.Queue().Bytes());
                    const ssize_t n = peer.SendSome(asks.data() + sent, asks.size() - sent);
                    gone = n < 0 || !In().Net->Conversation.State().connectflag;
                    sent += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
                    return gone || sent == asks.size();
                },
                20000);
            if (c.reads > 1) Settle(5);
        }
        ASSERT_TRUE(Wait([this] { return NetMenuIdle(); }, 20000));
        EXPECT_LE(mostKept, PeerUnreadLimit + PeerWaitingLimit);
        EXPECT_TRUE(In().Net->Conversation.Outbox().Empty());
        EXPECT_TRUE(In().Net->Conversation.Queue().empty());
        EXPECT_TRUE(In().Net->Connections.isEmpty());
    }
    EXPECT_FALSE(answerer.seen.join('\n').contains("NETWORK")) << "no game was running";
}

TEST(PeerAddress, AnIPv4PeerIsShownDotted)
{
    const struct {
        const char *address, *shown;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},          {"::ffff:127.0.0.1", "127.0.0.1"},
        {"::FFFF:c0a8:0102", "192.168.1.2"}, {"::1", "::1"},
        {"2001:db8::7", "2001:db8::7"},      {"fe80::1%lo", "fe80::1%lo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PeerAddressText(QHostAddress(QString::fromLatin1(c.address))), c.shown) << c.address;
    EXPECT_EQ(PeerAddressText(QHostAddress()), "");
}

TEST_F(NetWindowTest, HiddenSequencesAskForThePeersBoardAndHost)
{
    // Listening on both protocols, as the game does: the caller's IPv4 address arrives IPv4-mapped.
    TNetLink::ListenAddress = QHostAddress(QHostAddress::Any);
    StartListening();
    // Without a network game the sequences only say so.
    TypeText("tuvbnk");
    EXPECT_EQ(answerer.seen, QStringList{"message: Network game not in progress. Function not work."});
    TPeer peer;
    AnsweredGame(peer, "BW8BOARD");
    TypeText("tuvbnk");
    ASSERT_TRUE(peer.Expect("F"));
    // The peer's board shows in its own window; a second one replaces it.
    std::string shown;
    onRemoteField = [&](TRemoteField *d) {
        shown = d->Board();
        d->close();
    };
    const std::string board = std::string("Dbw").append(62, '+');
    peer.Send(board);
    ASSERT_TRUE(Wait([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, board);
    // A short board is shown with what it has.
    shown.clear();
    peer.Send("Dwb");
    ASSERT_TRUE(Wait([&] { return !shown.empty(); }, 3000));
    EXPECT_EQ(shown, "Dwb");
    // The host sequence, after its select letter.
    QStringList host;
    onIPConf = [&](TIPConfForm *d) {
        host << d->Label1->text() << d->Label2->text();
        d->close();
    };
    TypeText("hpwqrzjxlomc");
    ASSERT_TRUE(Wait([&] { return !host.isEmpty(); }));
    EXPECT_EQ(host, QStringList({"127.0.0.1", "127.0.0.1"})); // no host name: the address twice
}

TEST_F(NetWindowTest, RemoteFieldPaintsCellsWithAFaceColouredGap)
{
    Start();
    TRemoteField field(form.get());
    field.setbrd(std::string("Db+w?").append(60, '+'));
    const QImage img = field.grab().toImage();
    const QRgb face = field.palette().color(QPalette::Window).rgb();
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0)); // column 0, row 0
    EXPECT_EQ(img.pixel(14, 14), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(15, 15), face) << "one pixel of the face between cells";
    EXPECT_EQ(img.pixel(0, 16), face) << "row 1 is empty";
    EXPECT_EQ(img.pixel(0, 32), qRgb(255, 255, 255));    // row 2
    EXPECT_EQ(img.pixel(0, 48), qRgb(0x7F, 0x7F, 0x7F)); // anything else is grey
    EXPECT_EQ(img.pixel(127, 127), face) << "an empty corner cell";
}

TEST_F(NetWindowTest, CommandLineAndAllowCall)
{
    // "-connect" fills the address once, at the first activation; the call waits for the user.
    QString address;
    int shown = 0;
    onCallDlg = [&](TCallDlg *d) {
        ++shown;
        address = d->NetCallAddress->text();
        d->reject();
    };
    Start({{"net/listn", "no"}, {"net/port", "0"}}, {"-CONNECT", "localhost"});
    ASSERT_TRUE(Wait([&] { return shown == 1; }));
    EXPECT_EQ(address, "LOCALHOST");
    EXPECT_FALSE(In().ForceConnect);
    EXPECT_FALSE(In().Net->Conversation.State().justconnecting);
    form->hide();
    form->show();
    Settle();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(In().NetMenuListing->isChecked());
    // Allow call opens and closes the listening socket.
    In().NetMenuListing->trigger();
    EXPECT_TRUE(In().Net->RevServerSocket->isListening());
    EXPECT_TRUE(In().NetMenuListing->isChecked());
    In().NetMenuListing->trigger();
    EXPECT_FALSE(In().Net->RevServerSocket->isListening());
    EXPECT_FALSE(In().NetMenuListing->isChecked());
    form.reset();

    // "-listen" listens whatever the setting says, and the setting says so at the end.
    Start({{"net/listn", "no"}, {"net/port", "0"}}, {"-listen"});
    EXPECT_TRUE(In().Net->RevServerSocket->isListening());
    EXPECT_TRUE(In().NetMenuListing->isChecked());
    form->close();
    EXPECT_EQ(StoredText("net", "listn"), "yes");
}

TEST_F(NetWindowTest, LocalAddressesAreListedAndCopied)
{
    const auto saved = LocalAddressSource;
    LocalAddressSource = [] { return QStringList{"192.0.2.10", "198.51.100.7"}; };
    Start();
    QString memo;
    onShowIP = [&](TShowIPDlg *d) {
        memo = d->IPMemo->toPlainText();
        d->CopyToClipboardBitBtn->click();
    };
    In().NetMenuShowIP->trigger();
    EXPECT_EQ(memo, "192.0.2.10\n198.51.100.7");
    EXPECT_EQ(QApplication::clipboard()->text(), "192.0.2.10\n198.51.100.7");
    LocalAddressSource = [] { return QStringList{}; };
    onShowIP = [&](TShowIPDlg *d) {
        memo = d->IPMemo->toPlainText();
        d->reject();
    };
    In().NetMenuShowIP->trigger();
    EXPECT_EQ(memo, "") << "no address, no message";
    LocalAddressSource = saved;
}

TEST_F(NetWindowTest, ChatDialogKeepsItsButtonsCentredAtTheBottom)
{
    Start();
    TSendDlg &d = *In().Net->SendDlg;
    EXPECT_EQ(d.size(), QSize(352, 314));
    EXPECT_EQ(d.minimumSize(), QSize(240, 220));
    d.show(); // resize events reach a shown window at once
    for (const QSize size : {QSize(352, 314), QSize(240, 220), QSize(600, 500)}) {
        d.resize(size);
        const int w = size.width(), h = size.height();
        EXPECT_EQ(d.OKBtn->geometry().bottom(), h - 11);
        EXPECT_NEAR(d.CancelBtn->x() - d.OKBtn->geometry().right() - 1, 10, 1);
        EXPECT_LE(std::abs(d.OKBtn->x() - (w - d.CancelBtn->geometry().right() - 1)), 1)
            << "centred as a pair";
        EXPECT_EQ(d.GroupBox2->y(), d.GroupBox1->height() + 10);
        EXPECT_EQ(d.GroupBox1->width(), w - 10);
    }
    d.hide();
}

TEST_F(NetWindowTest, NewGameRestartsBothSidesAndAMatchIsOpenedOnlyAfterAskingToEndTheGame)
{
    StartListening();
    // A saved match to drop later.
    QTemporaryDir dir;
    const QString match = dir.filePath(QStringLiteral("m.vlg"));
    ClickSquare(2, 4);
    ASSERT_TRUE(History->SaveToFile(match.toStdString()));

    TPeer peer;
    AnsweredGame(peer, "BB8PEERHOST"); // the caller plays black: this side moves first
    ASSERT_EQ(PlayerSide, White);
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    ASSERT_TRUE(peer.Expect(MoveText(sq)));
    // A hint asks nothing and points nowhere in a network game.
    const std::int32_t x = In().NewPosX, y = In().NewPosY;
    form->HintItemClick();
    EXPECT_EQ(In().NewPosX, x);
    EXPECT_EQ(In().NewPosY, y);

    In().NewGameItem->trigger();
    EXPECT_TRUE(peer.Expect("R"));
    EXPECT_EQ(History->Count, 0);
    EXPECT_TRUE(NetGame);
    EXPECT_EQ(PlayerSide, White);

    // Dropping a match asks first; No keeps the game and loads nothing.
    form->WMDropFiles({match});
    EXPECT_TRUE(answerer.seen.contains("message: NETWORK: Do you want abort network game?"));
    EXPECT_TRUE(NetGame && In().Net->Conversation.State().connectflag);
    EXPECT_EQ(History->Count, 0);
}
