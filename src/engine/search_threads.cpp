#include "engine/search_threads.h"

#include <algorithm>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

void LowerThisThreadsPriority()
{
#ifdef __linux__
    const auto tid = static_cast<id_t>(gettid());
    setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 1);
#endif
}

namespace
{
// The helpers once they exist, until they are destroyed.
std::atomic<TSearchHelpers *> Existing{nullptr};
} // namespace

void TSearchHelpers::RequestAbort()
{
    if (TSearchHelpers *helpers = Existing.load(std::memory_order_acquire))
        helpers->abort_.store(true, std::memory_order_relaxed);
}

TSearchHelpers &TSearchHelpers::Instance()
{
    static TSearchHelpers helpers(
        std::clamp(static_cast<std::int32_t>(std::thread::hardware_concurrency()) - 1, 0, 15));
    return helpers;
}

TSearchHelpers::TSearchHelpers(std::int32_t count)
{
    threads_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 1; i <= count; ++i)
        threads_.emplace_back(&TSearchHelpers::Run, this, i);
    Existing.store(this, std::memory_order_release);
}

TSearchHelpers::~TSearchHelpers()
{
    Existing.store(nullptr, std::memory_order_release);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        closing_.store(true, std::memory_order_relaxed);
        abort_.store(true, std::memory_order_relaxed);
        // A search may still be running at program exit (its engine thread is joined later): let it end
        // its job before the helpers go away.
        changed_.wait(lock, [this] { return !jobActive_; });
    }
    WaitIdle();
    // A job that wants no helper wakes them to see closing_: the last job's work is done, and its context
    // may be gone already.
    job_.store((job_.load(std::memory_order_relaxed) / JobStep + 1) * JobStep, std::memory_order_release);
    job_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void TSearchHelpers::WaitIdle()
{
    for (std::int32_t turns = 0;; ++turns) {
        const std::int32_t running = running_.load(std::memory_order_acquire);
        if (running == 0) return;
        if (turns < 1000)
            std::this_thread::yield();
        else
            running_.wait(running, std::memory_order_acquire);
    }
}

std::int32_t TSearchHelpers::Start(Work work, void *context, std::int32_t limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    WaitIdle();
    jobActive_ = true;
    const std::int32_t wanted =
        closing_.load(std::memory_order_relaxed) ? 0 : std::min({limit, Count(), std::int32_t{JobStep - 1}});
    if (wanted <= 0) return 0;
    abort_.store(false, std::memory_order_relaxed);
    work_.store(work, std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    running_.store(wanted, std::memory_order_relaxed);
    const std::uint64_t number = job_.load(std::memory_order_relaxed) / JobStep + 1;
    job_.store(number * JobStep + static_cast<std::uint64_t>(wanted), std::memory_order_release);
    job_.notify_all();
    return wanted;
}

void TSearchHelpers::Finish(bool wait)
{
    abort_.store(true, std::memory_order_relaxed);
    if (wait) WaitIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    jobActive_ = false;
    changed_.notify_all();
}

void TSearchHelpers::Run(std::int32_t helper)
{
    LowerThisThreadsPriority();
    std::uint64_t seen = 0;
    for (;;) {
        job_.wait(seen, std::memory_order_acquire);
        const std::uint64_t job = job_.load(std::memory_order_acquire);
        if (job == seen) continue;
        seen = job;
        // A job this helper is counted in is run even when the process is ending (its search has been
        // told to stop, so it ends at once): the destructor waits for every such helper.
        if (helper <= static_cast<std::int32_t>(job % JobStep)) {
            work_.load(std::memory_order_relaxed)(context_.load(std::memory_order_relaxed), helper);
            if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
        }
        if (closing_.load(std::memory_order_relaxed)) return;
    }
}
