// The conversation with the peer as one plain state machine. Events go in: a call placed, a connection
// made, accepted or lost, bytes read, the stream falling quiet, the player's answer to a call, a local move
// or command. Each returns what the window is to do, in order (TNetActions); what goes to the peer waits in
// the outbox and leaves paced, one message at a time (Outgoing). The machine owns every rule of the
// conversation and the state they read: the window's sockets, timers, dialogs and menus only carry its
// actions out.
//
// Waits. Carrying an action out may wait (a dialog, a box, the local flip, a reload) while the window keeps
// handling events, this machine's among them. Every batch of actions names the link it belongs to, and the
// window stops carrying a batch out once the link has changed. What comes back after a wait (Answered,
// LocalChat, DroppedPeer) names the link it was asked on, so an answer meant for a peer that has gone is
// never given to the next one.
//
// Order. The peer's messages wait in a queue and are handled one at a time, in the order read; each meets
// the game as it is when its turn comes (Next takes the game then), not as it was when it was read. A wait
// may hold the queue (Hold, Release): a peer's move that waits for the local flip holds the messages after
// it, so that each move meets the position the one before it left.
#pragma once

#include "network/peer_message.h"
#include "network/peer_outbox.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the conversation needs of the game to handle a message, taken when the message's turn comes.
struct TGameView {
    bool NetGame = false;
    bool GameOver = false;
    bool HumanTurn = false; // the local player is to move
    std::int32_t BoardSize = 8;
    std::string BoardText; // the position as a board message carries it (BoardToString)
    bool Closing = false;  // the window is closing and hears the peer no more
};

enum class TNetSound { Connect, Message };
// The boxes the conversation shows ("NETWORK: ..."): the call refused, the peer busy, the call failed.
enum class TNetNotice { Refused, Busy, CallFailed };

enum class TNetActionKind {
    // The line, listening and the peer's queue.
    OfferListening,  // the call being opened has changed: Allow call is offered as the rules now say
    CloseListening,  // listening closes while this side's call is being opened
    ReopenListening, // listening opens again
    CloseLine,       // this side hangs up: the call stops connecting and the peer's line closes (Answering:
                     // the listening socket with every connection it accepted; ReopenListening follows)
    TakeAccepted,    // the connection just accepted is the peer's; a caller refused earlier and still
                     // connected is dropped
    AnswerBusy,      // Text goes at once to the connection just accepted, which is not the peer's
    Connected,       // the network menu's connected state
    AwaitQuiet,      // a message waits for the stream to fall quiet: Quiet once PeerQuietMs pass unread
    StopQuiet,       // nothing waits for the quiet
    HandleMessages,  // the queue is to be handled (Next), once the socket's own event has returned
    DropPeer,        // the peer is not reading, or sends more than can wait: DroppedPeer once the handler
                     // that found it out has returned
    HangUp,          // the local hang-up command
    // The game and what the player sees and hears.
    PlaySound,         // Sound
    Notice,            // the box for Notice
    AskCall,           // the incoming-call dialog for Call; its answer comes back as Answered
    CloseCallDialog,   // the caller gave up while asked: the dialog closes as refused, no answer goes out
    SetTitle,          // the window's title names the peer: Text
    LockLocalControls, // the controls that would change the game lock for the network game
    StartGame,         // a network game (again) on the agreed terms (TPeerState)
    PlayMove,          // the peer's move at Move
    ShowBoard,         // Text: the peer's board message as it is shown
    ChatLine,          // Text: a line received, for the chat's history
    OpenChat,          // the chat dialog, unless it is open
    EndGame,           // the network game and the connected state end; Abandoned: the peer left during it
};

struct TNetAction {
    TNetActionKind Kind = TNetActionKind::HandleMessages;
    std::string Text;
    TMoveInfo Move;
    TCallInfo Call;
    TNetSound Sound = TNetSound::Connect;
    TNetNotice Notice = TNetNotice::Refused;
    bool Answering = false; // CloseLine
    bool Abandoned = false; // EndGame
    bool operator==(const TNetAction &) const = default;
};

// What one event asks of the window, for the link it belongs to.
struct TNetActions {
    std::uint64_t Link = 0;
    std::vector<TNetAction> Actions;
};

