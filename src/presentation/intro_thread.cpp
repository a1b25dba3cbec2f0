/*
 * Runs the motion ticks on a worker thread that holds the lock while it ticks and releases it only
 * while waiting 25 ms between ticks. copyvars and Motion take the same lock, so they see a whole
 * tick. Terminate sets the flag and wakes the wait, and the destructor then joins.
 */
#include "presentation/intro_thread.h"

#include "engine/thread_priority.h"

#include <chrono>
#include <pthread.h>

TIntroThread::TIntroThread(std::int32_t ScrollWrap, std::uint32_t Seed) : scrollWrap(ScrollWrap), random(Seed)
{
    motion.rotlim = 150 + Random100();
}

TIntroThread::~TIntroThread()
{
    Terminate();
    if (worker.joinable()) worker.join();
}

void TIntroThread::Resume()
{
    std::lock_guard guard(lock);
    // A joinable worker or an earlier Terminate makes this a no-op, so the loop never starts twice
    // or after termination.
    if (worker.joinable() || terminated) return;
    worker = std::thread(&TIntroThread::Execute, this);
}

void TIntroThread::Terminate()
{
    {
        std::lock_guard guard(lock);
        terminated = true;
    }
    wake.notify_all();
}

bool TIntroThread::copyvars(TIntroVars &renderVars)
{
    std::lock_guard guard(lock);
    const TIntroVars now = motion.Vars();
    if (now == renderVars) return false;
    renderVars = now;
    return true;
}

TIntroMotion TIntroThread::Motion() const
{
    std::lock_guard guard(lock);
    return motion;
}

std::int32_t TIntroThread::Random100()
{
    return static_cast<std::int32_t>(random() % 100);
}

void TIntroThread::Execute()
{
    pthread_setname_np(pthread_self(), "IntroThread");
    SetCurrentThreadPriority(tpHighest);
    std::unique_lock guard(lock);
    while (!terminated) {
        motion.Tick(scrollWrap, [this] { return Random100(); });
        // The wait ends early only when terminated is set; the predicate makes spurious wakeups
        // keep waiting.
        wake.wait_for(guard, std::chrono::milliseconds(25), [this] { return terminated; });
    }
}
