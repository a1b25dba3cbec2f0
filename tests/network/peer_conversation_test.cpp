// The conversation's rules without a socket or a window, as scripts of lines: each line is an event (a
// message heard, a call placed, the player's answer, a hang-up) or a change of the game the window would
// report, and each is checked against what the conversation asks of the window and what leaves for the peer.
#include "network/peer_conversation.h"

#include <chrono>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using K = TNetActionKind;
using Clock = TPeerConversation::Clock;

// The board text the window gives for its position (the conversation does not look into it).
const std::string kBoard = "wb++";

// Action kind names in the order of TNetActionKind's values, so Show can index this array with a
// kind.
const char *const kKinds[] = {
    "OfferListening",  "CloseListening", "ReopenListening",   "CloseLine", "TakeAccepted",
    "AnswerBusy",      "Connected",      "AwaitQuiet",        "StopQuiet", "HandleMessages",
    "DropPeer",        "HangUp",         "PlaySound",         "Notice",    "AskCall",
    "CloseCallDialog", "SetTitle",       "LockLocalControls", "StartGame", "PlayMove",
    "ShowBoard",       "ChatLine",       "OpenChat",          "EndGame",
};
// Breaks the build when the number of names differs from EndGame's value plus one, as happens when
// a kind is added to the enum without a name here.
static_assert(std::size(kKinds) == static_cast<std::size_t>(K::EndGame) + 1);

// Shows an action as its kind's name, followed after a colon by the fields the scripts check for
// that kind. Other kinds show the bare name, which keeps the expected strings short.
std::string Show(const TNetAction &a)
{
    const std::string kind = kKinds[static_cast<std::size_t>(a.Kind)];
    switch (a.Kind) {
    case K::PlaySound:
        return kind + (a.Sound == TNetSound::Connect ? ":connect" : ":message");
    case K::Notice:
        return kind + (a.Notice == TNetNotice::Refused ? ":refused"
                       : a.Notice == TNetNotice::Busy  ? ":busy"
                                                       : ":call failed");
    case K::AskCall:
        return kind + ":" + a.Call.CallerName + (a.Call.NetPlaysBlack ? "/black" : "/white") +
               (a.Call.NetBoard10 ? "/10" : "/8");
    case K::CloseLine:
        return kind + (a.Answering ? ":answering" : ":calling");
    case K::EndGame:
        return kind + (a.Abandoned ? ":abandoned" : "");
    case K::PlayMove:
        // X and Y are written as digits side by side, so a move at 2, 3 reads PlayMove:23, in the
        // same form the move lines take.
        return kind + ":" + std::to_string(a.Move.X) + std::to_string(a.Move.Y);
    case K::SetTitle:
    case K::ShowBoard:
    case K::ChatLine:
    case K::AnswerBusy:
        return kind + ":" + a.Text;
    default:
        return kind;
    }
}

// The actions of a batch, a space between two; batches are parted by " | ", and empty ones left out.
void Add(std::string &to, const std::string &more, const char *between)
{
    // An empty piece adds nothing, not even a separator, so an empty batch leaves no stray space
    // or bar.
    if (more.empty()) return;
    if (!to.empty()) to += between;
    to += more;
}

// Joins a batch's actions with single spaces; a batch with no actions gives an empty string.
std::string Show(const TNetActions &batch)
{
    std::string out;
    for (const TNetAction &a : batch.Actions)
        Add(out, Show(a), " ");
    return out;
}

