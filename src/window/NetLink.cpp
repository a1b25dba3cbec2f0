/*
 * Keeps the sockets, timers and network dialogs of network play and gives the window the few
 * operations it needs on them. Drop detaches a socket's signals before aborting it and defers its
 * deletion, so closing from this side never reaches the window's socket handlers. PeerSocket picks
 * the accepted or the calling socket by the conversation's server flag, and SendWaiting uses it to
 * write what the conversation lets out now and to arm SendTimer for the rest. THeldPeerMessages
 * pairs Hold with Release around a scope, and the key filter passes printable characters typed in
 * the window to FormKeyPress.
 */
#include "window/NetLink.h"

#include "window/ReversiForm.h"
#include "window/busy_animation.h"
#include "window/dialogs/CallDlg.h"
#include "window/dialogs/CallReq.h"
#include "window/dialogs/SendDlg.h"

#include <QKeyEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

QHostAddress TNetLink::ListenAddress = QHostAddress(QHostAddress::Any);
// Read once, when the link is built: changing it later does not change the timer of an existing
// link.
int TNetLink::ConnectTimeLimitMs = 20000;

TNetLink::TNetLink(TReversiForm *form) : QObject(form), form(form)
{
    RevServerSocket = new QTcpServer(this);
    FlushTimer = new QTimer(this);
    FlushTimer->setSingleShot(true);
    FlushTimer->setInterval(PeerQuietMs);
    SendTimer = new QTimer(this);
    SendTimer->setSingleShot(true);
    // The pacing timer measures the gaps between messages, hence the precise timer.
    SendTimer->setTimerType(Qt::PreciseTimer);
    ConnectTimer = new QTimer(this);
    ConnectTimer->setSingleShot(true);
    ConnectTimer->setInterval(ConnectTimeLimitMs);
    CallDlg = new TCallDlg(form);
    SendDlg = new TSendDlg(form);
    CallReq = new TCallReq(form);
    form->installEventFilter(this);
}

TNetLink::~TNetLink()
{
    // The window is going: no socket event may reach it any more.
    form->removeEventFilter(this);
    ConnectAnimation.reset();
    // No new connection reported by the server may reach the window while CloseAll takes
    // everything down.
    RevServerSocket->disconnect();
    CloseAll();
}

bool TNetLink::OpenServer()
{
    // An open listening socket is kept as it is, so a new Port takes effect only after
    // CloseServer.
    if (RevServerSocket->isListening()) return true;
    return RevServerSocket->listen(ListenAddress, Port);
}

void TNetLink::CloseServer()
{
    RevServerSocket->close();
    for (QTcpSocket *s : Connections)
        Drop(s);
    Connections.clear();
    // ServerPeer was one of the dropped connections, so it is cleared as well.
    ServerPeer = nullptr;
}

void TNetLink::CloseAll()
{
    ConnectTimer->stop();
    CloseServer();
    DropClientSocket();
}

QTcpSocket *TNetLink::NewClientSocket()
{
    DropClientSocket();
    RevClientSocket = new QTcpSocket(this);
    return RevClientSocket;
}

void TNetLink::DropClientSocket()
{
    if (RevClientSocket) Drop(RevClientSocket);
    RevClientSocket = nullptr;
}

void TNetLink::Drop(QTcpSocket *socket)
{
    socket->disconnect();
    // Signals are detached first, so the abort's own state change and error reach no handler;
    // deleteLater lets Drop run inside one of the socket's handlers.
    socket->abort();
    socket->deleteLater();
}

THeldPeerMessages::THeldPeerMessages(TNetLink &net) : net(net)
{
    net.Hold();
}

THeldPeerMessages::~THeldPeerMessages()
{
    net.Release();
}

void TNetLink::Release()
{
    // Conversation.Release is true only when the last hold ends; OnReleased is optional.
    if (Conversation.Release() && OnReleased) OnReleased();
}

void TNetLink::StopConnecting()
{
    ConnectTimer->stop();
    if (!ConnectAnimation) return;
    ConnectAnimation->Terminate();
    // The animation is asked to end and waited for before its object is destroyed, then the window
    // repaints over its panel.
    WaitForBusyAnimation();
    ConnectAnimation.reset();
    form->update();
}

void TNetLink::CloseLine(bool answering)
{
    StopConnecting();
    // On the answering side closing the listening socket drops every connection it accepted.
    if (answering)
        CloseServer();
    else
        DropClientSocket();
}

void TNetLink::TakeAccepted(QTcpSocket *accepted)
{
    // A caller refused earlier but still connected has had its answer.
    if (ServerPeer) {
        // Taken out of Connections before Drop, so the list never keeps a socket awaiting
        // deletion.
        Connections.removeAll(ServerPeer.data());
        Drop(ServerPeer);
    }
    ServerPeer = accepted;
}

QTcpSocket *TNetLink::PeerSocket() const
{
    QTcpSocket *s = Conversation.State().isserver ? ServerPeer.data() : RevClientSocket;
    // A socket still looking up or connecting counts as none, and SendWaiting then writes nothing
    // and reports success.
    return s && s->state() == QAbstractSocket::ConnectedState ? s : nullptr;
}

bool TNetLink::SendWaiting()
{
    QTcpSocket *s = PeerSocket();
    if (!s) return true;
    const auto now = TPeerConversation::Clock::now();
    const TPeerConversation::TOutgoing out =
        Conversation.Outgoing(now, static_cast<std::size_t>(s->bytesToWrite()));
    for (const std::string &wire : out.Write) {
        s->write(wire.data(), static_cast<qint64>(wire.size()));
        // Out now, not when the window's loop next comes round: the gap to the next message counts from here.
        s->flush();
    }
    for (const std::string &line : out.Chat)
        SendDlg->AddSentLine(QString::fromStdString(line));
    if (out.Due)
        SendTimer->start(static_cast<int>(out.Due->count()));
    else
        SendTimer->stop();
    return !out.DropPeer;
}

bool TNetLink::eventFilter(QObject *watched, QEvent *event)
{
    // The board and the move list leave typed characters to the window, so each arrives here once.
    if (watched == form && event->type() == QEvent::KeyPress)
        for (const QChar k : static_cast<QKeyEvent *>(event)->text())
            if (k.isPrint()) form->FormKeyPress(k);
    // The filter never consumes the key press; the window still handles it as usual.
    return QObject::eventFilter(watched, event);
}
