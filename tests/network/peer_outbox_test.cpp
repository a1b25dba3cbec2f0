// The pacing of what this side sends, on a clock the test moves: each message leaves on its own, after the
// gap the one before it asks for.
#include "network/peer_outbox.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using std::chrono::milliseconds;
const TPeerOutbox::Clock::time_point T0{std::chrono::hours(1)};

// Every message taken while the clock runs from T0 to T0 + until, millisecond by millisecond, with the
// millisecond it left.
std::vector<std::pair<int, std::string>> Sent(TPeerOutbox &box, int until)
{
    std::vector<std::pair<int, std::string>> out;
    for (int ms = 0; ms <= until; ++ms)
        while (std::optional<std::string> wire = box.Take(T0 + milliseconds(ms)))
            out.emplace_back(ms, *wire);
    return out;
}
} // namespace

TEST(PeerOutbox, EachMessageLeavesOnItsOwnAfterTheGapTheOneBeforeAsksFor)
{
    using Log = std::vector<std::pair<int, std::string>>;
    const int S = PeerSendGapMs, T = PeerTextGapMs;
    struct Case {
        const char *name;
        std::vector<std::string> posted;
        Log sent;
    };
    const Case cases[] = {
        {"one message leaves at once", {"M24"}, {{0, "M24"}}},
        {"a board reply and a move", {"D++", "M23"}, {{0, "D++"}, {S, "M23"}}},
        {"the go-ahead and the first move", {"G", "M24"}, {{0, "G"}, {S, "M24"}}},
        {"a chat line and what follows it", {"Thi", "M24", "R"}, {{0, "Thi"}, {T, "M24"}, {T + S, "R"}}},
        {"a call and the go-ahead", {"BW8HOST", "G"}, {{0, "BW8HOST"}, {T, "G"}}},
        {"two chat lines", {"Ta", "Tb", "F"}, {{0, "Ta"}, {T, "Tb"}, {2 * T, "F"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPeerOutbox box;
        for (const std::string &wire : c.posted)
            box.Post(wire);
        EXPECT_EQ(Sent(box, 3 * T), c.sent);
        EXPECT_TRUE(box.Empty());
        EXPECT_EQ(box.Bytes(), 0u);
    }
}

TEST(PeerOutbox, DueSaysWhenTheNextMayLeave)
{
    TPeerOutbox box;
    EXPECT_FALSE(box.Due(T0)) << "nothing waits";
    box.Post("Thi");
    EXPECT_EQ(box.Due(T0), milliseconds(0));
    ASSERT_TRUE(box.Take(T0));
    EXPECT_FALSE(box.Due(T0));
    box.Post("M24");
    EXPECT_EQ(box.Due(T0 + milliseconds(100)), milliseconds(PeerTextGapMs - 100));
    EXPECT_FALSE(box.Take(T0 + milliseconds(PeerTextGapMs - 1)));
    EXPECT_EQ(box.Due(T0 + std::chrono::microseconds(PeerTextGapMs * 1000 - 300)), milliseconds(1))
        << "rounded up, so the timer finds the gap passed";
    // A message posted long after the last one left goes at once.
    ASSERT_TRUE(box.Take(T0 + milliseconds(PeerTextGapMs)));
    box.Post("F");
    EXPECT_EQ(box.Due(T0 + milliseconds(5000)), milliseconds(0));
}

TEST(PeerOutbox, KeepsCountOfWhatWaitsAndForgetsItForTheNextPeer)
{
    TPeerOutbox box;
    box.Post("Thi");
    box.Post("M24");
    box.Post("");
    box.Post("R");
    box.Post("M25");
    EXPECT_EQ(box.Bytes(), 3u + 3 + 1 + 3);
    box.DropIf([](const std::string &wire) { return wire[0] == 'M'; });
    EXPECT_EQ(box.Bytes(), 4u);
    EXPECT_EQ(Sent(box, 2000), (std::vector<std::pair<int, std::string>>{{0, "Thi"}, {PeerTextGapMs, "R"}}));
    // The next peer owes nothing to the last one's gap.
    box.Post("Tbye");
    box.Clear();
    EXPECT_TRUE(box.Empty());
    EXPECT_EQ(box.Bytes(), 0u);
    box.Post("B");
    EXPECT_TRUE(box.Take(T0 + milliseconds(PeerTextGapMs + 1))) << "the last text went to the other peer";
}