// One conversation and the game as the window would report it, driven by lines of a script. After each line
// the clock moves on by a second, and what may leave by then has left.
class TScript
{
  public:
    // Runs a line: what the conversation asks of the window, and in sent what left for the peer.
    std::string Run(const std::string &line, std::vector<std::string> &sent)
    {
        // The first word picks the event. The rest of the line, leading blanks skipped, is its
        // argument with its spaces kept, which chat text and flood counts need.
        std::istringstream words(line);
        std::string verb, arg;
        words >> verb;
        std::getline(words >> std::ws, arg);
        std::string does = Event(verb, arg);
        // After the event, whatever the outbox lets leave by now goes out, and unsent tells it how
        // much the peer has left unread. Chat lines that left are shown as ChatSent, so a typed
        // line is reported only once it actually leaves.
        const TPeerConversation::TOutgoing out = talk.Outgoing(now, unsent);
        sent = out.Write;
        for (const std::string &line : out.Chat)
            Add(does, "ChatSent:" + line, " ");
        // When Outgoing asks to drop the peer, the current link is kept for a later drop line, and
        // DropPeer is shown before everything else the line did.
        if (out.DropPeer) {
            dropOn = talk.Link();
            does = std::string("DropPeer").append(does.empty() ? "" : " ").append(does);
        }
        // The clock moves on a second after each line. A wait of 4000 ms therefore puts the next
        // Outgoing 5 s after the previous line's.
        now += std::chrono::seconds(1);
        return does;
    }

  private:
    TPeerConversation talk;
    // The game as the window would report it, handed to Next and Read; the game, our-turn, over,
    // size and closing lines change it.
    TGameView view{false, false, false, 8, kBoard, false};
    Clock::time_point now{std::chrono::hours(1)};
    // Stays at the value the last unsent line set and is handed to Outgoing on every later line.
    std::size_t unsent = 0;              // what the peer's socket still holds
    std::uint64_t askedOn = 0;           // the link the last call was asked on
    // Empty until an open-chat line is run; until then, chat lines go to the current link.
    std::optional<std::uint64_t> chatOn; // the link the chat dialog was opened on
    std::uint64_t dropOn = 0;            // the link the peer was dropped on

