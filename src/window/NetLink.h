// What the main window keeps for network play: the listening socket and its accepted connections, the
// calling socket, the timers of the quiet, the pacing and the call's time limit, the conversation's rules
// (TPeerConversation), and the network dialogs that live for the whole run. The main window's handlers
// (ReversiForm_net.cpp) feed the conversation its events and carry out what it asks; everything runs on
// the main thread.
#pragma once

#include "window/window_layer.h"

#include "network/peer_conversation.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QTcpServer;
class QTcpSocket;
class QTimer;
class TCallDlg;
class TCallReq;
class TConnectThread;
class TRemoteField;
class TReversiForm;
class TSendDlg;

// A failure of the socket layer that no socket event reports, handed to TReversiForm::AppException.
class ESocketError : public std::runtime_error
{
  public:
    explicit ESocketError(int code)
        : std::runtime_error("socket error " + std::to_string(code)), ErrorCode(code)
    {
    }
    int ErrorCode;
};

class TNetLink;

// Holds the peer's messages in the queue for as long as it lives.
class THeldPeerMessages
{
  public:
    explicit THeldPeerMessages(TNetLink &net);
    ~THeldPeerMessages();
    THeldPeerMessages(const THeldPeerMessages &) = delete;
    THeldPeerMessages &operator=(const THeldPeerMessages &) = delete;

  private:
    TNetLink &net;
};

class TNetLink : public QObject
{
  public:
    // The address the listening socket binds: every interface, as a game others call needs. Tests keep
    // it on the loopback address.
    static QHostAddress ListenAddress;
    // How long a call may take to connect before it counts as failed.
    static int ConnectTimeLimitMs;

    explicit TNetLink(TReversiForm *form);
    ~TNetLink() override;

    // The port both sockets use: the service's port when a service name is set and known, else NETPort.
    quint16 Port = 8173;

    QTcpServer *RevServerSocket = nullptr;
    QList<QTcpSocket *> Connections; // accepted and still open, oldest first
    QPointer<QTcpSocket> ServerPeer; // the accepted connection that counts (answering side)
    QTcpSocket *RevClientSocket = nullptr;

    // Opens or closes listening; closing also drops every accepted connection.
    bool OpenServer();
    void CloseServer();
    // Stops listening and drops every connection, none of their events reaching the window.
    void CloseAll();
    // A fresh calling socket (the old one, if any, is dropped without any of its events).
    QTcpSocket *NewClientSocket();
    void DropClientSocket();
    // Closes one connection from this side without its events reaching the window.
    static void Drop(QTcpSocket *socket);
    // The connection of the peer that counts, while it is up.
    QTcpSocket *PeerSocket() const;
    // The call is no longer being opened: its time limit and its "Connecting..." panel end.
    void StopConnecting();

    // The rules of the conversation and everything they keep: the flags, the agreed terms, the reader, the
    // queue of the peer's messages with its holds, and the outbox.
    TPeerConversation Conversation;

    QTimer *FlushTimer = nullptr;   // the stream's quiet: a waiting message is then taken as it is
    QTimer *ConnectTimer = nullptr; // the call's time limit
    std::unique_ptr<TConnectThread> ConnectAnimation;

    // While a peer's move waits for the local flip (or the skins reload), the messages after it wait in the
    // queue, so each move is checked against the position the one before it left. Release ends one hold;
    // after the last, OnReleased hands what waited to the window's dispatch.
    void Hold() { Conversation.Hold(); }
    void Release();
    std::function<void()> OnReleased;

    // This side hangs up: the call stops connecting, and the peer's line closes (answering: the listening
    // socket with every connection it accepted).
    void CloseLine(bool answering);
    // The connection just accepted is the peer's; a caller refused earlier and still connected is dropped.
    void TakeAccepted(QTcpSocket *accepted);

    // Writes what may leave now, each message flushed at once, and sets SendTimer for the next; the player's
    // chat lines join the history as they leave, as the peer reads them. False when the peer has left too
    // much unread and is dropped.
    bool SendWaiting();
    // A dispatch of the peer's messages waits in the window's loop.
    bool DispatchQueued = false;
    QTimer *SendTimer = nullptr;

    // The local game's opponent and colour while a network game has replaced them.
    bool LocalSaved = false;
    bool LocalVsComputer = true;
    std::int32_t LocalPlayerSide = 3;

    TCallDlg *CallDlg = nullptr;
    TSendDlg *SendDlg = nullptr;
    TCallReq *CallReq = nullptr;
    QPointer<TRemoteField> RemoteBoard; // the peer's board while it is shown

  protected:
    // Every character typed in the main window goes to its hidden key sequences.
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    TReversiForm *form;
};