// Where the conversation stands. The first five are the flags the game has always kept under these names.
struct TPeerState {
    bool isserver = false;       // this side accepted the connection: the answering side
    bool connectflag = false;    // a peer's connection is up and counts
    bool giveawaysend = false;   // a further caller was answered busy; its hang-up is not the peer's
    bool needreopensrv = false;  // listening was closed for this side's call and is to open again
    bool justconnecting = false; // this side's call has been placed and has not connected or failed
    // The terms the call agreed: the local player has colour 3; the game is 10 x 10.
    bool NetPlaysBlack = false;
    bool NetBoard10 = false;
    // A peer is linked: from the connection that counts until the network game's end.
    bool PeerLinked = false;
    // Calling side: the call went out and its answer ("Y", "N" or "A") has not come.
    bool AwaitingAnswer = false;
    // Answering side: the peer's call was answered (or refused unasked); the incoming-call dialog is open,
    // from AskCall until its answer comes back; "Y" went out and the go-ahead "G" has not come.
    bool CallAnswered = false;
    bool Asking = false;
    bool AwaitingGo = false;
    // The peer left too much unread, or sent more than can wait: its line is being dropped, and nothing more
    // is sent to it or taken from it.
    bool Dropping = false;
    std::string CallerName;    // the answering side's caller, as its call named it (UTF-8)
    std::string CalledAddress; // the calling side's peer, as its player typed it (UTF-8)
};

// The peer's messages read and not yet handled, and what they cost: a peer may send faster than a wait lets
// them be handled, and beyond PeerWaitingLimit it is dropped.
class TPeerQueue
{
  public:
    struct TQueued {
        PeerMessage Message;
        bool Answering; // read by the answering side
    };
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
    void clear()
    {
        items.clear();
        bytes = 0;
    }
    // Drops the messages pred picks.
    template <class Pred> void EraseIf(Pred pred)
    {
        std::erase_if(items, [&](const TQueued &q) {
            if (!pred(q.Message)) return false;
            bytes -= Cost(q);
            return true;
        });
    }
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

class TPeerConversation
{
  public:
    using Clock = TPeerOutbox::Clock;

    // --- Calling and answering --------------------------------------------------------------------------
    // The player places a call to host; listening: the listening socket is open now.
    TNetActions PlaceCall(const std::string &host, bool listening);
    // The call has connected. The window then checks that the line is still there (listening that could
    // not open again is told in a box, and the line may drop meanwhile) before it links the call.
    TNetActions CallConnected();
    // The call is the line: it goes out with this side's colour, size and computer name.
    TNetActions LinkAsCaller(bool callerPlaysWhite, bool board8x8, const std::string &computerName);
    // The call failed to connect, or its line failed later (a socket error other than the peer hanging up).
    TNetActions CallFailed();
    // A failure of the socket layer that no socket event reported.
    TNetActions SocketFailed();
    // A caller's connection was accepted: the peer, or a further caller answered busy.
    TNetActions Accepted();
    // A caller answered busy has hung up; the peer is untouched.
    void BusyCallerGone();
    // The peer's line has closed (answering: the line this side accepted). What the peer said before still
    // counts: a chat line it was still sending is complete, and the hang-up itself waits in the queue behind
    // the rest, so Next hands out what came before it and then the end of the connection. A call nobody can
    // answer any more is dropped. While a wait holds the queue, the moves and the rest end with the game the
    // hang-up ends; only the chat lines are heard, and they and the hang-up no longer wait for the hold.
    void LineDown(bool answering);
    // The window is closing: its sockets are gone, nothing more is sent, and no answer goes out.
    void Close();

    // --- The peer's messages ----------------------------------------------------------------------------
    // The bytes of one read (answering: on the answering side's line), cut into messages by a receiver
    // whose board is boardSize. They are queued; HandleMessages follows unless the peer is dropped.
    TNetActions Read(const std::string &bytes, bool answering, std::int32_t boardSize);
    // The stream has been quiet: a message waiting for more is taken as it is.
    void Quiet();
    // The next message's actions (or, after the last, the peer's hang-up), unless none waits or a wait holds
    // the queue.
    std::optional<TNetActions> Next(const TGameView &game);
    // The actions of one message, handled now against game (answering: read on the answering side's line).
    TNetActions Handle(const PeerMessage &m, bool answering, const TGameView &game);
    // Messages, or the peer's hang-up, wait in the queue (held or not).
    bool Waiting() const { return !queue.empty() || hungUp.has_value(); }
    // A wait holds the queue until it releases it; Release says whether messages then wait to be handled.
    void Hold() { ++held; }
    bool Release() { return --held == 0 && Waiting(); }
    bool Held() const { return held > 0; }