    // Shows a batch. It also keeps the batch's link when the batch asks a call or drops the peer,
    // so a later answer or drop line refers to that link even after another peer has connected.
    std::string Take(const TNetActions &batch)
    {
        for (const TNetAction &a : batch.Actions) {
            if (a.Kind == K::AskCall) askedOn = batch.Link;
            if (a.Kind == K::DropPeer) dropOn = batch.Link;
        }
        return Show(batch);
    }
    // This side is answering when its state has isserver set; Read and LineDown are told which
    // side this is.
    bool Answering() const { return talk.State().isserver; }
    // Takes batches from Next until none is left, separating them with a bar. Next gets the view
    // as it stands at each call, so a queued message is judged by the game at the time it is
    // taken, not when it was read.
    std::string NextAll()
    {
        std::string out;
        while (std::optional<TNetActions> next = talk.Next(view))
            Add(out, Take(*next), " | ");
        return out;
    }
    std::string Hear(const std::string &bytes)
    {
        const TNetActions read = talk.Read(bytes, Answering(), view.BoardSize);
        // When a read drops the peer, that batch is shown at once and nothing queued is handled.
        if (!read.Actions.empty() && read.Actions[0].Kind == K::DropPeer) return Take(read);
        // Bytes the reader still holds are ended by calling Quiet. Call and chat messages, which a
        // read alone leaves waiting with AwaitQuiet, therefore come out in the same hear line.
        if (talk.Reader().Pending()) talk.Quiet();
        return NextAll();
    }
    // The line goes down: what the peer said before is heard, then its hang-up.
    std::string Down()
    {
        talk.LineDown(Answering());
        return NextAll();
    }
    // Names the flags that are set, in a fixed order, so a state step compares the exact set of
    // flags raised.
    std::string State() const
    {
        const TPeerState &s = talk.State();
        const std::pair<bool, const char *> flags[] = {
            {s.isserver, "isserver"},
            {s.connectflag, "connectflag"},
            {s.giveawaysend, "giveawaysend"},
            {s.needreopensrv, "needreopensrv"},
            {s.justconnecting, "justconnecting"},
            {s.NetPlaysBlack, "NetPlaysBlack"},
            {s.NetBoard10, "NetBoard10"},
            {s.PeerLinked, "PeerLinked"},
            {s.AwaitingAnswer, "AwaitingAnswer"},
            {s.CallAnswered, "CallAnswered"},
            {s.Asking, "Asking"},
            {s.AwaitingGo, "AwaitingGo"},
            {s.Dropping, "Dropping"},
        };
        std::string out;
        for (const auto &[set, name] : flags)
            if (set) Add(out, name, " ");
        return out;
    }
    // Maps a script verb to one call on the conversation or one change to the script's own view,
    // socket count or clock. An unknown verb fails the test instead of passing silently.
    std::string Event(const std::string &verb, const std::string &arg)
    {
        // The line and the calls.
        if (verb == "place")
            return Take(talk.PlaceCall(arg.substr(0, arg.find(' ')), arg.ends_with(" listening")));
        if (verb == "connected") return Take(talk.CallConnected());
        // link XY NAME: X equal to W and Y equal to 8 pass true, and any other character passes
        // false. The name starts at the fourth character, so link B0 ME passes false, false and
        // ME.
        if (verb == "link") return Take(talk.LinkAsCaller(arg[0] == 'W', arg[1] == '8', arg.substr(3)));
        if (verb == "failed") return Take(talk.CallFailed());
        if (verb == "socket-failed") return Take(talk.SocketFailed());
        if (verb == "accepted") return Take(talk.Accepted());
        if (verb == "down") return Down();
        // Unlike down, the hang-up is only queued and nothing is drained, so next-one lines can
        // take what is left one batch at a time.
        if (verb == "line-down") {
            talk.LineDown(Answering());
            return "";
        }
        // The peer's messages.
        if (verb == "hear") return Hear(arg);
        // Unlike hear, read neither calls Quiet nor drains the queue. It shows only what Read
        // itself asks for, such as StopQuiet or AwaitQuiet and HandleMessages.
        if (verb == "read") return Take(talk.Read(arg, Answering(), view.BoardSize));
        // flood C N hears N copies of the character C; the count is read from the third character
        // on.
        if (verb == "flood") return Hear(std::string(std::stoul(arg.substr(2)), arg[0]));
        if (verb == "next") return NextAll();
        // An empty optional is shown as an empty batch, so a next-one with nothing queued gives an
        // empty result.
        if (verb == "next-one") return Take(talk.Next(view).value_or(TNetActions{}));
        if (verb == "release") return talk.Release() ? "messages wait" : "";
        // The player.
        if (verb == "answer") return Take(talk.Answered(askedOn, arg == "yes"));
        // move XY: each digit becomes one coordinate, from 0 to 9.
        if (verb == "move") return Take(talk.LocalMove(arg[0] - '0', arg[1] - '0'));
        if (verb == "restart") return Take(talk.Restart());
        if (verb == "ask-board") return Take(talk.AskBoard());
        // The chat goes to the link its dialog was opened on, or to the current link when no
        // open-chat line came first; a false return shows as not sent.
        if (verb == "chat") return talk.LocalChat(chatOn.value_or(talk.Link()), arg) ? "" : "not sent";
        if (verb == "hang-up") return Take(talk.HangUp());
        // DroppedPeer is told the link the drop came on and whether the view holds a net game; the
        // drop cases expect EndGame to be abandoned only in a game.
        if (verb == "drop") return Take(talk.DroppedPeer(dropOn, view.NetGame));
        if (verb == "state") return State();
        // Lines that ask nothing of the window.
        if (verb == "busy-caller-gone")
            talk.BusyCallerGone();
        else if (verb == "close")
            talk.Close();
        else if (verb == "quiet")
            talk.Quiet();
        else if (verb == "hold")
            talk.Hold();
        else if (verb == "open-chat")
            chatOn = talk.Link();
        // The socket and the clock.
        else if (verb == "unsent")
            unsent = std::stoul(arg);
        else if (verb == "gaps")
            talk.Outbox().SetGaps(std::chrono::milliseconds(std::stoi(arg)),
                                  std::chrono::milliseconds(std::stoi(arg.substr(arg.find(' ')))));
        else if (verb == "wait")
            now += std::chrono::milliseconds(std::stoi(arg));
        // The game as the window reports it.
        else if (verb == "game")
            view.NetGame = true;
        else if (verb == "our-turn")
            view.HumanTurn = true;
        else if (verb == "over")
            view.GameOver = true;
        else if (verb == "size")
            view.BoardSize = std::stoi(arg);
        else if (verb == "closing")
            view.Closing = true;
        else
            ADD_FAILURE() << "no such line: " << verb;
        // Lines that only change state, the socket count or the clock ask nothing of the window,
        // so they expect an empty result.
        return "";
    }
};

