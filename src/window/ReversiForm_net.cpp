// The main window's network play: listening, calling and answering, the peer's messages, the start and
// end of a network game, chat, the peer's board and host, and the local addresses.
//
// Sockets report on the main thread. A handler that opens a modal window lets further socket events run
// inside it, so the peer's messages are queued and handled strictly in order, one at a time, also when
// one of them waits in a dialog. Only the connection that counts is listened to: a caller answered busy
// is heard no further.
#include "engine/board_text.h"
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/new_game.h"
#include "network/key_sequences.h"
#include "network/peer_message.h"
#include "window/NetLink.h"
#include "window/ReversiForm.h"
#include "window/StatusBar.h"
#include "window/busy_animation.h"
#include "window/dialogs/CallDlg.h"
#include "window/dialogs/CallReq.h"
#include "window/dialogs/RemoteField.h"
#include "window/dialogs/SendDlg.h"
#include "window/dialogs/ShowIPDlg.h"
#include "window/dialogs/SideDlg.h"
#include "window/dialogs/net_dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <netdb.h>

namespace
{
const QString kCallFailed = QStringLiteral("NETWORK: Connection failed - opponent call error!");
const QString kCannotListen = QStringLiteral("NETWORK: Cannot enable listing!");

QString FromWire(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}
} // namespace

// The steps of network play that the window does not offer as commands.
struct TNetGlue {
    static void SetCursor(TReversiForm &f, Qt::CursorShape shape) { f.SetWindowCursor(shape); }
    // The Allow call check mark (and the value stored at the end) follow the listening socket.
    static void SetListening(TReversiForm &f)
    {
        f.listening = f.Net->RevServerSocket->isListening();
        f.NetMenuListing->setChecked(f.listening);
    }
    // Allow call is offered only while it can act: not while connected, nor while a call is being opened.
    static void OfferListening(TReversiForm &f) { f.NetMenuListing->setEnabled(f.ListenAllowed()); }
    static void StopConnectAnimation(TReversiForm &f);
    // The connection of the peer that counts, while it is up.
    static QTcpSocket *PeerSocket(TReversiForm &f);
    // Queues wire bytes for the peer; each message leaves as soon as its gap after the one before allows.
    static void Send(TReversiForm &f, std::string wire);
    static void SendWaiting(TReversiForm &f);
    // A peer that leaves too much unread, or sends more than can wait, is hung up on once the handler that
    // found it out has returned; a game with it counts as abandoned.
    static void DropPeer(TReversiForm &f);
    // Closes the line from this side: no abandoned game is reported by the disconnect events.
    static void HangUp(TReversiForm &f, bool abandoned);
    // Cuts one read into messages and handles them.
    static void TakePeerBytes(TReversiForm &f, const QByteArray &bytes, bool answering);
    static void DispatchPeerMessages(TReversiForm &f);
    // The peer has gone: a chat line it was still sending is complete, and what the peer said is heard, also
    // while a wait holds its messages; any other message, unfinished or held, goes with the connection.
    static void HearLastWords(TReversiForm &f, bool answering);
    static void HandlePeerMessage(TReversiForm &f, const PeerMessage &m, bool answering);
    static void IncomingCall(TReversiForm &f, const PeerMessage &m);
    static void ShowPeerBoard(TReversiForm &f, const PeerMessage &m);
};

namespace
{
// Connected: no new call, no listening switch, hang-up and chat available. Idle: the other way round.
void SetNetMenuConnected(TReversiForm &f, bool connected)
{
    f.Net->PeerLinked = connected;
    ++f.Net->Link;
    f.Net->Outbox.Clear();
    f.Net->SendTimer->stop();
    f.Net->Dropping = false;
    f.NetMenuConnect->setEnabled(!connected);
    TNetGlue::OfferListening(f);
    f.NetMenuDisconnect->setEnabled(connected);
    f.NetMenuSendMessage->setEnabled(connected);
}

void BringToFront(TReversiForm &f)
{
    f.showNormal();
    f.raise();
    f.activateWindow();
    if (f.TrayIcon) f.TrayIcon->hide();
}

// The port of the named service where the system knows it, else the number.
quint16 PortFor(std::int32_t number, const QString &service)
{
    if (!service.isEmpty())
        if (const servent *s = getservbyname(service.toLocal8Bit().constData(), "tcp"))
            return ntohs(static_cast<std::uint16_t>(s->s_port));
    return static_cast<quint16>(number);
}
} // namespace

