#include "network/peer_conversation.h"

TNetAction NetAction(TNetActionKind kind)
{
    TNetAction a;
    a.Kind = kind;
    return a;
}

TNetAction NetSound(TNetSound sound)
{
    TNetAction a = NetAction(TNetActionKind::PlaySound);
    a.Sound = sound;
    return a;
}

TNetAction NetNotice(TNetNotice notice)
{
    TNetAction a = NetAction(TNetActionKind::Notice);
    a.Notice = notice;
    return a;
}

TNetAction NetText(TNetActionKind kind, std::string text)
{
    TNetAction a = NetAction(kind);
    a.Text = std::move(text);
    return a;
}

namespace
{
using K = TNetActionKind;

void Append(TNetActions &to, const TNetActions &more)
{
    to.Link = more.Link;
    to.Actions.insert(to.Actions.end(), more.Actions.begin(), more.Actions.end());
}
} // namespace

// --- The state of a link ----------------------------------------------------------------------------------

bool TPeerConversation::SendToPeer(const PeerMessage &m)
{
    // Nothing for a peer whose line has gone or is being dropped; nor for one not yet linked, whose line may
    // still belong to the last peer's side.
    if (!state.PeerLinked || !lineOpen || state.Dropping) return false;
    outbox.Post(m.Text());
    return true;
}

void TPeerConversation::ClearOutbox()
{
    outbox.Clear();
    chatWaiting.clear();
}

void TPeerConversation::Forget()
{
    queue.clear();
    reader.Reset();
}

void TPeerConversation::Drop()
{
    state.Dropping = true;
    ClearOutbox();
    Forget();
}

void TPeerConversation::LinkPeer(bool answering)
{
    state.isserver = answering;
    state.connectflag = true;
    Forget();
    reader.SetKindsTaken(answering ? AnsweringSideTakes : CallingSideTakes);
    state.PeerLinked = true;
    ++link;
    // Messages for one peer are never sent to the next.
    ClearOutbox();
    hungUp.reset();
    state.Dropping = false;
    lineOpen = true;
}

TNetActions TPeerConversation::End(std::vector<TNetAction> actions, bool abandoned)
{
    state.connectflag = false;
    state.AwaitingAnswer = state.AwaitingGo = false;
    Forget();
    state.PeerLinked = false;
    ++link;
    ClearOutbox();
    state.Dropping = false;
    lineOpen = false;
    callUnasked = false;
    hungUp.reset();
    TNetAction end = NetAction(K::EndGame);
    end.Abandoned = abandoned;
    actions.push_back(end);
    return Do(std::move(actions));
}

TNetActions TPeerConversation::HangUpLine(bool abandoned)
{
    // Cleared first: the line closing from this side reports no abandoned game.
    state.connectflag = false;
    TNetAction close = NetAction(K::CloseLine);
    close.Answering = state.isserver;
    std::vector<TNetAction> actions{close};
    if (state.isserver) {
        // Closing the listening socket drops every connection; calls are taken again afterwards.
        state.needreopensrv = false;
        actions.push_back(NetAction(K::ReopenListening));
    }
    return End(std::move(actions), abandoned);
}

TNetActions TPeerConversation::StartGame(bool lock)
{
    // A move still kept back behind a chat line belongs to the game this one replaces; the peer, on its fresh
    // board, would take it as a move of the new game.
    outbox.DropIf([](const std::string &wire) { return KindOf(wire.front()) == NetMessageKind::Move; });
    if (lock) return Do({NetAction(K::LockLocalControls), NetAction(K::StartGame)});
    return Do({NetAction(K::StartGame)});
}

// --- Calling and answering ------------------------------------------------------------------------------

TNetActions TPeerConversation::PlaceCall(const std::string &host, bool listening)
{
    state.justconnecting = true;
    state.CalledAddress = host;
    std::vector<TNetAction> actions{NetAction(K::OfferListening)};
    // The caller does not listen while its call is being opened: a caller taken meanwhile would share the
    // line with the copy called.
    if (listening) {
        state.needreopensrv = true;
        actions.push_back(NetAction(K::CloseListening));
    }
    return Do(std::move(actions));
}

