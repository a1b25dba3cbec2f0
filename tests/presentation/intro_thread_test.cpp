// The intro's motion: one tick's arithmetic against worked examples, the bounds the values keep over long
// runs, and the thread that ticks every 25 ms and hands out copies of the values.
#include "presentation/intro_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>
#include <thread>

namespace
{

// The scroll wrap point: ScrlPos counts 0, 1, ..., Wrap and then returns to 0, so one cycle is
// Wrap + 1 ticks.
constexpr std::int32_t Wrap = 2995;

// Ticks with a random source that always yields `value`.
void TickN(TIntroMotion &m, int n, std::int32_t value = 0, std::int32_t wrap = Wrap)
{
    // Each tick hands Tick a lambda, so the random value can be fixed to trace the swing limit by
    // hand.
    for (int i = 0; i < n; ++i)
        m.Tick(wrap, [value] { return value; });
}

} // namespace

TEST(IntroMotion, FirstTicksFromTheStartValues)
{
    TIntroMotion m;
    const TIntroVars start = m.Vars();
    EXPECT_EQ(start, (TIntroVars{0, 0, 0x1000000, 0, 0, 1536, 40, 0}));
    EXPECT_EQ(m.ddr, 1);

    TickN(m, 1);
    EXPECT_EQ(m.dr_t, 0) << "the first tick's speed is the swing before it moves";
    EXPECT_EQ(m.dr, 1);
    EXPECT_EQ(m.Vars(), (TIntroVars{0, 1, 0x1000000, 0, 0, 1536, 40, 1}));

    // Over 100 ticks the speed climbs 0, 1, ... 80 and stays there: rot = (0 + ... + 80) + 19 x 80.
    TIntroMotion n;
    TickN(n, 100);
    EXPECT_EQ(n.rot, 4760);
    // dist moves 512 per unit of rot, so 4760 of rot adds 4760 * 512 to the start distance.
    EXPECT_EQ(n.dist, 0x1000000 + 4760 * 512);
    // x drifts by the same rot scaled by 2^18, and y takes the same step.
    EXPECT_EQ(n.x, 4760 << 18);
    EXPECT_EQ(n.y, n.x);
    EXPECT_EQ(n.dr, 100);
    EXPECT_EQ(n.dr_t, 80);
    EXPECT_EQ(n.ScrlPos, 100);
    EXPECT_EQ(n.gamma, 100);
    EXPECT_EQ(n.alfa, 1536);
    EXPECT_EQ(n.beta, 40);
}

TEST(IntroMotion, SwingReversesOnePastItsLimit)
{
    TIntroMotion m;
    m.rotlim = 150;
    // dr starts at 0 and climbs one per tick, so 151 ticks bring it to 151, one past the limit;
    // the reversal only happens on the next tick.
    TickN(m, 151, 37);
    EXPECT_EQ(m.dr, 151) << "rotlim + 1";
    EXPECT_EQ(m.ddr, 1);
    TickN(m, 1, 37);
    EXPECT_EQ(m.ddr, -1);
    // The new limit is 150 plus the random value, not the old limit plus it: the second reversal
    // below gives 150 + 12 = 162, not 187 + 12.
    EXPECT_EQ(m.rotlim, 150 + 37);
    EXPECT_EQ(m.dr, 150);
    // From 150, stepping down by 1 for 338 ticks gives -188, one past the limit of 187.
    TickN(m, 338, 12);
    EXPECT_EQ(m.dr, -188) << "-(rotlim + 1) with the new limit";
    EXPECT_EQ(m.ddr, -1);
    TickN(m, 1, 12);
    EXPECT_EQ(m.ddr, 1);
    EXPECT_EQ(m.rotlim, 162);
    EXPECT_EQ(m.dr, -187);
}