void TReversiForm::StartNetwork()
{
    Net = new TNetLink(this);
    Net->Port = PortFor(Settings.NETPort, Settings.NETService);
    // Messages held behind a wait are handled once the window is back in its own loop.
    Net->OnReleased = [this] {
        QMetaObject::invokeMethod(
            this, [this] { TNetGlue::DispatchPeerMessages(*this); }, Qt::QueuedConnection);
    };
    connect(Net->RevServerSocket, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = Net->RevServerSocket->nextPendingConnection())
            RevServerSocketClientConnect(s);
    });
    connect(Net->RevServerSocket, &QTcpServer::acceptError, this,
            [this](QAbstractSocket::SocketError e) { AppException(ESocketError(static_cast<int>(e))); });
    connect(Net->FlushTimer, &QTimer::timeout, this, [this] {
        // Nothing more came: what waited is taken as it is.
        const bool answering = isserver;
        for (PeerMessage &m : Net->Reader.Flush())
            Net->Queue.push_back({std::move(m), answering});
        TNetGlue::DispatchPeerMessages(*this);
    });
    connect(Net->SendTimer, &QTimer::timeout, this, [this] { TNetGlue::SendWaiting(*this); });
    connect(Net->ConnectTimer, &QTimer::timeout, this, [this] {
        if (!Net->RevClientSocket || Net->RevClientSocket->state() == QAbstractSocket::ConnectedState) return;
        Net->DropClientSocket();
        RevClientSocketError(QAbstractSocket::SocketTimeoutError);
    });
}

void TReversiForm::OpenListeningAtStart()
{
    // A port in use or no network: the game goes on without listening.
    if (!ShutDownServerListing) Net->OpenServer();
    TNetGlue::SetListening(*this);
}

void TReversiForm::NetMenuListingClick()
{
    if (!ListenAllowed()) {
        if (Net) TNetGlue::SetListening(*this); // the check mark shows the socket again
        return;
    }
    if (Net->RevServerSocket->isListening())
        Net->CloseServer();
    else if (!Net->OpenServer())
        ShowNetworkMessage(kCannotListen);
    TNetGlue::SetListening(*this);
}

void TReversiForm::ReopenListening()
{
    needreopensrv = false;
    if (closing) return; // a closed window takes no calls any more (FormClose)
    TNetGlue::SetListening(*this);
    if (!Net->RevServerSocket->isListening()) {
        if (!Net->OpenServer()) ShowNetworkMessage(kCannotListen);
        TNetGlue::SetListening(*this);
    }
}

// --- Calling ------------------------------------------------------------------------------------------

