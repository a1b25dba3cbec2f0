// The main window's network play: listening, calling and answering, the peer's messages, the start and
// end of a network game, chat, the peer's board and host, and the local addresses.
//
// The conversation's rules live in TPeerConversation (Net->Conversation). The handlers here feed it what
// the sockets report and what the player does, and carry out the actions it returns, in order. Sockets
// report on the main thread, and an action that opens a modal window lets further socket events run inside
// it: a batch of actions stops once its link has changed, and the peer's messages are handled strictly in
// order, one at a time, also when one of them waits in a dialog. Only the connection that counts is
// listened to: a caller answered busy is heard no further.
#include "engine/board_text.h"
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "network/key_sequences.h"
#include "network/peer_conversation.h"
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
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
using K = TNetActionKind;

const QString kCannotListen = QStringLiteral("NETWORK: Cannot enable listing!");

QString FromWire(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

QString NoticeText(TNetNotice notice)
{
    switch (notice) {
    case TNetNotice::Refused:
        return QStringLiteral("NETWORK: Opponent has refused to play.");
    case TNetNotice::Busy:
        return QStringLiteral("NETWORK: Opponent is busy.");
    case TNetNotice::CallFailed:
        break;
    }
    return QStringLiteral("NETWORK: Connection failed - opponent call error!");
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

void TReversiForm::OfferListening()
{
    NetMenuListing->setEnabled(ListenAllowed());
}

void TReversiForm::SetNetMenuConnected(bool connected)
{
    NetMenuConnect->setEnabled(!connected);
    OfferListening();
    NetMenuDisconnect->setEnabled(connected);
    NetMenuSendMessage->setEnabled(connected);
}

void TReversiForm::BringToFront()
{
    showNormal();
    raise();
    activateWindow();
    if (TrayIcon) TrayIcon->hide();
}

void TReversiForm::StartNetwork()
{
    Net = new TNetLink(this);
    Net->Port = PortFor(Settings.NETPort, Settings.NETService);
    // Messages held behind a wait are handled once the window is back in its own loop.
    Net->OnReleased = [this] { QueueDispatch(); };
    connect(Net->RevServerSocket, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = Net->RevServerSocket->nextPendingConnection())
            RevServerSocketClientConnect(s);
    });
    connect(Net->RevServerSocket, &QTcpServer::acceptError, this,
            [this](QAbstractSocket::SocketError e) { AppException(ESocketError(static_cast<int>(e))); });
    connect(Net->FlushTimer, &QTimer::timeout, this, [this] {
        // Nothing more came: what waited is taken as it is.
        Net->Conversation.Quiet();
        DispatchPeerMessages();
    });
    connect(Net->SendTimer, &QTimer::timeout, this, [this] { SendWaiting(); });
    connect(Net->ConnectTimer, &QTimer::timeout, this, [this] {
        if (!Net->RevClientSocket || Net->RevClientSocket->state() == QAbstractSocket::ConnectedState) return;
        Net->DropClientSocket();
        RevClientSocketError(QAbstractSocket::SocketTimeoutError);
    });
}

void TReversiForm::SetListening()
{
    // The Allow call check mark (and the value stored at the end) follow the listening socket.
    listening = Net->RevServerSocket->isListening();
    NetMenuListing->setChecked(listening);
}

void TReversiForm::OpenListeningAtStart()
{
    // A port in use or no network: the game goes on without listening.
    if (!ShutDownServerListing) Net->OpenServer();
    SetListening();
}

void TReversiForm::NetMenuListingClick()
{
    if (!ListenAllowed()) {
        if (Net) SetListening(); // the check mark shows the socket again
        return;
    }
    if (Net->RevServerSocket->isListening())
        Net->CloseServer();
    else if (!Net->OpenServer())
        ShowNetworkMessage(kCannotListen);
    SetListening();
}