TNetActions TPeerConversation::CallConnected()
{
    // The call is no longer being opened, whatever follows.
    state.justconnecting = false;
    std::vector<TNetAction> actions{NetAction(K::OfferListening)};
    if (state.needreopensrv) {
        state.needreopensrv = false;
        actions.push_back(NetAction(K::ReopenListening));
    }
    return Do(std::move(actions));
}

TNetActions TPeerConversation::LinkAsCaller(bool callerPlaysWhite, bool board8x8,
                                            const std::string &computerName)
{
    LinkPeer(false);
    state.NetPlaysBlack = !callerPlaysWhite;
    state.NetBoard10 = !board8x8;
    SendToPeer(CallMessage(callerPlaysWhite, board8x8, computerName));
    state.AwaitingAnswer = true;
    return Do({NetAction(K::Connected)});
}

TNetActions TPeerConversation::CallFailed()
{
    std::vector<TNetAction> actions;
    if (state.justconnecting) {
        // Reported once: the next failure belongs to the next call.
        state.justconnecting = false;
        actions = {NetAction(K::OfferListening), NetNotice(TNetNotice::CallFailed)};
    }
    if (state.needreopensrv) {
        state.needreopensrv = false;
        actions.push_back(NetAction(K::ReopenListening));
    }
    return Do(std::move(actions));
}

TNetActions TPeerConversation::SocketFailed()
{
    std::vector<TNetAction> actions;
    if (state.justconnecting) actions.push_back(NetNotice(TNetNotice::CallFailed));
    if (state.needreopensrv) {
        state.needreopensrv = false;
        actions.push_back(NetAction(K::ReopenListening));
    }
    return Do(std::move(actions));
}

TNetActions TPeerConversation::Accepted()
{
    if (!state.connectflag) {
        state.CallAnswered = false;
        state.AwaitingGo = false;
        LinkPeer(true);
        // The caller's call follows.
        return Do({NetAction(K::TakeAccepted), NetAction(K::Connected)});
    }
    // Someone is connected already, or this side is in a call of its own: busy. That caller is heard no
    // further, and its hang-up is not the peer's.
    state.giveawaysend = true;
    return Do({NetText(K::AnswerBusy, SimpleMessage(NetMessageKind::Busy).Text())});
}

void TPeerConversation::BusyCallerGone()
{
    state.giveawaysend = false;
}

void TPeerConversation::LineDown(bool answering)
{
    // A call still being read, or read and not yet asked, is a caller who hung up before any answer: nobody
    // is left to answer it.
    callUnasked = answering && !state.CallAnswered &&
                  (reader.Waiting().starts_with(static_cast<char>(NetMessageKind::Call)) ||
                   queue.Any(NetMessageKind::Call));
    queue.EraseIf([](const PeerMessage &m) { return m.Kind == NetMessageKind::Call; });
    lineOpen = false;
    // A chat line still arriving is complete; anything else unfinished goes with the line.
    for (PeerMessage &m : reader.Flush())
        if (m.Kind == NetMessageKind::Chat) queue.push_back({std::move(m), answering});
    // Held behind a wait (a peer's move waiting for the local flip, a reload), the moves and the rest end
    // with the game the hang-up ends; the lines would be forgotten with them unheard.
    if (held > 0) queue.EraseIf([](const PeerMessage &m) { return m.Kind != NetMessageKind::Chat; });
    hungUp = answering;
}

TNetActions TPeerConversation::Gone(bool answering)
{
    // The caller gave up while its call was being decided: no answer goes out, nothing is said.
    if (answering && (state.Asking || callUnasked))
        return End(state.Asking ? std::vector<TNetAction>{NetAction(K::CloseCallDialog)}
                                : std::vector<TNetAction>{},
                   false);
    // A peer that leaves while a connection counts has abandoned the game.
    return End({}, state.connectflag);
}

void TPeerConversation::Close()
{
    state.connectflag = false;
    lineOpen = false;
}

// --- The peer's messages --------------------------------------------------------------------------------