void TReversiForm::NetMenuConnectClick()
{
    if (!CallAllowed()) return;
    TCallDlg &dlg = *Net->CallDlg;
    if (ForceConnect) {
        dlg.NetCallAddress->setText(ForceConnectStr.toUpper());
        ForceConnect = false;
    }
    CentreOn(&dlg, this);
    dlg.CallNetWhite->setChecked(CallWhite);
    dlg.CallNetBlack->setChecked(!CallWhite);
    dlg.CallNetSize10->setChecked(!Call8x8);
    dlg.CallNetSize8->setChecked(Call8x8);
    if (dlg.exec() != QDialog::Accepted) return;
    // A caller taken while the dialog was open has the line now.
    if (!CallAllowed()) return;
    // Without an address no call is placed, and a call still connecting goes on as it was placed.
    const QString host = dlg.NetCallAddress->text().trimmed();
    if (host.isEmpty()) {
        ShowNetworkMessage(QStringLiteral("NETWORK: Connection failed - open socket error!"));
        return;
    }
    CallWhite = dlg.CallNetWhite->isChecked();
    Call8x8 = !dlg.CallNetSize10->isChecked();
    update();
    justconnecting = true;
    TNetGlue::OfferListening(*this);
    // The caller does not listen while its call is being opened.
    if (Net->RevServerSocket->isListening()) {
        Net->CloseServer();
        TNetGlue::SetListening(*this);
        needreopensrv = true;
    }
    // "Connecting..." shows until the call connects or fails; the window stays live meanwhile.
    Net->ConnectAnimation.reset();
    const QPoint at = BusyPanelOrigin(ClientWidth(), ClientHeight(), TStatusBar::BarHeight);
    Net->ConnectAnimation = std::make_unique<TConnectThread>(centralWidget(), at.x(), at.y());
    Net->ConnectAnimation->Resume();
    Net->CalledAddress = host;
    QTcpSocket *s = Net->NewClientSocket();
    connect(s, &QTcpSocket::connected, this, &TReversiForm::RevClientSocketConnect);
    connect(s, &QTcpSocket::readyRead, this, &TReversiForm::RevClientSocketRead);
    connect(s, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { RevClientSocketError(static_cast<int>(e)); });
    connect(s, &QTcpSocket::disconnected, this, &TReversiForm::RevClientSocketDisconnect);
    Net->ConnectTimer->start(TNetLink::ConnectTimeLimitMs);
    s->connectToHost(host, Net->Port);
}

void TNetGlue::StopConnectAnimation(TReversiForm &f)
{
    f.Net->ConnectTimer->stop();
    if (!f.Net->ConnectAnimation) return;
    f.Net->ConnectAnimation->Terminate();
    WaitForBusyAnimation();
    f.Net->ConnectAnimation.reset();
    f.update();
}

void TReversiForm::RevClientSocketConnect()
{
    TNetGlue::StopConnectAnimation(*this);
    BringToFront(*this);
    // The call is no longer being opened, whatever follows.
    justconnecting = false;
    TNetGlue::OfferListening(*this);
    if (needreopensrv) ReopenListening();
    // Listening that cannot come back is told in a box, and the line may drop while it shows: its
    // disconnect has ended the call then, and nothing is left to call on.
    if (!Net->RevClientSocket) return;
    isserver = false;
    connectflag = true;
    Net->ForgetPeerMessages();
    // The call: colour, size and this computer's name. The colour and size are those the call was placed
    // with: the call dialog may have been opened again and left otherwise while the call connected.
    NetPlaysBlack = !CallWhite;
    NetBoard10 = !Call8x8;
    const std::string name = QSysInfo::machineHostName().left(15).toStdString();
    Net->RevClientSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Net->RevClientSocket->setReadBufferSize(PeerReadLimit);
    Net->Reader.SetKindsTaken(CallingSideTakes);
    SetNetMenuConnected(*this, true);
    TNetGlue::Send(*this, CallMessage(!NetPlaysBlack, !NetBoard10, name).Text());
    Net->AwaitingAnswer = true;
}

void TReversiForm::RevClientSocketRead()
{
    if (!Net->RevClientSocket) return;
    TNetGlue::TakePeerBytes(*this, Net->RevClientSocket->readAll(), false);
}

void TReversiForm::RevClientSocketError(int ErrorCode)
{
    // The peer hanging up is no error: the disconnect event follows.
    if (ErrorCode == QAbstractSocket::RemoteHostClosedError) return;
    TNetGlue::StopConnectAnimation(*this);
    if (justconnecting) {
        // Reported once: the next failure belongs to the next call.
        justconnecting = false;
        TNetGlue::OfferListening(*this);
        ShowNetworkMessage(kCallFailed);
    }
    if (needreopensrv) ReopenListening();
}

void TReversiForm::RevClientSocketDisconnect()
{
    // What the peer said before it went is still heard.
    TNetGlue::HearLastWords(*this, false);
    Net->DropClientSocket();
    EndNetworkGame(connectflag);
}