void TReversiForm::ReopenListening()
{
    // The conversation no longer needs it reopened (needreopensrv) from here on.
    if (closing) return; // a closed window takes no calls any more (FormClose)
    SetListening();
    if (!Net->RevServerSocket->isListening()) {
        if (!Net->OpenServer()) ShowNetworkMessage(kCannotListen);
        SetListening();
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
    CarryOut(Net->Conversation.PlaceCall(host.toStdString(), Net->RevServerSocket->isListening()));
    // "Connecting..." shows until the call connects or fails; the window stays live meanwhile.
    Net->ConnectAnimation.reset();
    const QPoint at = BusyPanelOrigin(ClientWidth(), ClientHeight(), TStatusBar::BarHeight);
    Net->ConnectAnimation = std::make_unique<TConnectThread>(centralWidget(), at.x(), at.y());
    Net->ConnectAnimation->Resume();
    QTcpSocket *s = Net->NewClientSocket();
    connect(s, &QTcpSocket::connected, this, &TReversiForm::RevClientSocketConnect);
    connect(s, &QTcpSocket::readyRead, this, &TReversiForm::RevClientSocketRead);
    connect(s, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { RevClientSocketError(static_cast<int>(e)); });
    connect(s, &QTcpSocket::disconnected, this, &TReversiForm::RevClientSocketDisconnect);
    Net->ConnectTimer->start(TNetLink::ConnectTimeLimitMs);
    s->connectToHost(host, Net->Port);
}

void TReversiForm::RevClientSocketConnect()
{
    Net->StopConnecting();
    BringToFront();
    CarryOut(Net->Conversation.CallConnected());
    // Listening that cannot come back is told in a box, and the line may drop while it shows: its
    // disconnect has ended the call then, and nothing is left to call on.
    if (!Net->RevClientSocket) return;
    Net->RevClientSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Net->RevClientSocket->setReadBufferSize(PeerReadLimit);
    // The colour and size are those the call was placed with: the call dialog may have been opened again
    // and left otherwise while the call connected.
    const std::string name = QSysInfo::machineHostName().left(15).toStdString();
    CarryOut(Net->Conversation.LinkAsCaller(CallWhite, Call8x8, name));
}

void TReversiForm::RevClientSocketRead()
{
    if (!Net->RevClientSocket) return;
    CarryOut(Net->Conversation.Read(Net->RevClientSocket->readAll().toStdString(), false, BoardSize));
}

void TReversiForm::RevClientSocketError(int ErrorCode)
{
    // The peer hanging up is no error: the disconnect event follows.
    if (ErrorCode == QAbstractSocket::RemoteHostClosedError) return;
    Net->StopConnecting();
    CarryOut(Net->Conversation.CallFailed());
}

void TReversiForm::RevClientSocketDisconnect()
{
    Net->DropClientSocket();
    PeerLineDown(false);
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
    BringToFront();
    CarryOut(Net->Conversation.Accepted(), Socket);
}

void TReversiForm::RevServerSocketClientRead(QTcpSocket *Socket)
{
    const QByteArray bytes = Socket->readAll();
    // Only the connection that counts is heard; a caller answered busy has nothing to say here.
    if (Socket != Net->ServerPeer) return;
    CarryOut(Net->Conversation.Read(bytes.toStdString(), true, BoardSize));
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
        Net->Conversation.BusyCallerGone();
        return;
    }
    Net->ServerPeer = nullptr;
    PeerLineDown(true);
}

void TReversiForm::AppException(const std::exception &E)
{
    if (dynamic_cast<const ESocketError *>(&E)) {
        CarryOut(Net->Conversation.SocketFailed());
        return;
    }
    QMessageBox::critical(this, QString::fromStdString(GameTitle), QString::fromLocal8Bit(E.what()));
}

// --- The conversation's actions -----------------------------------------------------------------------

TGameView TReversiForm::GameView() const
{
    return {NetGame, GameOver, IsHumanTurn(), BoardSize, BoardToString(), closing};
}

void TReversiForm::CarryOut(const TNetActions &batch, QTcpSocket *accepted)
{
    // What the event gave the peer leaves first, as far as its gap allows.
    SendWaiting();
    for (const TNetAction &a : batch.Actions) {
        // An action's wait may have ended the link and brought another: the rest was for the one that went.
        if (Net->Conversation.Link() != batch.Link) return;
        CarryOutAction(a, batch.Link, accepted);
    }
}

