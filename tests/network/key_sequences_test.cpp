// The hidden typed sequences: only the sequence being typed advances, stray characters in between are
// ignored, and the select letters switch between the two.
#include "network/key_sequences.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Keeps the two state ints that FeedKeySequence updates between calls, and collects every action
// it returns other than None.
struct TTyping {
    int charttype = 0, chartcode = 0;
    std::vector<TKeySequenceAction> done;
    void Type(const std::u16string &text)
    {
        for (char16_t k : text) {
            const TKeySequenceAction a = FeedKeySequence(charttype, chartcode, k);
            if (a != TKeySequenceAction::None) done.push_back(a);
        }
    }
};
using A = TKeySequenceAction;
} // namespace

TEST(KeySequences, CompletingASequenceAsksForItsActionOnce)
{
    struct Case {
        const char *name;
        std::u16string typed;
        std::vector<A> done;
        int charttype, chartcode; // afterwards
    };
    // charttype and chartcode are the state after the last character. 'h' selects sequence 1 and
    // 'f' sequence 0, each starting the match again. A completed sequence puts the position back
    // at 0 and keeps its type, and three matched characters leave chartcode at 3.
    const Case cases[] = {
        {"board sequence right after start", u"tuvbnk", {A::AskPeerBoard}, 0, 0},
        {"stray characters fall between", u"tuXvb1n k", {A::AskPeerBoard}, 0, 0},
        {"case matters", u"TUVBNK", {}, 0, 0},
        {"host sequence needs its select letter", u"hpwqrzjxlomc", {A::ShowPeerHost}, 1, 0},
        {"host letters without the select letter", u"pwqrzjxlomc", {}, 0, 0},
        {"select letter restarts the matching", u"tuvhpwqfftuvbnk", {A::AskPeerBoard}, 0, 0},
        {"back to the board sequence", u"hpwfTuvbnk", {}, 0, 0},
        {"partial sequence stays matched", u"tuv", {}, 0, 3},
        {"both, one after the other",
         u"tuvbnkhpwqrzjxlomcftuvbnk",
         {A::AskPeerBoard, A::ShowPeerHost, A::AskPeerBoard},
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTyping t;
        t.Type(c.typed);
        EXPECT_EQ(t.done, c.done);
        EXPECT_EQ(t.charttype, c.charttype);
        EXPECT_EQ(t.chartcode, c.chartcode);
    }
}

TEST(KeySequences, OutOfRangeStateDoesNotReadPastTheSequence)
{
    // Position 99 lies beyond sequence 1's length and type 7 names no sequence, so neither may be
    // used to index a sequence. The select letter 'f' sets both back to 0.
    int charttype = 1, chartcode = 99;
    EXPECT_EQ(FeedKeySequence(charttype, chartcode, u'p'), A::None);
    charttype = 7;
    EXPECT_EQ(FeedKeySequence(charttype, chartcode, u'f'), A::None);
    EXPECT_EQ(charttype, 0);
    EXPECT_EQ(chartcode, 0);
}