// --- Answering ----------------------------------------------------------------------------------------

void TReversiForm::RevServerSocketClientConnect(QTcpSocket *Socket)
{
    Net->Connections.append(Socket);
    Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Socket->setReadBufferSize(PeerReadLimit);
    connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { RevServerSocketClientRead(Socket); });
    connect(Socket, &QTcpSocket::errorOccurred, this, [this, Socket](QAbstractSocket::SocketError e) {
        RevServerSocketClientError(Socket, static_cast<int>(e));
    });
    connect(Socket, &QTcpSocket::disconnected, this,
            [this, Socket] { RevServerSocketClientDisconnect(Socket); });
    BringToFront(*this);
    if (!connectflag) {
        // A caller refused earlier but still connected has had its answer.
        if (Net->ServerPeer) {
            Net->Connections.removeAll(Net->ServerPeer.data());
            TNetLink::Drop(Net->ServerPeer);
        }
        isserver = true;
        connectflag = true;
        Net->ServerPeer = Socket;
        Net->CallAnswered = false;
        Net->AwaitingGo = false;
        Net->ForgetPeerMessages();
        Net->Reader.SetKindsTaken(AnsweringSideTakes);
        SetNetMenuConnected(*this, true);
        return;
    }
    // Someone is connected already, or this copy is in a call of its own: busy.
    giveawaysend = true;
    Socket->write(QByteArray::fromStdString(SimpleMessage(NetMessageKind::Busy).Text()));
}

void TReversiForm::RevServerSocketClientRead(QTcpSocket *Socket)
{
    const QByteArray bytes = Socket->readAll();
    // Only the connection that counts is heard; a caller answered busy has nothing to say here.
    if (Socket != Net->ServerPeer) return;
    TNetGlue::TakePeerBytes(*this, bytes, true);
}

void TReversiForm::RevServerSocketClientError(QTcpSocket *, int)
{
    // Failures of an accepted connection end in its disconnect event.
}

void TReversiForm::RevServerSocketClientDisconnect(QTcpSocket *Socket)
{
    Net->Connections.removeAll(Socket);
    Socket->disconnect(this);
    Socket->deleteLater();
    if (Socket != Net->ServerPeer) {
        // The caller answered busy has gone; the game goes on.
        giveawaysend = false;
        return;
    }
    // A call still being read, or read and not yet asked, is a caller who hung up before any answer.
    const bool callUnasked =
        !Net->CallAnswered && (Net->Reader.Waiting().starts_with(static_cast<char>(NetMessageKind::Call)) ||
                               Net->Queue.Any(NetMessageKind::Call));
    TNetGlue::HearLastWords(*this, true);
    Net->ServerPeer = nullptr;
    if (Net->CallReq->processing || callUnasked) {
        // The caller gave up while the call was being decided: no answer goes out, nothing is said.
        if (Net->CallReq->processing) Net->CallReq->reject();
        EndNetworkGame(false);
    } else {
        EndNetworkGame(connectflag);
    }
}

void TReversiForm::AppException(const std::exception &E)
{
    if (dynamic_cast<const ESocketError *>(&E)) {
        if (justconnecting) ShowNetworkMessage(kCallFailed);
        if (needreopensrv) ReopenListening();
        return;
    }
    QMessageBox::critical(this, QString::fromStdString(GameTitle), QString::fromLocal8Bit(E.what()));
}

// --- The peer's messages ------------------------------------------------------------------------------

void TReversiForm::SendToPeer(const QString &text)
{
    TNetGlue::Send(*this, WireFromUtf8(text.toStdString()));
}

QTcpSocket *TNetGlue::PeerSocket(TReversiForm &f)
{
    QTcpSocket *s = f.isserver ? f.Net->ServerPeer.data() : f.Net->RevClientSocket;
    return s && s->state() == QAbstractSocket::ConnectedState ? s : nullptr;
}

