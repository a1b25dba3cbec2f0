// The conversation's rules: the input is a run of events (TTalkStep) played through one TPeerConversation,
// with what leaves for the peer drained after each, as the window does. The game's board changes size where
// the window's does: outside a network game (the settings, a match opened) and to the agreed size when one
// starts. Checked: every message that leaves is one whole message as a peer reads it back on a board of the
// size it was built for, and only while a peer is linked; a peer is linked whenever a connection counts; the
// player's chat lines show as sent exactly when they leave; what waits for the peer and what waits to be
// handled stay bounded; a dropped peer has nothing kept for it; an ended game leaves no link, nor anything
// waiting; each batch names the link it was returned on.
#include "fuzz_support.h"

#include "network/peer_conversation.h"

#include <algorithm>
#include <string>

namespace
{

constexpr int MostRepeats = 16; // keeps one input's stream small

class THarness
{
  public:
    void Step(const std::uint8_t *data, std::size_t size, std::size_t &i)
    {
        const std::uint8_t step = data[i++];
        if (step < 0x80) {
            const std::size_t n = std::min<std::size_t>(step + 1u, size - i);
            Take(talk.Read(std::string(reinterpret_cast<const char *>(data + i), n), Answering(),
                           view.BoardSize));
            i += n;
        } else if (step == TalkRepeat && i < size && repeats++ < MostRepeats) {
            Take(talk.Read(std::string(PeerRepeatBytes, static_cast<char>(data[i++])), Answering(),
                           view.BoardSize));
        } else if (step == TalkMove && i < size) {
            Take(talk.LocalMove(data[i] / 10 % 10, data[i] % 10));
            ++i;
        } else {
            Event(step);
        }
        Drain();
        Check();
    }

  private:
    TPeerConversation talk;
    TGameView view{false, false, true, 8, std::string(64, '+'), false};
    TPeerConversation::Clock::time_point now{std::chrono::hours(1)};
    std::size_t unsent = 0;
    std::uint64_t askedOn = 0, dropOn = 0;
    int repeats = 0;

    bool Answering() const { return talk.State().isserver; }

    void Event(std::uint8_t step)
    {
        switch (step) {
        case TalkQuiet:
            return talk.Quiet();
        case TalkNext:
            if (std::optional<TNetActions> next = talk.Next(view)) Take(*next);
            return;
        case TalkAccept:
            return Take(talk.Accepted());
        case TalkCall:
            Take(talk.PlaceCall("HOST", true));
            Take(talk.CallConnected());
            return Take(talk.LinkAsCaller(true, view.BoardSize == 8, "FUZZ"));
        case TalkFail:
            return Take(talk.CallFailed());
        case TalkYes:
        case TalkNo:
            return Take(talk.Answered(askedOn, step == TalkYes));
        case TalkHold:
            return talk.Hold();
        case TalkRelease:
            if (talk.Held()) talk.Release();
            return;
        case TalkGone:
            // The last words, then the hang-up, which ends the link.
            talk.LineDown(Answering());
            while (std::optional<TNetActions> next = talk.Next(view))
                Take(*next);
            FUZZ_CHECK(!talk.State().PeerLinked && !talk.Waiting());
            return;
        case TalkHangUp:
            return Take(talk.HangUp());
        case TalkDrop:
            return Take(talk.DroppedPeer(dropOn, view.NetGame));
        case TalkRestart:
            return Take(talk.Restart());
        case TalkAsk:
            return Take(talk.AskBoard());
        case TalkChat:
            talk.LocalChat(talk.Link(), "gg");
            return;
        case TalkGame:
            view.NetGame = !view.NetGame;
            return;
        case TalkTurn:
            view.HumanTurn = !view.HumanTurn;
            return;
        case TalkSize:
            // The size the network game agreed on holds until it ends.
            if (!view.NetGame) SetBoardSize(view.BoardSize == 8 ? 10 : 8);
            return;
        case TalkReads:
            unsent = 0;
            return;
        case TalkClose:
            return talk.Close();
        default:
            return;
        }
    }

