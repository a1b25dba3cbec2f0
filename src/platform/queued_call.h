// Calls that a worker thread hands to the main thread's event queue (an animation tick, a repaint).
//
// What such a call carries (its captures, and the objects Qt makes to queue it) is written on the worker
// and read, then deleted, on the main thread. Qt's queue orders the two, but under locks of its own that
// a checker such as ThreadSanitizer cannot see in a Qt not built for it, so it would take every hand-over
// for a race and hide real ones among them. QueueCall therefore orders the hand-over with a lock of ours as
// well: the worker holds it while Qt queues the call, and the call takes it before it touches anything it
// carries. The main thread never holds it while it waits for anything else, so it cannot deadlock.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

inline std::mutex &QueuedCallLock()
{
    static std::mutex lock;
    return lock;
}

// Queues call to run on context's thread and returns at once; a call whose context is destroyed first is
// dropped. Callable from any thread.
template <class Call> void QueueCall(QObject *context, Call &&call)
{
    const std::lock_guard<std::mutex> hold(QueuedCallLock());
    QMetaObject::invokeMethod(
        context,
        [call = std::forward<Call>(call)]() mutable {
            {
                const std::lock_guard<std::mutex> queued(QueuedCallLock());
            }
            call();
        },
        Qt::QueuedConnection);
}