void TNetGlue::Send(TReversiForm &f, std::string wire)
{
    TNetLink &net = *f.Net;
    QTcpSocket *s = PeerSocket(f);
    if (wire.empty() || !s || net.Dropping) return;
    if (net.Outbox.Bytes() + wire.size() + static_cast<std::size_t>(s->bytesToWrite()) > PeerUnreadLimit) {
        DropPeer(f);
        return;
    }
    net.Outbox.Post(std::move(wire));
    SendWaiting(f);
}

void TNetGlue::SendWaiting(TReversiForm &f)
{
    TNetLink &net = *f.Net;
    QTcpSocket *s = PeerSocket(f);
    if (!s) return;
    const auto now = TPeerOutbox::Clock::now();
    while (std::optional<std::string> wire = net.Outbox.Take(now)) {
        s->write(wire->data(), static_cast<qint64>(wire->size()));
        // Out now, not when the window's loop next comes round: the gap to the next message counts from
        // here.
        s->flush();
    }
    if (const std::optional<std::chrono::milliseconds> due = net.Outbox.Due(now))
        net.SendTimer->start(static_cast<int>(due->count()));
}

void TNetGlue::DropPeer(TReversiForm &f)
{
    TNetLink &net = *f.Net;
    net.Dropping = true;
    net.Outbox.Clear();
    net.ForgetPeerMessages();
    QMetaObject::invokeMethod(
        &f,
        [&f, link = net.Link] {
            if (f.Net->Link == link && f.Net->PeerLinked) HangUp(f, NetGame);
        },
        Qt::QueuedConnection);
}

void TReversiForm::SendMoveToPeer(std::int32_t x, std::int32_t y)
{
    SendToPeer(QString::fromStdString(MoveMessage(x, y).Text()));
}

void TNetGlue::TakePeerBytes(TReversiForm &f, const QByteArray &bytes, bool answering)
{
    if (f.Net->Dropping) return;
    f.Net->Reader.SetBoardSize(BoardSize);
    for (PeerMessage &m : f.Net->Reader.Feed(bytes.toStdString()))
        f.Net->Queue.push_back({std::move(m), answering});
    if (f.Net->Queue.Bytes() > PeerWaitingLimit) {
        DropPeer(f);
        return;
    }
    if (f.Net->Reader.Pending())
        f.Net->FlushTimer->start();
    else
        f.Net->FlushTimer->stop();
    // Handled once the socket's own event has returned: a message that opens a modal window then lets the
    // socket report the next read, or the peer's hang-up, while the window is open.
    QMetaObject::invokeMethod(
        &f, [&f] { DispatchPeerMessages(f); }, Qt::QueuedConnection);
}

void TNetGlue::HearLastWords(TReversiForm &f, bool answering)
{
    f.Net->FlushTimer->stop();
    for (PeerMessage &m : f.Net->Reader.Flush())
        if (m.Kind == NetMessageKind::Chat) f.Net->Queue.push_back({std::move(m), answering});
    if (f.Net->Held == 0) {
        DispatchPeerMessages(f);
        return;
    }
    // Held behind a wait (a peer's move waiting for the local flip, a reload), the moves and the rest end
    // with the game the hang-up ends; the lines would be forgotten with them unheard.
    for (const TNetLink::TQueued &q : f.Net->Queue.TakeAll())
        if (q.Message.Kind == NetMessageKind::Chat) HandlePeerMessage(f, q.Message, q.Answering);
}

void TNetGlue::DispatchPeerMessages(TReversiForm &f)
{
    // A handler that waits in a modal window lets the next messages through, still in order: the window's
    // loop runs there and takes them up (a move that came behind a chat line is played while the chat shows).
    // A move that waits for the local flip holds them until it is on the board.
    while (!f.Net->Queue.empty() && f.Net->Held == 0) {
        const TNetLink::TQueued q = f.Net->Queue.pop_front();
        if (!f.Net->Queue.empty())
            QMetaObject::invokeMethod(
                &f, [&f] { DispatchPeerMessages(f); }, Qt::QueuedConnection);
        HandlePeerMessage(f, q.Message, q.Answering);
    }
}