// One checked line: what the conversation asks of the window, and what was written to the peer
// during that line alone, empty when not given.
struct TStep {
    std::string line;
    std::string does;
    std::vector<std::string> sent = {};
};
// A named scenario: the given lines put the conversation in place without checks, then the steps
// are checked one by one.
struct TCase {
    const char *name;
    std::vector<std::string> given; // run unchecked
    std::vector<TStep> steps;
};

// Each case gets a fresh script, so no state carries over between cases. Every Run overwrites
// sent, so a step's expected sent holds only what left during that step.
void Play(const TCase &c)
{
    SCOPED_TRACE(c.name);
    TScript script;
    std::vector<std::string> sent;
    for (const std::string &line : c.given)
        script.Run(line, sent);
    for (const TStep &step : c.steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(script.Run(step.line, sent), step.does);
        EXPECT_EQ(sent, step.sent);
    }
}

// Copies given and appends more, so each starting point below extends an earlier one.
std::vector<std::string> Then(std::vector<std::string> given, const std::vector<std::string> &more)
{
    given.insert(given.end(), more.begin(), more.end());
    return given;
}

// Where the answering side stands: a caller connected; its call asked; accepted; refused; the game.
const std::vector<std::string> kCalledBy = {"accepted"};
// BW8PEER is a call in which W and 8 ask for this side to play black on 8 x 8, and PEER is the
// caller's name, as the first case of the first test expects.
const std::vector<std::string> kAsked = Then(kCalledBy, {"hear BW8PEER"});
const std::vector<std::string> kAccepted = Then(kAsked, {"answer yes"});
const std::vector<std::string> kRefused = Then(kAsked, {"answer no"});
// G is the caller's go-ahead after the acceptance, and game tells the view that a net game is on.
const std::vector<std::string> kAnsweringGame = Then(kAccepted, {"hear G", "game"});
// Where the calling side stands: its call out and unanswered; the game.
const std::vector<std::string> kCalling = {"place HOST", "connected", "link W8 ME"};
// Y is the answering side's acceptance, after which this side sends its go-ahead G, as a later
// case expects.
const std::vector<std::string> kCallingGame = Then(kCalling, {"hear Y", "game"});
} // namespace

