// A timer whose ticks come from a thread of its own rather than from the window's timer events, so they
// keep their pace while the main thread is busy. Each tick is handed to the main thread and runs there:
// the thread waits until the handler has returned, so at most one tick is ever outstanding and the
// period is the interval plus the handler's run time.
//
// All members are used on the main thread (the thread of the application object).
#pragma once

#include "engine/thread_priority.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class TAsyncTimer : public QObject
{
    Q_OBJECT

  public:
    // Starts the timer thread, which waits until the timer is enabled. Throws std::system_error when
    // the thread cannot be created.
    explicit TAsyncTimer(QObject *AOwner = nullptr);
    // Disables the timer and ends its thread. Never waits on the main thread, so it may run at any
    // moment: while a tick is being handed over, and from inside the tick handler itself.
    ~TAsyncTimer() override;

    TAsyncTimer(const TAsyncTimer &) = delete;
    TAsyncTimer &operator=(const TAsyncTimer &) = delete;

    // Off at first. Enabling (with an interval above 0) restarts the wait: the first tick comes one full
    // interval later. Enabling with interval 0 reports Enabled but never ticks. While disabled no tick
    // reaches the handler, not even one already on its way.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    // Milliseconds between ticks, 1000 at first. A change applies from the next wait on.
    std::uint16_t Interval() const;
    void SetInterval(std::uint16_t Value);

    // The timer thread's priority, tpNormal at first; best effort (see SetCurrentThreadPriority).
    TThreadPriority ThreadPriority() const;
    void SetThreadPriority(TThreadPriority Value);

    // The tick handler, run on the main thread.
    std::function<void()> OnTimer;

    // Runs the handler when the timer is enabled and a handler is set.
    void DoTimer();

  private:
    struct Shared;
    // The timer thread's loop.
    static void Execute(std::shared_ptr<Shared> shared);

    bool FEnabled = false;
    std::shared_ptr<Shared> FShared; // with the thread and with every tick in flight
    std::thread FTimerThread;
};