void TNetGlue::HandlePeerMessage(TReversiForm &f, const PeerMessage &m, bool answering)
{
    // A closing window (its last box may still be open) hears the peer no more.
    if (f.closing) return;
    if (answering ? !AnsweringSideTakes(m.Kind) : !CallingSideTakes(m.Kind)) return;
    switch (m.Kind) {
    case NetMessageKind::Call:
        IncomingCall(f, m);
        break;
    case NetMessageKind::Accept:
        if (!f.Net->AwaitingAnswer) return;
        f.Net->AwaitingAnswer = false;
        f.SendToPeer(QStringLiteral("G"));
        f.setWindowTitle(QString::fromStdString(GameTitle) + QStringLiteral(" + ") + f.Net->CalledAddress);
        f.PlaySound(SND_CONNECT);
        f.DisableLocalControls();
        f.StartNetworkGame();
        break;
    case NetMessageKind::Refuse:
        // Like the acceptance, only the answer to the call placed: a game that runs is not refused.
        if (!f.Net->AwaitingAnswer) return;
        f.Net->AwaitingAnswer = false;
        f.NetMenuDisconnectClick();
        ShowNetworkMessage(QStringLiteral("NETWORK: Opponent has refused to play."));
        break;
    case NetMessageKind::Busy: {
        if (!f.Net->AwaitingAnswer) return;
        f.Net->AwaitingAnswer = false;
        const std::uint64_t link = f.Net->Link;
        ShowNetworkMessage(QStringLiteral("NETWORK: Opponent is busy."));
        // Hangs up the busy peer only: the box's wait may have ended that link and brought another.
        if (f.Net->Link == link) f.NetMenuDisconnectClick();
        break;
    }
    case NetMessageKind::Go:
        // Only the go-ahead for the call this side accepted starts a game.
        if (!f.Net->AwaitingGo || !f.connectflag) return;
        f.Net->AwaitingGo = false;
        f.DisableLocalControls();
        f.StartNetworkGame();
        break;
    case NetMessageKind::Restart:
        if (!NetGame) return; // no game was agreed
        f.DisableLocalControls();
        f.StartNetworkGame();
        break;
    case NetMessageKind::Move: {
        // Only on the peer's turn, and only a square of the board; the rules decide the rest.
        const std::optional<TMoveInfo> move = ParseMove(m, BoardSize);
        if (!move || !NetGame || GameOver || IsHumanTurn()) return;
        RemoteMovePending = true;
        RemoteX = move->X;
        RemoteY = move->Y;
        f.ApplyRemoteMove();
        break;
    }
    case NetMessageKind::BoardRequest:
        f.SendToPeer(QStringLiteral("D") + QString::fromStdString(BoardToString()));
        break;
    case NetMessageKind::Board:
        ShowPeerBoard(f, m);
        break;
    case NetMessageKind::Chat:
        f.Net->SendDlg->AddLine(QStringLiteral(">>") + FromWire(ParseChat(m)));
        f.Net->SendDlg->ScrollDown();
        f.PlaySound(SND_MESSAGE);
        f.NetMenuSendMessageClick();
        break;
    }
}

void TNetGlue::IncomingCall(TReversiForm &f, const PeerMessage &m)
{
    // One call per connection: a second "B", or one while a game runs, is not asked again.
    if (f.Net->CallAnswered || f.Net->CallReq->processing || NetGame) return;
    f.Net->CallAnswered = true;
    f.PlaySound(SND_CONNECT);
    const std::optional<TCallInfo> call = ParseCall(m);
    if (!call) {
        // Too short to say which colour and size: refused without asking.
        f.SendToPeer(QStringLiteral("N"));
        f.connectflag = false;
        return;
    }
    CallerName = FromWire(call->CallerName);
    NetPlaysBlack = call->NetPlaysBlack;
    CallerColourText = QString::fromStdString(NetPlaysBlack ? BlackName : WhiteName);
    NetBoard10 = call->NetBoard10;
    CallerSizeText = NetBoard10 ? QStringLiteral("10 x 10") : QStringLiteral("8 x 8");
    CentreOn(f.Net->CallReq, &f);
    const std::uint64_t link = f.Net->Link;
    const int answer = f.Net->CallReq->exec();
    // The caller may have hung up while asked, and another one may have come: this answer was for that one.
    if (f.Net->Link != link) return;
    if (answer == QDialog::Accepted) {
        if (!f.connectflag) return;
        f.setWindowTitle(QString::fromStdString(GameTitle) + QStringLiteral(" + ") + CallerName);
        f.Net->AwaitingGo = true;
        f.SendToPeer(QStringLiteral("Y"));
    } else {
        if (f.connectflag) f.SendToPeer(QStringLiteral("N"));
        // The connection stays open until the caller hangs up.
        f.connectflag = false;
    }
}