TEST(IntroMotion, ValuesKeepTheirRangesOverLongRuns)
{
    TIntroMotion m;
    std::mt19937 rng(5);
    std::int32_t lastScroll = 0;
    int wraps = 0;
    for (int i = 0; i < 100000; ++i) {
        m.Tick(Wrap, [&rng] { return static_cast<std::int32_t>(rng() % 100); });
        ASSERT_GE(m.rot, 0);
        ASSERT_LE(m.rot, 32767);
        ASSERT_GE(m.dist, 0x800000 - 40960);
        ASSERT_LE(m.dist, 0x2000000 + 40960);
        ASSERT_LE(std::abs(m.dr), 250);
        ASSERT_GE(m.rotlim, 150);
        ASSERT_LE(m.rotlim, 249);
        for (std::int32_t a : {m.alfa, m.beta, m.gamma}) {
            ASSERT_GE(a, 0);
            ASSERT_LE(a, 2047);
        }
        // ScrlPos runs 0, 1, ..., Wrap, 0.
        if (m.ScrlPos == 0) {
            ASSERT_EQ(lastScroll, Wrap);
            ++wraps;
        } else {
            ASSERT_EQ(m.ScrlPos, lastScroll + 1);
        }
        lastScroll = m.ScrlPos;
    }
    // 100000 ticks over cycles of 2996 give 33 full wraps.
    EXPECT_EQ(wraps, 100000 / (Wrap + 1));
}

TEST(IntroMotion, RotationAndDriftWrap)
{
    TIntroMotion m;
    m.dr = 80;
    m.rotlim = 249;
    m.rot = 32760;
    m.x = INT_MAX - 5;
    m.gamma = 2047;
    TickN(m, 1);
    // rot is kept modulo 32768: 32760 + 80 = 32840 becomes 72.
    EXPECT_EQ(m.rot, 32760 + 80 - 32768);
    // The expected value is summed as unsigned so the wrap past INT_MAX is defined, then cast
    // back.
    EXPECT_EQ(m.x, static_cast<std::int32_t>(static_cast<std::uint32_t>(INT_MAX - 5) + (80u << 18)));
    // The angles are kept modulo 2048, so gamma steps from 2047 to 0.
    EXPECT_EQ(m.gamma, 0);

    TIntroMotion back;
    back.dr = -80;
    back.ddr = -1;
    back.rot = 10;
    TickN(back, 1);
    // Going backwards wraps the same way: 10 - 80 = -70 becomes 32698.
    EXPECT_EQ(back.rot, 10 - 80 + 32768);
    EXPECT_EQ(back.dist, 0x1000000 - 80 * 512);
}

TEST(IntroThread, StartsFromStartValuesAndAdvancesOnItsOwn)
{
    TIntroThread thread(Wrap, 9);
    const TIntroMotion start = thread.Motion();
    EXPECT_EQ(start.Vars(), TIntroMotion{}.Vars());
    EXPECT_GE(start.rotlim, 150);
    EXPECT_LE(start.rotlim, 249);

    TIntroVars copy = start.Vars();
    // copyvars reports whether the values changed since the last copy, and leaves the copy as it
    // is when they did not.
    EXPECT_FALSE(thread.copyvars(copy)) << "nothing moved yet";
    EXPECT_EQ(copy, start.Vars());

    thread.Resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Poll for up to 5 s until three ticks have run, so a slow machine does not fail the test.
    while (thread.Motion().ScrlPos < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(thread.Motion().ScrlPos, 3);

    thread.Terminate();
    const TIntroMotion stopped = thread.Motion();
    // The first copy after a change returns true and fills in the values; an immediate second call
    // returns false.
    EXPECT_TRUE(thread.copyvars(copy)) << "the values moved since the start";
    EXPECT_EQ(copy, stopped.Vars());
    EXPECT_FALSE(thread.copyvars(copy));
    // 60 ms is more than two 25 ms tick periods, so a tick still running would show in ScrlPos.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(thread.Motion().ScrlPos, stopped.ScrlPos) << "no tick after Terminate";
}

TEST(IntroThread, DestroyingEndsTheThread)
{
    {
        TIntroThread thread(Wrap, 1);
        thread.Resume();
        thread.Resume(); // a second resume changes nothing
        EXPECT_TRUE(thread.Running());
        // The short sleep lets the thread start ticking before the destructor has to stop and join
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    } // joined here: a thread left behind would be reported by the sanitizers
    TIntroThread never(Wrap, 1);
    EXPECT_FALSE(never.Running());
}
