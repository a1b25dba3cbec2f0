// The threaded animation timer: ticks run on the main thread, never while disabled, never more than one
// at a time, and the timer can be destroyed at any moment without a deadlock.
#include "platform/async_timer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Handles events on the main thread until the condition holds or the time is up.
template <class Pred> bool PumpUntil(Pred done, std::chrono::milliseconds timeout = 5000ms)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}

// Ends the whole test program when a test step hangs: a deadlock then fails loudly instead of stalling.
class Watchdog
{
  public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "deadlock: the timer test did not finish in time\n");
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard guard(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

TEST(AsyncTimer, TicksRunOnTheMainThread)
{
    TAsyncTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(timer.ThreadPriority(), tpNormal);

    int ticks = 0;
    bool elsewhere = false;
    timer.OnTimer = [&] {
        ++ticks;
        elsewhere = elsewhere || QThread::currentThread() != QCoreApplication::instance()->thread();
    };
    timer.SetInterval(35);
    timer.SetThreadPriority(tpTimeCritical);
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 4; }));
    EXPECT_FALSE(elsewhere);

    // A shorter interval applies from the next wait on.
    timer.SetInterval(1);
    const int before = ticks;
    ASSERT_TRUE(PumpUntil([&] { return ticks >= before + 20; }));
}

TEST(AsyncTimer, NoTickWhileDisabledNotEvenOneAlreadyHandedOver)
{
    TAsyncTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    std::this_thread::sleep_for(50ms); // the thread hands a tick over and waits for it
    timer.SetEnabled(false);
    PumpFor(100ms);
    EXPECT_EQ(ticks, 0);

    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; })) << "enabled again, it ticks again";
    timer.SetEnabled(false);
    const int stopped = ticks;
    PumpFor(100ms);
    EXPECT_EQ(ticks, stopped);
}

TEST(AsyncTimer, AtMostOneTickIsOutstanding)
{
    TAsyncTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    // A busy main thread: however long it is away, one tick at most waits for it.
    for (int round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(100ms);
        const int before = ticks;
        QCoreApplication::sendPostedEvents();
        EXPECT_LE(ticks - before, 1);
    }
    EXPECT_GE(ticks, 1);
}

TEST(AsyncTimer, EnablingStartsAFullWaitAndIntervalZeroNeverTicks)
{
    int ticks = 0;
    {
        TAsyncTimer timer;
        timer.OnTimer = [&] { ++ticks; };
        timer.SetInterval(0);
        timer.SetEnabled(true);
        EXPECT_TRUE(timer.Enabled());
        PumpFor(150ms);
    }
    EXPECT_EQ(ticks, 0) << "interval 0";
    {
        TAsyncTimer timer;
        timer.OnTimer = [&] { ++ticks; };
        timer.SetInterval(60000);
        timer.SetEnabled(true);
        PumpFor(150ms);
        timer.SetEnabled(false);
        timer.SetEnabled(true); // re-enabling signals the wait; that ends it without a tick either
        PumpFor(150ms);
    }
    EXPECT_EQ(ticks, 0) << "the first tick comes a full interval after enabling";
}

TEST(AsyncTimer, EnablingAnEnabledTimerKeepsItsWait)
{
    TAsyncTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(150);
    timer.SetEnabled(true);
    // Were each call to restart the wait, no wait of 150 ms would ever end here.
    ASSERT_TRUE(PumpUntil(
        [&] {
            timer.SetEnabled(true);
            return ticks > 0;
        },
        5000ms));
}

// Destruction at every stage of a tick: while the thread waits, while it waits for the main thread to
// take a tick, before it ever ran, after it was disabled, and from inside the tick handler itself.
TEST(AsyncTimer, DestructionNeverDeadlocks)
{
    Watchdog watchdog(60s);
    int ticks = 0;
    for (int round = 0; round < 400; ++round) {
        auto timer = std::make_unique<TAsyncTimer>();
        timer->OnTimer = [&] { ++ticks; };
        timer->SetInterval(1);
        timer->SetEnabled(round % 5 != 0);
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 7)));
        if (round % 3 == 0) QCoreApplication::processEvents();
        if (round % 11 == 0) timer->SetEnabled(false);
        timer.reset();
        const int atDeath = ticks;
        PumpFor(2ms);
        ASSERT_EQ(ticks, atDeath) << "a tick outlived its timer in round " << round;
    }

    std::unique_ptr<TAsyncTimer> timer = std::make_unique<TAsyncTimer>();
    int handled = 0;
    timer->OnTimer = [&] {
        ++handled;
        timer.reset();
    };
    timer->SetInterval(1);
    timer->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return timer == nullptr; }));
    PumpFor(20ms);
    EXPECT_EQ(handled, 1);
}

} // namespace