// --- The network game ---------------------------------------------------------------------------------

void TReversiForm::StartNetworkGame()
{
    JustStartedNetGame = true;
    // A search still running (a call taken while the computer thought) ends before the board is replaced
    // under it; its answer is then dropped.
    StopEngineThread();
    // Moves still kept back behind a chat line belong to the game this one replaces; the peer, on its fresh
    // board, would take one as a move of the new game.
    Net->Outbox.DropIf(
        [](const std::string &wire) { return wire.front() == static_cast<char>(NetMessageKind::Move); });
    RemoteMovePending = false;
    NewPosX = 0;
    NewPosY = 0;
    const bool resize = (BoardSize != 8) != NetBoard10;
    BoardSize = NetBoard10 ? 10 : 8;
    // A new size: the pictures for its squares behind the loading panel, the window sized round the board.
    if (resize) {
        const std::uint64_t link = Net->Link;
        {
            // The peer's messages wait until the game below is set up: a picture that failed is named in a
            // box after the reload, and a first move handled in that box would find no network game yet.
            THeldPeerMessages held(*Net);
            RelayoutSkins(FigureSet, HelpSet, BorderSet, true);
        }
        if (closing) return;
        if (Net->Link != link || !connectflag) {
            // The peer left while the pictures loaded: no network game; the local game starts afresh on the
            // board the pictures are now made for.
            if (SideDlg) SideDlg->AssignBoardSize(DialogSettingsFromGameState());
            StartLocalGame();
            return;
        }
    }
    if (SideDlg) SideDlg->AssignBoardSize(DialogSettingsFromGameState());
    ClearForNewGame();
    ShowStartTexts();
    DrawBoard();
    RepaintBoard();
    NetGame = true;
    VsComputer = false;
    PlayerSide = NetPlaysBlack ? Black : White;
    // White moves first: the side with black waits for the peer.
    TNetGlue::SetCursor(*this, IsHumanTurn() ? Qt::ArrowCursor : Qt::WaitCursor);
}

void TReversiForm::EndNetworkGame(bool abandoned)
{
    connectflag = false;
    Net->AwaitingAnswer = Net->AwaitingGo = false;
    Net->ForgetPeerMessages();
    setWindowTitle(QString::fromStdString(GameTitle));
    SetNetMenuConnected(*this, false);
    const bool wasNetGame = NetGame;
    NetGame = false;
    TNetGlue::SetCursor(*this, Qt::ArrowCursor);
    EnableLocalControls();
    RestoreLocalOpponent();
    if (abandoned) {
        PlaySound(SND_DISCONNECT);
        ShowNetworkMessage(QStringLiteral("NETWORK: Opponent has abandonned a game."));
    }
    // A network game agreed while the box was open has taken the board already.
    if (wasNetGame && !NetGame && !closing) StartLocalGame();
}

void TReversiForm::RestoreLocalOpponent()
{
    // The local game's opponent and colour, as they were before the network game: the next local game and
    // the settings the close writes take them. A settings dialog open now, shown during the game, holds the
    // network game's in its locked controls, where Ok would otherwise make them the local game's.
    if (!Net || !Net->LocalSaved) return;
    VsComputer = Net->LocalVsComputer;
    PlayerSide = Net->LocalPlayerSide;
    Net->LocalSaved = false;
    if (SideDlg) SideDlg->AssignOpponent(DialogSettingsFromGameState());
}