TNetActions TPeerConversation::Read(const std::string &bytes, bool answering, std::int32_t boardSize)
{
    if (state.Dropping) return Do({});
    reader.SetBoardSize(boardSize);
    for (PeerMessage &m : reader.Feed(bytes))
        queue.push_back({std::move(m), answering});
    if (queue.Bytes() > PeerWaitingLimit) {
        Drop();
        return Do({NetAction(K::DropPeer)});
    }
    // Handled once the socket's own event has returned: a message that opens a modal window then lets the
    // socket report the next read, or the peer's hang-up, while the window is open.
    return Do({NetAction(reader.Pending() ? K::AwaitQuiet : K::StopQuiet), NetAction(K::HandleMessages)});
}

void TPeerConversation::Quiet()
{
    for (PeerMessage &m : reader.Flush())
        queue.push_back({std::move(m), state.isserver});
}

std::optional<TNetActions> TPeerConversation::Next(const TGameView &game)
{
    // Once the line is down, what is left (the peer's last lines, then its hang-up) waits for no hold.
    if (held > 0 && !hungUp) return std::nullopt;
    if (!queue.empty()) {
        const TPeerQueue::TQueued q = queue.pop_front();
        return Handle(q.Message, q.Answering, game);
    }
    if (!hungUp) return std::nullopt;
    const bool answering = *hungUp;
    hungUp.reset();
    return Gone(answering);
}

TNetActions TPeerConversation::Handle(const PeerMessage &m, bool answering, const TGameView &game)
{
    // A closing window (its last box may still be open) hears the peer no more.
    if (game.Closing) return Do({});
    if (answering ? !AnsweringSideTakes(m.Kind) : !CallingSideTakes(m.Kind)) return Do({});
    switch (m.Kind) {
    case NetMessageKind::Call:
        return IncomingCall(m, game);
    case NetMessageKind::Accept:
    case NetMessageKind::Refuse:
    case NetMessageKind::Busy:
        return TakeAnswer(m.Kind);
    case NetMessageKind::Go:
        // Only the go-ahead for the call this side accepted starts a game.
        if (!state.AwaitingGo || !state.connectflag) return Do({});
        state.AwaitingGo = false;
        return StartGame(true);
    case NetMessageKind::Restart:
        if (!game.NetGame) return Do({}); // no game was agreed
        return StartGame(true);
    case NetMessageKind::Move: {
        // Only on the peer's turn, and only a square of the board; the rules decide the rest.
        const std::optional<TMoveInfo> move = ParseMove(m, game.BoardSize);
        if (!move || !game.NetGame || game.GameOver || game.HumanTurn) return Do({});
        TNetAction play = NetAction(K::PlayMove);
        play.Move = *move;
        return Do({play});
    }
    case NetMessageKind::BoardRequest:
        // Answered in any state, with the position as it is.
        SendToPeer(BoardMessage(game.BoardText));
        return Do({});
    case NetMessageKind::Board:
        return Do({NetText(K::ShowBoard, BoardMessage(ParseBoard(m, game.BoardSize)).Text())});
    case NetMessageKind::Chat:
        return Do({NetText(K::ChatLine, ParseChat(m)), NetSound(TNetSound::Message), NetAction(K::OpenChat)});
    }
    return Do({});
}

TNetActions TPeerConversation::IncomingCall(const PeerMessage &m, const TGameView &game)
{
    // One call per connection: a second "B", or one while a game runs, is not asked again.
    if (state.CallAnswered || state.Asking || game.NetGame) return Do({});
    state.CallAnswered = true;
    const std::optional<TCallInfo> call = ParseCall(m);
    if (!call) {
        // Too short to say which colour and size: refused without asking.
        SendToPeer(SimpleMessage(NetMessageKind::Refuse));
        state.connectflag = false;
        return Do({NetSound(TNetSound::Connect)});
    }
    state.CallerName = call->CallerName;
    state.NetPlaysBlack = call->NetPlaysBlack;
    state.NetBoard10 = call->NetBoard10;
    state.Asking = true;
    TNetAction ask = NetAction(K::AskCall);
    ask.Call = *call;
    return Do({NetSound(TNetSound::Connect), ask});
}

