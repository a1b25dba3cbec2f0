// What this side sends to its peer, paced so that every message reaches the peer as a read of its own.
//
// The wire has no framing, and a peer may take each read as one message: two messages that arrive in one
// of its reads are handled as the first ("D++...+M23" shows a board and loses the move). Nothing can stop
// the network from joining two sends, but a peer that reads promptly gets them apart when they leave far
// enough apart. So messages leave one at a time: each at least PeerSendGapMs after the one before it, and
// PeerTextGapMs after a call or chat line, whose end the peer only knows by the stream falling quiet. What
// may not leave yet waits here, in order; the window's timer asks again when Due says.
//
// The outbox also keeps what one peer may leave unread within bounds: the caller adds the bytes its socket
// still holds, and a peer past PeerUnreadLimit is not reading and is dropped.
#pragma once

#include "network/peer_message.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

// The least time between two messages: enough for a peer that reads promptly to have read the first
// before the second arrives, also on a loaded machine (bench/peer_spacing_bench measures it).
inline constexpr int PeerSendGapMs = 100;
// The most bytes one peer may leave unread: what waits here and what the socket has not yet sent. A game
// needs a few hundred; the longest chat line is 32 KiB.
inline constexpr std::size_t PeerUnreadLimit = 256 * 1024;

class TPeerOutbox
{
  public:
    using Clock = std::chrono::steady_clock;

    // Queues one message's wire bytes behind those already waiting.
    void Post(std::string wire);
    // The message that may leave at now, if one waits and its gap has passed; it counts as written then.
    std::optional<std::string> Take(Clock::time_point now);
    // How long until the next waiting message may leave; nothing when none waits.
    std::optional<std::chrono::milliseconds> Due(Clock::time_point now) const;

    bool Empty() const { return waiting.empty(); }
    std::size_t Bytes() const { return bytes; }
    // Drops the waiting messages that pred picks.
    void DropIf(const std::function<bool(const std::string &wire)> &pred);
    // A new peer: nothing waits, and nothing was written to it yet.
    void Clear();
    // Other gaps than PeerSendGapMs and PeerTextGapMs (tests that need a wait longer than any slowness).
    void SetGaps(std::chrono::milliseconds send, std::chrono::milliseconds text)
    {
        sendGap = send;
        textGap = text;
    }

  private:
    std::deque<std::string> waiting;
    std::size_t bytes = 0;
    std::optional<Clock::time_point> lastAt; // when the last message left
    bool lastWasText = false;                // and whether it was a call or chat line
    std::chrono::milliseconds sendGap{PeerSendGapMs}, textGap{PeerTextGapMs};
    Clock::time_point NextAt() const;
};
