/*
 * Holds outgoing wire messages in order and releases them one at a time. Take gives out the front
 * one only after NextAt, counted from when the last message left, and Due tells the timer how long
 * that is. The byte count follows every add and removal.
 */
#include "network/peer_outbox.h"

#include <algorithm>

void TPeerOutbox::Post(std::string wire)
{
    // Take reads the first byte of each message, so an empty one is never queued.
    if (wire.empty()) return;
    bytes += wire.size();
    waiting.push_back(std::move(wire));
}

TPeerOutbox::Clock::time_point TPeerOutbox::NextAt() const
{
    if (!lastAt) return Clock::time_point::min();
    return *lastAt + (lastWasText ? textGap : sendGap);
}

std::optional<std::string> TPeerOutbox::Take(Clock::time_point now)
{
    if (waiting.empty() || now < NextAt()) return std::nullopt;
    std::string wire = std::move(waiting.front());
    waiting.pop_front();
    bytes -= wire.size();
    // The gap counts from the actual departure: with the default gaps, a chat line taken at 0 ms
    // holds the next message back until 750 ms.
    lastAt = now;
    const std::optional<NetMessageKind> kind = KindOf(wire.front());
    lastWasText = kind && HasOpenText(*kind);
    return wire;
}

std::optional<std::chrono::milliseconds> TPeerOutbox::Due(Clock::time_point now) const
{
    if (waiting.empty()) return std::nullopt;
    const Clock::time_point at = NextAt();
    if (at <= now) return std::chrono::milliseconds(0);
    // Rounded up: a timer that fires on the millisecond finds the gap passed.
    return std::chrono::ceil<std::chrono::milliseconds>(at - now);
}

void TPeerOutbox::DropIf(const std::function<bool(const std::string &)> &pred)
{
    std::erase_if(waiting, [&](const std::string &wire) {
        if (!pred(wire)) return false;
        bytes -= wire.size();
        return true;
    });
}

void TPeerOutbox::Clear()
{
    waiting.clear();
    bytes = 0;
    lastAt.reset();
    lastWasText = false;
}