void TReversiForm::CarryOutAction(const TNetAction &a, std::uint64_t link, QTcpSocket *accepted)
{
    // No default: the compiler names a kind of action that nothing here carries out.
    switch (a.Kind) {
    // The line, listening and the peer's queue.
    case K::OfferListening:
        return OfferListening();
    case K::CloseListening:
        Net->CloseServer();
        return SetListening();
    case K::ReopenListening:
        return ReopenListening();
    case K::CloseLine:
        return Net->CloseLine(a.Answering);
    case K::TakeAccepted:
        return Net->TakeAccepted(accepted);
    case K::AnswerBusy:
        accepted->write(QByteArray::fromStdString(a.Text));
        return;
    case K::Connected:
        Net->FlushTimer->stop();
        return SetNetMenuConnected(true);
    case K::AwaitQuiet:
        return Net->FlushTimer->start();
    case K::StopQuiet:
        return Net->FlushTimer->stop();
    case K::HandleMessages:
        return QueueDispatch();
    case K::DropPeer:
        return DropPeerLater();
    case K::HangUp:
        return NetMenuDisconnectClick();
    // The game and what the player sees and hears.
    case K::PlaySound:
        return PlaySound(a.Sound == TNetSound::Connect ? SND_CONNECT : SND_MESSAGE);
    case K::Notice:
        return ShowNetworkMessage(NoticeText(a.Notice));
    case K::AskCall:
        return AskCall(a.Call, link);
    case K::CloseCallDialog:
        return Net->CallReq->reject();
    case K::SetTitle:
        return setWindowTitle(QString::fromStdString(GameTitle) + QStringLiteral(" + ") + FromWire(a.Text));
    case K::LockLocalControls:
        return DisableLocalControls();
    case K::StartGame:
        return StartNetworkGame();
    case K::PlayMove:
        return ApplyRemoteMove(true, a.Move.X, a.Move.Y);
    case K::ShowBoard:
        return ShowPeerBoard(a.Text);
    case K::ChatLine:
        Net->SendDlg->AddLine(QStringLiteral(">>") + FromWire(a.Text));
        return Net->SendDlg->ScrollDown();
    case K::OpenChat:
        return NetMenuSendMessageClick();
    case K::EndGame:
        return EndNetworkGame(a.Abandoned);
    }
}

void TReversiForm::QueueDispatch()
{
    // One dispatch waits at a time: it takes up everything that waits by then, however many reads came.
    if (Net->DispatchQueued) return;
    Net->DispatchQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            Net->DispatchQueued = false;
            DispatchPeerMessages();
        },
        Qt::QueuedConnection);
}

void TReversiForm::DispatchPeerMessages()
{
    // A handler that waits in a modal window lets the next messages through, still in order: the window's
    // loop runs there and takes them up (a move that came behind a chat line is played while the chat shows).
    // A move that waits for the local flip holds them until it is on the board.
    while (std::optional<TNetActions> next = Net->Conversation.Next(GameView())) {
        if (Net->Conversation.Waiting()) QueueDispatch();
        CarryOut(*next);
    }
}

void TReversiForm::PeerLineDown(bool answering)
{
    // What the peer said is still heard, in order, also while a wait holds its messages (then only its chat
    // lines); the end of the connection comes after it. A line that opens the chat dialog lets the rest,
    // and the hang-up, be handled while the dialog shows.
    Net->FlushTimer->stop();
    Net->Conversation.LineDown(answering);
    DispatchPeerMessages();
}

void TReversiForm::SendWaiting()
{
    if (!Net->SendWaiting()) DropPeerLater();
}

void TReversiForm::DropPeerLater()
{
    // A peer that leaves too much unread, or sends more than can wait, is hung up on once the handler that
    // found it out has returned; a game with it counts as abandoned.
    Net->FlushTimer->stop();
    QMetaObject::invokeMethod(
        this,
        [this, link = Net->Conversation.Link()] { CarryOut(Net->Conversation.DroppedPeer(link, NetGame)); },
        Qt::QueuedConnection);
}

void TReversiForm::SendMoveToPeer(std::int32_t x, std::int32_t y)
{
    CarryOut(Net->Conversation.LocalMove(x, y));
}

