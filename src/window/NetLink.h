// What the main window keeps for network play: the listening socket and its accepted connections, the
// calling socket, the reader that cuts the peer's stream into messages, and the network dialogs that live
// for the whole run. The main window's handlers (ReversiForm_net.cpp) drive it; everything runs on the
// main thread.
#pragma once

#include "window/window_layer.h"

#include "network/peer_message.h"
#include "network/peer_outbox.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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

// The colour and board size agreed by the call: the local player has colour 3; the game is 10 x 10.
extern bool NetPlaysBlack;
extern bool NetBoard10;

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
    QString CalledAddress; // the address the calling side typed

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

    // The peer's messages, cut from the stream and handled in order.
    TPeerReader Reader;
    struct TQueued {
        PeerMessage Message;
        bool Answering; // read by the answering side
    };
    // The messages read and not yet handled, and what they cost: a peer may send faster than a wait lets
    // them be handled, and beyond PeerWaitingLimit it is dropped.
    class TQueue
    {
      public:
        void push_back(TQueued q)
        {
            bytes += Cost(q);
            items.push_back(std::move(q));
        }
        TQueued pop_front()
        {
            TQueued q = std::move(items.front());
            items.pop_front();
            bytes -= Cost(q);
            return q;
        }
        std::deque<TQueued> TakeAll()
        {
            bytes = 0;
            return std::exchange(items, {});
        }
        void clear() { TakeAll(); }
        bool empty() const { return items.empty(); }
        std::size_t size() const { return items.size(); }
        std::size_t Bytes() const { return bytes; }
        bool Any(NetMessageKind kind) const
        {
            return std::any_of(items.begin(), items.end(),
                               [kind](const TQueued &q) { return q.Message.Kind == kind; });
        }

      private:
        static std::size_t Cost(const TQueued &q) { return sizeof(TQueued) + q.Message.Payload.size(); }
        std::deque<TQueued> items;
        std::size_t bytes = 0;
    };
    TQueue Queue;
    QTimer *FlushTimer = nullptr;   // the stream's quiet: a waiting message is then taken as it is
    QTimer *ConnectTimer = nullptr; // the call's time limit
    std::unique_ptr<TConnectThread> ConnectAnimation;
    void ForgetPeerMessages();

    // A peer is linked: from the connection that counts until the network game's end. Link advances at
    // every change, so code that waited in a box can tell whether it still talks to the same peer.
    bool PeerLinked = false;
    std::uint64_t Link = 0;
    // While a peer's move waits for the local flip (or the skins reload), the messages after it wait in the
    // queue, so each move is checked against the position the one before it left. Release ends one hold;
    // after the last, OnReleased hands what waited to the window's dispatch.
    int Held = 0;
    void Release();
    std::function<void()> OnReleased;

    // What this side sends leaves one message at a time, spaced so that each reaches the peer as a read of
    // its own; SendTimer calls again when the next may leave. Messages for one peer are never sent to the
    // next: a new link forgets them.
    TPeerOutbox Outbox;
    QTimer *SendTimer = nullptr;
    // The peer has left too much unread, or sent more than can wait: its line is being dropped, and nothing
    // more is sent to it or taken from it.
    bool Dropping = false;

    // Where the conversation stands, so that a peer cannot skip a step.
    bool AwaitingAnswer = false; // calling side: "B" sent, "Y", "N" or "A" not yet come
    bool CallAnswered = false;   // answering side: the peer's "B" was answered
    bool AwaitingGo = false;     // answering side: "Y" sent, "G" not yet come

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
