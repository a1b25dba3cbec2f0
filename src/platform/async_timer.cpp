#include "platform/async_timer.h"

#include "platform/queued_call.h"

#include <QCoreApplication>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// State of one timer shared by the main thread, the timer thread and the ticks in flight. The flags are
// guarded by the mutex; `owner` is touched on the main thread only.
struct TAsyncTimer::Shared {
    std::mutex lock;
    std::condition_variable wake;
    bool running = false;     // resumed; false while disabled
    bool stop = false;        // ends the wait in progress without a tick; cleared by the wait it ends
    bool terminated = false;  // the thread is to end
    bool tickPending = false; // a tick has been handed over and has not run yet
    std::atomic<std::uint16_t> interval{1000};
    std::atomic<TThreadPriority> priority{tpNormal};
    TAsyncTimer *owner = nullptr;
};

TAsyncTimer::TAsyncTimer(QObject *AOwner) : QObject(AOwner), FShared(std::make_shared<Shared>())
{
    FShared->owner = this;
    FTimerThread = std::thread(&TAsyncTimer::Execute, FShared);
}

TAsyncTimer::~TAsyncTimer()
{
    SetEnabled(false);
    FShared->owner = nullptr; // a tick still on its way finds no timer and does nothing
    {
        std::lock_guard guard(FShared->lock);
        FShared->terminated = true;
        FShared->stop = true;
    }
    FShared->wake.notify_all();
    FTimerThread.join(); // the thread never waits on the main thread once terminated is set
}

void TAsyncTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled) return;
    FEnabled = Value;
    if (Value && Interval() == 0) return; // on, but the thread stays where it is
    {
        std::lock_guard guard(FShared->lock);
        if (Value) FShared->stop = true; // the wait restarts: no tick from the one in progress
        FShared->running = Value;
    }
    FShared->wake.notify_all();
}

std::uint16_t TAsyncTimer::Interval() const
{
    return FShared->interval.load();
}

void TAsyncTimer::SetInterval(std::uint16_t Value)
{
    FShared->interval.store(Value);
}

TThreadPriority TAsyncTimer::ThreadPriority() const
{
    return FShared->priority.load();
}

void TAsyncTimer::SetThreadPriority(TThreadPriority Value)
{
    FShared->priority.store(Value);
}

void TAsyncTimer::DoTimer()
{
    if (FEnabled && OnTimer) OnTimer();
}

void TAsyncTimer::Execute(std::shared_ptr<Shared> shared)
{
    pthread_setname_np(pthread_self(), "AsyncTimer");
    TThreadPriority applied = tpNormal;
    std::unique_lock lock(shared->lock);
    while (!shared->terminated) {
        if (!shared->running) {
            shared->wake.wait(lock, [&] { return shared->running || shared->terminated; });
            continue;
        }
        if (const TThreadPriority wanted = shared->priority.load(); wanted != applied) {
            SetCurrentThreadPriority(wanted);
            applied = wanted;
        }
        const auto interval = std::chrono::milliseconds(shared->interval.load());
        const bool woken = shared->wake.wait_for(
            lock, interval, [&] { return shared->stop || shared->terminated || !shared->running; });
        if (shared->stop) {
            shared->stop = false;
            continue;
        }
        if (woken) continue; // disabled or terminated

        // Hand the tick to the main thread and wait until it has run there. Only termination ends this
        // wait early, so the destructor never waits for the main thread while it runs on it.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app) continue; // no main thread to run it: the tick is dropped
        shared->tickPending = true;
        lock.unlock();
        QueueCall(app, [shared] {
            if (shared->owner) shared->owner->DoTimer(); // may destroy the timer: touch only `shared`
            {
                std::lock_guard guard(shared->lock);
                shared->tickPending = false;
            }
            shared->wake.notify_all();
        });
        lock.lock();
        shared->wake.wait(lock, [&] { return !shared->tickPending || shared->terminated; });
    }
}
