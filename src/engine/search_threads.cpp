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
        closing_ = true;
        abort_.store(true, std::memory_order_relaxed);
        // A search may still be running at program exit (its engine thread is joined later): let it end
        // its job before the helpers go away.
        changed_.wait(lock, [this] { return !jobActive_ && running_ == 0; });
    }
    changed_.notify_all();
    for (std::thread &t : threads_)
        t.join();
}

void TSearchHelpers::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return running_ == 0; });
}

std::int32_t TSearchHelpers::Start(Work work, void *context, std::int32_t limit)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return running_ == 0; });
    jobActive_ = true;
    wanted_ = closing_ ? 0 : std::min(limit, Count());
    if (wanted_ <= 0) return 0;
    abort_.store(false, std::memory_order_relaxed);
    work_ = work;
    context_ = context;
    running_ = wanted_;
    ++jobNumber_;
    changed_.notify_all();
    return wanted_;
}

void TSearchHelpers::Finish(bool wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    abort_.store(true, std::memory_order_relaxed);
    if (wait) changed_.wait(lock, [this] { return running_ == 0; });
    jobActive_ = false;
    changed_.notify_all();
}

void TSearchHelpers::Run(std::int32_t helper)
{
    LowerThisThreadsPriority();
    std::uint64_t done = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || jobNumber_ != done; });
        if (jobNumber_ == done) return; // closing, no job left
        done = jobNumber_;
        if (helper > wanted_) continue; // not needed for this job
        const Work work = work_;
        void *const context = context_;
        lock.unlock();
        work(context, helper);
        lock.lock();
        if (--running_ == 0) changed_.notify_all();
    }
}