    // --- The player's answers and commands ----------------------------------------------------------------
    // The answer to the call asked on link.
    TNetActions Answered(std::uint64_t link, bool accepted);
    TNetActions LocalMove(std::int32_t x, std::int32_t y);
    // New game during a network game: the peer restarts too.
    TNetActions Restart();
    // The peer's board is asked for.
    TNetActions AskBoard();
    // A chat line the player sent in the dialog opened on link; false when it cannot go out (the peer has
    // gone, or is another one now). The line is sent when Outgoing lists it under Chat, as the peer reads it.
    bool LocalChat(std::uint64_t link, const std::string &text);
    // The player hangs up (also after a busy answer, and to open a match).
    TNetActions HangUp();
    // The peer dropped on link is hung up on, now that the handler that dropped it has returned; a game with
    // it counts as abandoned.
    TNetActions DroppedPeer(std::uint64_t link, bool netGame);

    // --- What goes to the peer ----------------------------------------------------------------------------
    struct TOutgoing {
        std::vector<std::string> Write;               // the messages that may leave now, in order
        std::vector<std::string> Chat;                // the player's lines among them, as the peer reads
                                                      // them (UTF-8: ParseChat of what left)
        std::optional<std::chrono::milliseconds> Due; // when the next may leave
        bool DropPeer = false;                        // the peer is dropped (as DropPeer)
    };
    // What may be written at now; unsent: the bytes the peer's socket still holds.
    TOutgoing Outgoing(Clock::time_point now, std::size_t unsent);

    const TPeerState &State() const { return state; }
    // Advances at every link and at its end, so that code that waited can tell whether it still talks to
    // the same peer.
    std::uint64_t Link() const { return link; }
    const TPeerQueue &Queue() const { return queue; }
    const TPeerReader &Reader() const { return reader; }
    const TPeerOutbox &Outbox() const { return outbox; }
    // Tests give the outbox gaps longer than any slowness.
    TPeerOutbox &Outbox() { return outbox; }

  private:
    TPeerState state;
    std::uint64_t link = 0;
    bool lineOpen = false;    // the peer's socket is connected: what is sent can reach it
    bool callUnasked = false; // the line went down with a call read and not yet asked
    int held = 0;
    // The peer's line went down (answering: the answering side's line), and the end of the connection waits
    // behind what it said before.
    std::optional<bool> hungUp;
    TPeerReader reader;
    TPeerQueue queue;
    TPeerOutbox outbox;
    // The player's lines in the outbox, oldest first, as the peer reads them.
    std::deque<std::string> chatWaiting;

    // The one way a message goes to the peer: into the outbox, while a line is up to take it. False when
    // there is no line to take it.
    bool SendToPeer(const PeerMessage &m);
    // Nothing more goes to this peer: what waited for it is forgotten.
    void ClearOutbox();
    // The peer's line is down and everything it said before has been heard: the connection ends.
    TNetActions Gone(bool answering);
    TNetActions Do(std::vector<TNetAction> actions) const { return {link, std::move(actions)}; }
    void Forget();
    void Drop();
    void LinkPeer(bool answering);
    // The connection ends: the state of the link goes, and EndGame is added to actions.
    TNetActions End(std::vector<TNetAction> actions, bool abandoned);
    // This side closes the line.
    TNetActions HangUpLine(bool abandoned);
    // A network game starts (again); moves kept back for the game it replaces never leave.
    TNetActions StartGame(bool lock);
    TNetActions IncomingCall(const PeerMessage &m, const TGameView &game);
    TNetActions TakeAnswer(NetMessageKind kind);
};

// Actions without a payload, and the few that carry one.
TNetAction NetAction(TNetActionKind kind);
TNetAction NetSound(TNetSound sound);
TNetAction NetNotice(TNetNotice notice);
TNetAction NetText(TNetActionKind kind, std::string text);