// Each case hears one message in one state, and an empty result means the message is ignored
// there. In every case of this test except the closing window, a board request F gets the reply D
// followed by the window's board text, whatever the state.
TEST(PeerConversation, EachMessageMeetsTheRuleOfItsSideAndState)
{
    const std::string D = "D" + kBoard;
    const TCase cases[] = {
        // The answering side, its caller connected.
        {"a call is asked", kCalledBy, {{"hear BW8PEER", "PlaySound:connect AskCall:PEER/black/8"}}},
        {"only W makes this side black, only 8 is 8 x 8",
         kCalledBy,
         {{"hear Bw9", "PlaySound:connect AskCall:/white/10"}}},
        {"a call too short to say colour and size is refused unasked",
         kCalledBy,
         {{"hear Bx", "PlaySound:connect", {"N"}}, {"state", "isserver PeerLinked CallAnswered"}}},
        {"no go-ahead before the call", kCalledBy, {{"hear G", ""}}},
        {"no restart before a game", kCalledBy, {{"hear R", ""}}},
        {"no move before a game", kCalledBy, {{"hear M23", ""}}},
        {"the answers are the calling side's", kCalledBy, {{"hear Y", ""}, {"hear N", ""}, {"hear A", ""}}},
        {"a board request is answered before any game", kCalledBy, {{"hear F", "", {D}}}},
        {"a board is shown as far as it goes", kCalledBy, {{"hear Dwb", "ShowBoard:Dwb"}}},
        {"a chat line", kCalledBy, {{"hear Thello", "ChatLine:hello PlaySound:message OpenChat"}}},
        // The answering side, later.
        {"a second call while the first is asked", kAsked, {{"hear BW8AGAIN", ""}}},
        {"no go-ahead while the call is asked", kAsked, {{"hear G", ""}}},
        {"the go-ahead for the call accepted starts the game",
         kAccepted,
         {{"hear G", "LockLocalControls StartGame"}}},
        {"a second call once the first was accepted", kAccepted, {{"hear BW8AGAIN", ""}}},
        {"no go-ahead for a call refused", kRefused, {{"hear G", ""}}},
        {"a board request is answered after a refusal", kRefused, {{"hear F", "", {D}}}},
        {"the peer's move on its turn", kAnsweringGame, {{"hear M23", "PlayMove:23"}}},
        {"a move on this side's turn", kAnsweringGame, {{"our-turn", ""}, {"hear M23", ""}}},
        {"a move after the game is over", kAnsweringGame, {{"over", ""}, {"hear M23", ""}}},
        {"a move off the board", kAnsweringGame, {{"hear M88", ""}}},
        {"a move on the 10 x 10 board", kAnsweringGame, {{"size 10", ""}, {"hear M99", "PlayMove:99"}}},
        {"a restart", kAnsweringGame, {{"hear R", "LockLocalControls StartGame"}}},
        {"a second go-ahead", kAnsweringGame, {{"hear G", ""}}},
        {"a call during the game", kAnsweringGame, {{"hear BW8AGAIN", ""}}},
        {"a board request during the game", kAnsweringGame, {{"hear F", "", {D}}}},
        {"a closing window hears nothing",
         kAnsweringGame,
         {{"closing", ""}, {"hear F", ""}, {"hear Thi", ""}}},
        // The calling side, its call unanswered.
        {"accepted: the go-ahead, and the game",
         kCalling,
         {{"hear Y", "SetTitle:HOST PlaySound:connect LockLocalControls StartGame", {"G"}}}},
        {"refused: this side hangs up, then says so",
         kCalling,
         {{"hear N", "CloseLine:calling EndGame Notice:refused"}}},
        {"busy: the box, then the hang-up", kCalling, {{"hear A", "Notice:busy HangUp"}}},
        {"the calling side takes no call", kCalling, {{"hear BW8X", ""}}},
        {"no go-ahead is the calling side's", kCalling, {{"hear G", ""}}},
        {"no restart before the game", kCalling, {{"hear R", ""}}},
        {"a board request before the answer", kCalling, {{"hear F", "", {D}}}},
        // The calling side in its game.
        {"an acceptance during the game", kCallingGame, {{"hear Y", ""}}},
        {"a refusal during the game", kCallingGame, {{"hear N", ""}}},
        {"a busy answer during the game", kCallingGame, {{"hear A", ""}}},
        {"the peer's move", kCallingGame, {{"hear M45", "PlayMove:45"}}},
        {"a restart on the calling side", kCallingGame, {{"hear R", "LockLocalControls StartGame"}}},
        {"a chat line during the game",
         kCallingGame,
         {{"hear Tgg", "ChatLine:gg PlaySound:message OpenChat"}}},
    };
    for (const TCase &c : cases)
        Play(c);
}