void TReversiForm::AskCall(const TCallInfo &call, std::uint64_t link)
{
    TCallReq &dlg = *Net->CallReq;
    dlg.CallerName = FromWire(call.CallerName);
    dlg.CallerColourText = QString::fromStdString(call.NetPlaysBlack ? BlackName : WhiteName);
    dlg.CallerSizeText = call.NetBoard10 ? QStringLiteral("10 x 10") : QStringLiteral("8 x 8");
    CentreOn(&dlg, this);
    const int answer = dlg.exec();
    CarryOut(Net->Conversation.Answered(link, answer == QDialog::Accepted));
}

// --- The network game ---------------------------------------------------------------------------------

void TReversiForm::StartNetworkGame()
{
    JustStartedNetGame = true;
    // A search still running (a call taken while the computer thought) ends before the board is replaced
    // under it; its answer is then dropped.
    StopEngineThread();
    NewPosX = 0;
    NewPosY = 0;
    const bool resize = (BoardSize != 8) != Net->Conversation.State().NetBoard10;
    BoardSize = Net->Conversation.State().NetBoard10 ? 10 : 8;
    // A new size: the pictures for its squares behind the loading panel, the window sized round the board.
    if (resize) {
        const std::uint64_t link = Net->Conversation.Link();
        {
            // The peer's messages wait until the game below is set up: a picture that failed is named in a
            // box after the reload, and a first move handled in that box would find no network game yet.
            THeldPeerMessages held(*Net);
            RelayoutSkins(FigureSet, HelpSet, BorderSet, true);
        }
        if (closing) return;
        if (Net->Conversation.Link() != link || !Net->Conversation.State().connectflag) {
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
    PlayerSide = Net->Conversation.State().NetPlaysBlack ? Black : White;
    // White moves first: the side with black waits for the peer.
    SetWindowCursor(IsHumanTurn() ? Qt::ArrowCursor : Qt::WaitCursor);
}

void TReversiForm::EndNetworkGame(bool abandoned)
{
    // The conversation has ended the link, and forgotten what was read or kept for the peer.
    Net->FlushTimer->stop();
    setWindowTitle(QString::fromStdString(GameTitle));
    SetNetMenuConnected(false);
    const bool wasNetGame = NetGame;
    NetGame = false;
    SetWindowCursor(Qt::ArrowCursor);
    EnableLocalControls();
    RestoreLocalOpponent();
    GiveBackPeerMemory();
    if (abandoned) {
        PlaySound(SND_DISCONNECT);
        ShowNetworkMessage(QStringLiteral("NETWORK: Opponent has abandonned a game."));
    }
    // A network game agreed while the box was open has taken the board already.
    if (wasNetGame && !NetGame && !closing) StartLocalGame();
}

void TReversiForm::GiveBackPeerMemory()
{
    // What a peer made the window hold (its reads, the queue, what waited for it) is freed by now, but the
    // allocator keeps the pages for later: they go back to the system, so a peer that sent much leaves no
    // lasting cost beyond the chat's bounded history.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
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
    CarryOut(Net->Conversation.HangUp());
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
    if (!Net->Conversation.State().PeerLinked) return; // nobody to write to
    TSendDlg &dlg = *Net->SendDlg;
    if (dlg.isVisible()) return; // a line that arrives meanwhile only lands in the history
    CentreOn(&dlg, this);
    const std::uint64_t link = Net->Conversation.Link();
    if (dlg.exec() != QDialog::Accepted) return;
    // A line for a peer that has gone meanwhile goes nowhere and is not shown as sent; the player keeps it
    // in the edit field. A line that goes out joins the history when it leaves (SendWaiting), as the peer
    // reads it; the edit field and the list keep it as typed, for the player to mend and send again.
    const QString text = dlg.SendedMessages->currentText();
    if (!Net->Conversation.LocalChat(link, text.toStdString())) return;
    dlg.RememberSent(text);
    SendWaiting();
}

void TReversiForm::ShowPeerBoard(const std::string &board)
{
    // A board that arrives while one is shown replaces it.
    if (Net->RemoteBoard) {
        Net->RemoteBoard->setbrd(board);
        return;
    }
    TRemoteField field(this);
    Net->RemoteBoard = &field;
    field.setbrd(board);
    CentreOn(&field, this);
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
        CarryOut(Net->Conversation.AskBoard());
        return;
    }
    const QTcpSocket *s = Net->Conversation.State().isserver ? Net->ServerPeer.data() : Net->RevClientSocket;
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