    void SetBoardSize(std::int32_t size)
    {
        view.BoardSize = size;
        view.BoardText = std::string(static_cast<std::size_t>(size * size), '+');
        view.BoardText[0] = 'w';
    }

    void Take(const TNetActions &batch)
    {
        FUZZ_CHECK(batch.Link == talk.Link());
        for (const TNetAction &a : batch.Actions) {
            if (a.Kind == TNetActionKind::AskCall) askedOn = batch.Link;
            if (a.Kind == TNetActionKind::DropPeer) dropOn = batch.Link;
            if (a.Kind == TNetActionKind::StartGame) {
                SetBoardSize(talk.State().NetBoard10 ? 10 : 8);
                view.NetGame = true;
            }
            if (a.Kind == TNetActionKind::EndGame) {
                FUZZ_CHECK(!talk.State().PeerLinked);
                view.NetGame = false;
            }
            if (a.Kind == TNetActionKind::PlayMove)
                FUZZ_CHECK(a.Move.X >= 0 && a.Move.Y >= 0 && a.Move.X < view.BoardSize &&
                           a.Move.Y < view.BoardSize);
        }
    }

    // What may leave leaves, as the window's timer would let it.
    void Drain()
    {
        now += std::chrono::milliseconds(200);
        const TPeerConversation::TOutgoing out = talk.Outgoing(now, unsent);
        if (out.DropPeer) dropOn = talk.Link();
        // Each of the player's lines is shown as sent exactly when it leaves.
        FUZZ_CHECK(out.Chat.size() == static_cast<std::size_t>(std::count_if(
                                          out.Write.begin(), out.Write.end(),
                                          [](const std::string &wire) { return wire.front() == 'T'; })));
        for (const std::string &wire : out.Write) {
            FUZZ_CHECK(talk.State().PeerLinked && !talk.State().Dropping);
            // Read back by a peer whose board has the size the message was built for: exactly the one message
            // that was built.
            TPeerReader reader(BuiltFor(wire));
            std::vector<PeerMessage> got = reader.Feed(wire);
            const std::vector<PeerMessage> rest = reader.Flush();
            got.insert(got.end(), rest.begin(), rest.end());
            FUZZ_CHECK(got.size() == 1 && got[0].Text() == wire);
            unsent += wire.size();
        }
    }

    // A board message carries the board its sender had when the peer asked for it, whole: this side's board
    // may have changed size since, while it waited behind a chat line. The peer reads it by its own board,
    // which has that size whenever the two agree on one; a peer on another board misreads it whenever it
    // leaves. Other messages read alike on either board.
    std::int32_t BuiltFor(const std::string &wire) const
    {
        if (KindOf(wire.front()) != NetMessageKind::Board) return view.BoardSize;
        const std::int32_t size = wire.size() == 1 + 10 * 10 ? 10 : 8;
        FUZZ_CHECK(wire.size() == 1 + static_cast<std::size_t>(size * size));
        return size;
    }

    void Check() const
    {
        const TPeerState &s = talk.State();
        FUZZ_CHECK(!s.connectflag || s.PeerLinked);
        FUZZ_CHECK(!s.Dropping || (talk.Queue().empty() && talk.Outbox().Empty()));
        FUZZ_CHECK(talk.Outbox().Empty() || talk.Outbox().Bytes() + unsent <= PeerUnreadLimit);
        // Beyond the limit only the one message the quiet or the line's end completed.
        FUZZ_CHECK(talk.Queue().Bytes() <=
                   PeerWaitingLimit + sizeof(TPeerQueue::TQueued) + 1 + PeerTextLimit);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    THarness harness;
    for (std::size_t i = 0; i < size;)
        harness.Step(data, size, i);
    return 0;
}