// Placing, connecting, failing, refusing, answering busy and hanging up, each checked through the
// flags State lists and through notices that are given only once.
TEST(PeerConversation, CallsPlacedAnsweredAndEnded)
{
    // Listening is closed while a call is placed and reopened when the call connects or fails;
    // needreopensrv records that it must be reopened in between.
    const TCase cases[] = {
        {"a call placed while listening closes listening until it connects",
         {},
         {{"place HOST listening", "OfferListening CloseListening"},
          {"state", "needreopensrv justconnecting"},
          {"connected", "OfferListening ReopenListening"},
          {"state", ""},
          {"link B0 ME", "Connected", {"BB0ME"}},
          {"state", "connectflag NetPlaysBlack NetBoard10 PeerLinked AwaitingAnswer"}}},
        {"a call that fails is reported once, and listening opens again",
         {},
         {{"place HOST listening", "OfferListening CloseListening"},
          {"failed", "OfferListening Notice:call failed ReopenListening"},
          {"failed", ""},
          {"state", ""}}},
        {"a failure of the socket layer while a call is placed reports it and leaves it placed",
         {},
         {{"place HOST", "OfferListening"},
          {"socket-failed", "Notice:call failed"},
          {"state", "justconnecting"}}},
        {"refused: the line is hung up and nothing is left of the call",
         kCalling,
         {{"hear N", "CloseLine:calling EndGame Notice:refused"}, {"state", ""}, {"hang-up", ""}}},
        {"busy: the hang-up after the box reports nothing",
         kCalling,
         {{"hear A", "Notice:busy HangUp"}, {"hang-up", "CloseLine:calling EndGame"}, {"hang-up", ""}}},
        {"a second caller during the game is answered busy, and its hang-up leaves the game",
         kAnsweringGame,
         {{"accepted", "AnswerBusy:A"},
          {"state", "isserver connectflag giveawaysend NetPlaysBlack PeerLinked CallAnswered"},
          {"busy-caller-gone", ""},
          {"state", "isserver connectflag NetPlaysBlack PeerLinked CallAnswered"},
          {"hear M23", "PlayMove:23"}}},
        {"refused here: the line stays until the caller hangs up, which abandons nothing",
         kAsked,
         {{"answer no", "", {"N"}},
          {"state", "isserver NetPlaysBlack PeerLinked CallAnswered"},
          {"down", "EndGame"}}},
        {"the caller hangs up while asked: the dialog closes and no answer goes out",
         kAsked,
         {{"down", "CloseCallDialog EndGame"},
          {"answer yes", ""},
          {"state", "isserver NetPlaysBlack CallAnswered"}}},
        {"the caller hangs up while its call is still being read: nothing is said",
         kCalledBy,
         {{"read BW8AUD", "AwaitQuiet HandleMessages"}, {"down", "EndGame"}}},
        {"the answer to a caller who left goes to nobody, also not to the next one",
         kAsked,
         {{"down", "CloseCallDialog EndGame"},
          {"accepted", "TakeAccepted Connected"},
          {"answer yes", ""},
          {"state", "isserver connectflag NetPlaysBlack PeerLinked"}}},
        {"a closing window gives no answer", kAsked, {{"close", ""}, {"answer no", ""}}},
        {"the peer leaving the game has abandoned it", kAnsweringGame, {{"down", "EndGame:abandoned"}}},
        {"the peer leaving before the go-ahead has abandoned it too",
         kAccepted,
         {{"down", "EndGame:abandoned"}}},
        {"the calling side's peer leaving the game", kCallingGame, {{"down", "EndGame:abandoned"}}},
        {"hanging up here reports nothing, and listening opens again",
         kAnsweringGame,
         {{"hang-up", "CloseLine:answering ReopenListening EndGame"}, {"hang-up", ""}}},
        {"hanging up on the calling side", kCallingGame, {{"hang-up", "CloseLine:calling EndGame"}}},
        {"the player's moves, restarts, board requests and lines go to the peer",
         kAnsweringGame,
         {{"move 23", "", {"M23"}},
          {"ask-board", "", {"F"}},
          {"restart", "StartGame", {"R"}},
          {"chat hi", "ChatSent:hi", {"Thi"}}}},
        {"a line shows as the peer reads it: in Windows-1252, on one line, and no longer than it keeps",
         kAnsweringGame,
         {{"chat caf\xC3\xA9 \xE2\x82\xAC 5 \xD0\xBF\xD1\x80\xD0\xB8\tok \xF0\x9F\x98\x80",
           "ChatSent:caf\xC3\xA9 \xE2\x82\xAC 5 ??? ok ?",
           {"Tcaf\xE9 \x80 5 ???\tok ?"}},
          // Appended rather than summed: GCC 12 misreads a sum of a literal and a long string at -O3.
          {std::string("chat ").append(PeerTextLimit + 1, 'x'),
           std::string("ChatSent:").append(PeerTextLimit, 'x'),
           {std::string("T").append(PeerTextLimit, 'x')}}}},
        {"a chat line goes only to the peer its dialog was opened for",
         kAnsweringGame,
         {{"open-chat", ""},
          {"hang-up", "CloseLine:answering ReopenListening EndGame"},
          {"accepted", "TakeAccepted Connected"},
          {"chat late", "not sent"}}},
    };
    for (const TCase &c : cases)
        Play(c);
}