TNetActions TPeerConversation::TakeAnswer(NetMessageKind kind)
{
    // Only the answer to the call placed: a game that runs is not refused, nor started again.
    if (!state.AwaitingAnswer) return Do({});
    state.AwaitingAnswer = false;
    if (kind == NetMessageKind::Accept) {
        SendToPeer(SimpleMessage(NetMessageKind::Go));
        TNetActions actions = Do({NetText(K::SetTitle, state.CalledAddress), NetSound(TNetSound::Connect)});
        Append(actions, StartGame(true));
        return actions;
    }
    if (kind == NetMessageKind::Refuse) {
        TNetActions actions = HangUpLine(false);
        actions.Actions.push_back(NetNotice(TNetNotice::Refused));
        return actions;
    }
    // Busy: the box first; the hang-up after it is the busy peer's only, since the box's wait may have ended
    // that link and brought another.
    return Do({NetNotice(TNetNotice::Busy), NetAction(K::HangUp)});
}

// --- The player's answers and commands --------------------------------------------------------------------

TNetActions TPeerConversation::Answered(std::uint64_t askedOn, bool accepted)
{
    state.Asking = false;
    // The caller may have hung up while asked, and another one may have come: this answer was for that one.
    if (askedOn != link) return Do({});
    if (accepted) {
        if (!state.connectflag) return Do({});
        // The game starts when the go-ahead comes.
        state.AwaitingGo = true;
        SendToPeer(SimpleMessage(NetMessageKind::Accept));
        return Do({NetText(K::SetTitle, state.CallerName)});
    }
    if (state.connectflag) SendToPeer(SimpleMessage(NetMessageKind::Refuse));
    // The connection stays open until the caller hangs up.
    state.connectflag = false;
    return Do({});
}

TNetActions TPeerConversation::LocalMove(std::int32_t x, std::int32_t y)
{
    SendToPeer(MoveMessage(x, y));
    return Do({});
}

TNetActions TPeerConversation::Restart()
{
    // The peer is told first.
    SendToPeer(SimpleMessage(NetMessageKind::Restart));
    return StartGame(false);
}

TNetActions TPeerConversation::AskBoard()
{
    SendToPeer(SimpleMessage(NetMessageKind::BoardRequest));
    return Do({});
}

bool TPeerConversation::LocalChat(std::uint64_t openedOn, const std::string &text)
{
    // Only to the peer the dialog was opened for, while its line is up.
    const PeerMessage m = ChatMessage(text);
    if (!state.connectflag || openedOn != link || !SendToPeer(m)) return false;
    // The history shows the line as the peer reads it, not as it was typed.
    chatWaiting.push_back(ParseChat(m));
    return true;
}

TNetActions TPeerConversation::HangUp()
{
    if (!state.PeerLinked) return Do({}); // nobody to hang up on
    return HangUpLine(false);
}

TNetActions TPeerConversation::DroppedPeer(std::uint64_t droppedOn, bool netGame)
{
    if (droppedOn != link || !state.PeerLinked) return Do({});
    return HangUpLine(netGame);
}

// --- What goes to the peer ------------------------------------------------------------------------------

TPeerConversation::TOutgoing TPeerConversation::Outgoing(Clock::time_point now, std::size_t unsent)
{
    TOutgoing out;
    if (state.Dropping || outbox.Empty()) return out;
    // A peer past the limit is not reading: it is dropped, and what was kept for it forgotten.
    if (outbox.Bytes() + unsent > PeerUnreadLimit) {
        Drop();
        out.DropPeer = true;
        return out;
    }
    while (std::optional<std::string> wire = outbox.Take(now)) {
        // The player's lines are the outbox's only chat messages, in the order they were posted.
        if (KindOf(wire->front()) == NetMessageKind::Chat && !chatWaiting.empty()) {
            out.Chat.push_back(std::move(chatWaiting.front()));
            chatWaiting.pop_front();
        }
        out.Write.push_back(std::move(*wire));
    }
    out.Due = outbox.Due(now);
    return out;
}
