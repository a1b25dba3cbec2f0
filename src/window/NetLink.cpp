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

bool NetPlaysBlack = false;
bool NetBoard10 = false;

QHostAddress TNetLink::ListenAddress = QHostAddress(QHostAddress::Any);
int TNetLink::ConnectTimeLimitMs = 20000;

TNetLink::TNetLink(TReversiForm *form) : QObject(form), form(form)
{
    RevServerSocket = new QTcpServer(this);
    FlushTimer = new QTimer(this);
    FlushTimer->setSingleShot(true);
    FlushTimer->setInterval(PeerQuietMs);
    SendTimer = new QTimer(this);
    SendTimer->setSingleShot(true);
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
    RevServerSocket->disconnect();
    CloseAll();
}

bool TNetLink::OpenServer()
{
    if (RevServerSocket->isListening()) return true;
    return RevServerSocket->listen(ListenAddress, Port);
}

void TNetLink::CloseServer()
{
    RevServerSocket->close();
    for (QTcpSocket *s : Connections)
        Drop(s);
    Connections.clear();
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
    socket->abort();
    socket->deleteLater();
}

THeldPeerMessages::THeldPeerMessages(TNetLink &net) : net(net)
{
    ++net.Held;
}

THeldPeerMessages::~THeldPeerMessages()
{
    net.Release();
}

void TNetLink::Release()
{
    if (--Held == 0 && !Queue.empty() && OnReleased) OnReleased();
}

void TNetLink::ForgetPeerMessages()
{
    Queue.clear();
    Reader.Reset();
    FlushTimer->stop();
}

bool TNetLink::eventFilter(QObject *watched, QEvent *event)
{
    // The board and the move list leave typed characters to the window, so each arrives here once.
    if (watched == form && event->type() == QEvent::KeyPress)
        for (const QChar k : static_cast<QKeyEvent *>(event)->text())
            if (k.isPrint()) form->FormKeyPress(k);
    return QObject::eventFilter(watched, event);
}