// Messages that Read queues are taken only by Next, one batch per call, each judged against the
// view at that time. A hold keeps them back until Release, except that once the line is down the
// chat lines and the hang-up still come through.
TEST(PeerConversation, TheQueueIsHandledInOrderOneAtATimeWithItsHolds)
{
    const TCase cases[] = {
        {"each message meets the game as it is when its turn comes",
         kAnsweringGame,
         {{"read M23M45", "StopQuiet HandleMessages"},
          {"next-one", "PlayMove:23"},
          {"our-turn", ""},
          {"next-one", ""}}},
        {"a hold keeps the messages until it ends",
         kAnsweringGame,
         {{"hold", ""},
          {"read M23F", "StopQuiet HandleMessages"},
          {"next", ""},
          {"release", "messages wait"},
          {"next", "PlayMove:23", {"D" + kBoard}}}},
        {"the peer leaving while a hold keeps its messages: only its lines are heard",
         kAnsweringGame,
         {{"hold", ""},
          {"read M23", "StopQuiet HandleMessages"},
          {"read Tbye", "AwaitQuiet HandleMessages"},
          {"down", "ChatLine:bye PlaySound:message OpenChat | EndGame:abandoned"},
          {"release", ""}}},
        {"the peer leaving with nothing held: all it said is heard",
         kAnsweringGame,
         {{"read M23", "StopQuiet HandleMessages"},
          {"read Tbye", "AwaitQuiet HandleMessages"},
          {"down", "PlayMove:23 | ChatLine:bye PlaySound:message OpenChat | EndGame:abandoned"}}},
        {"the hang-up comes after the last words, one at a time, and may wait for the window's next pass",
         kAnsweringGame,
         {{"read M23", "StopQuiet HandleMessages"},
          {"read Tbye now", "AwaitQuiet HandleMessages"},
          {"line-down", ""},
          {"next-one", "PlayMove:23"},
          {"next-one", "ChatLine:bye now PlaySound:message OpenChat"},
          {"next-one", "EndGame:abandoned"},
          {"next-one", ""}}},
        {"held, the hang-up and the last lines wait for no release",
         kAnsweringGame,
         {{"hold", ""},
          {"read Tbye", "AwaitQuiet HandleMessages"},
          {"line-down", ""},
          {"next-one", "ChatLine:bye PlaySound:message OpenChat"},
          {"next-one", "EndGame:abandoned"},
          {"release", ""}}},
        {"a call read but not yet asked when the caller hangs up is asked of nobody",
         kCalledBy,
         {{"read BW8AUD", "AwaitQuiet HandleMessages"}, {"quiet", ""}, {"down", "EndGame"}}},
        {"a message left unfinished goes with the line",
         kAnsweringGame,
         {{"read M2", "AwaitQuiet HandleMessages"}, {"down", "EndGame:abandoned"}}},
        {"a peer that sends more than can wait is dropped and heard no more",
         kAnsweringGame,
         {{"flood F 10000", "DropPeer"},
          {"read F", ""},
          {"ask-board", ""},
          {"drop", "CloseLine:answering ReopenListening EndGame:abandoned"}}},
        {"dropped before any game, nothing is abandoned",
         kCalledBy,
         {{"flood F 10000", "DropPeer"}, {"drop", "CloseLine:answering ReopenListening EndGame"}}},
    };
    for (const TCase &c : cases)
        Play(c);
}