void TReversiForm::NetMenuDisconnectClick()
{
    if (!Net->PeerLinked) return; // nobody to hang up on
    TNetGlue::HangUp(*this, false);
}

void TNetGlue::HangUp(TReversiForm &f, bool abandoned)
{
    // Cleared first: closing from this side reports no abandoned game through the disconnect events.
    f.connectflag = false;
    StopConnectAnimation(f);
    if (f.isserver) {
        f.Net->CloseServer();
        f.ReopenListening();
    } else {
        f.Net->DropClientSocket();
    }
    f.EndNetworkGame(abandoned);
}

void TReversiForm::DisableLocalControls()
{
    if (!NetGame && !Net->LocalSaved) {
        Net->LocalSaved = true;
        Net->LocalVsComputer = VsComputer;
        Net->LocalPlayerSide = PlayerSide;
    }
    for (QAction *a : {HintItem, ListMenuSave, ListMenuLoad})
        a->setEnabled(false);
    if (SideDlg) SideDlg->LockNetworkControls(true);
    DisableUndoButtons();
}

void TReversiForm::EnableLocalControls()
{
    for (QAction *a : {HintItem, ListMenuSave, ListMenuLoad})
        a->setEnabled(true);
    if (SideDlg) SideDlg->LockNetworkControls(false);
    UpdateUndoButtons();
}

// --- Chat, the peer's board and host, the local addresses ---------------------------------------------

void TReversiForm::NetMenuSendMessageClick()
{
    if (!Net->PeerLinked) return; // nobody to write to
    TSendDlg &dlg = *Net->SendDlg;
    if (dlg.isVisible()) return; // a line that arrives meanwhile only lands in the history
    CentreOn(&dlg, this);
    const std::uint64_t link = Net->Link;
    if (dlg.exec() != QDialog::Accepted) return;
    const QString text = dlg.SendedMessages->currentText();
    dlg.SendedMessages->insertItem(0, text);
    dlg.SendedMessages->setEditText(text);
    dlg.AddLine(QStringLiteral("<<") + text);
    dlg.ScrollDown();
    // Only to the peer the dialog was opened for.
    if (connectflag && Net->Link == link) SendToPeer(QStringLiteral("T") + text);
}

void TNetGlue::ShowPeerBoard(TReversiForm &f, const PeerMessage &m)
{
    const std::string board = static_cast<char>(m.Kind) + ParseBoard(m, BoardSize);
    // A board that arrives while one is shown replaces it.
    if (f.Net->RemoteBoard) {
        f.Net->RemoteBoard->setbrd(board);
        return;
    }
    TRemoteField field(&f);
    f.Net->RemoteBoard = &field;
    field.setbrd(board);
    CentreOn(&field, &f);
    field.exec();
}

void TReversiForm::FormKeyPress(QChar Key)
{
    const TKeySequenceAction action = FeedKeySequence(charttype, chartcode, Key.unicode());
    if (action == TKeySequenceAction::None) return;
    if (!NetGame) {
        QMessageBox box(QMessageBox::Information, QString::fromStdString(GameTitle),
                        QStringLiteral("Network game not in progress. Function not work."), QMessageBox::Ok);
        box.exec();
        return;
    }
    if (action == TKeySequenceAction::AskPeerBoard) {
        SendToPeer(QStringLiteral("F"));
        return;
    }
    const QTcpSocket *s = isserver ? Net->ServerPeer.data() : Net->RevClientSocket;
    TIPConfForm info(this);
    info.Label1->setText(s ? (s->peerName().isEmpty() ? PeerAddressText(s->peerAddress()) : s->peerName())
                           : QString());
    info.Label2->setText(s ? PeerAddressText(s->peerAddress()) : QString());
    CentreOn(&info, this);
    info.exec();
}

void TReversiForm::NetMenuShowIPClick()
{
    TShowIPDlg dlg(this);
    CentreOn(&dlg, this);
    dlg.exec();
}