// What leaves for the peer is spaced out by the gaps and bounded by what the peer has left unread.
// Anything still waiting is thrown away when the game restarts or the peer goes.
TEST(PeerConversation, WhatWaitsForThePeerIsBoundedAndBelongsToItsGame)
{
    // M23 takes three bytes, so limit leaves exactly enough room for that move before
    // PeerUnreadLimit is reached, while past goes one byte over.
    const std::string limit = std::to_string(PeerUnreadLimit - 3);
    const std::string past = std::to_string(PeerUnreadLimit - 2);
    const TCase cases[] = {
        {"a peer that leaves as much unread as it may still gets the move",
         kAnsweringGame,
         {{"unsent " + limit, ""}, {"move 23", "", {"M23"}}}},
        {"a peer that leaves more unread is dropped, and nothing more goes to it",
         kAnsweringGame,
         {{"unsent " + past, ""},
          {"move 23", "DropPeer"},
          {"move 45", ""},
          {"drop", "CloseLine:answering ReopenListening EndGame:abandoned"}}},
        {"a move kept back behind a chat line goes with the game the peer restarts",
         kAnsweringGame,
         {{"gaps 100 5000", ""},
          {"chat hi", "ChatSent:hi", {"Thi"}},
          {"move 23", ""},
          {"hear R", "LockLocalControls StartGame"},
          {"wait 5000", ""}}},
        {"and with the game this side restarts",
         kAnsweringGame,
         {{"gaps 100 5000", ""},
          {"chat hi", "ChatSent:hi", {"Thi"}},
          {"move 23", ""},
          {"restart", "StartGame"},
          {"wait 5000", "", {"R"}}}},
        {"a line the player sends shows as sent only once it has left, and only while the peer is there",
         kAnsweringGame,
         {{"gaps 100 5000", ""},
          {"chat hi", "ChatSent:hi", {"Thi"}},
          {"chat kept back", ""},
          {"line-down", ""},
          {"next", "EndGame:abandoned"},
          {"wait 5000", ""},
          {"chat too late", "not sent"}}},
        {"the lines that wait leave in order, each shown as it leaves",
         kAnsweringGame,
         {{"gaps 100 5000", ""},
          {"chat one", "ChatSent:one", {"Tone"}},
          {"chat two", ""},
          {"move 23", ""},
          {"wait 4000", "ChatSent:two", {"Ttwo"}},
          {"wait 4000", "", {"M23"}}}},
        {"what waited for the peer that left is not sent to the next",
         kAnsweringGame,
         {{"gaps 100 5000", ""},
          {"chat hi", "ChatSent:hi", {"Thi"}},
          {"move 23", ""},
          {"down", "EndGame:abandoned"},
          {"accepted", "TakeAccepted Connected"},
          {"wait 5000", ""}}},
    };
    for (const TCase &c : cases)
        Play(c);
}
