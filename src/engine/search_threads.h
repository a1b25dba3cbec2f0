// Helper threads for the search: started once and parked between searches, so that a search starts
// without creating threads or allocating anything. Each parked helper sleeps on the job word itself and
// wakes straight into its work: a wake-up that had to take a lock first woke the helpers one after the
// other, and the last of them joined a short search a good part of the way through.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// One step below normal for the calling thread, so that the window's animation and input keep precedence
// over the search. Linux gives each thread its own nice value; elsewhere this does nothing.
void LowerThisThreadsPriority();

class TSearchHelpers
{
  public:
    using Work = void (*)(void *context, std::int32_t helper);

    // The helpers of the process: one fewer than the hardware threads.
    static TSearchHelpers &Instance();

    explicit TSearchHelpers(std::int32_t count);
    // Waits for a job still running (its search may take a moment to end), then ends the helpers.
    ~TSearchHelpers();
    TSearchHelpers(const TSearchHelpers &) = delete;
    TSearchHelpers &operator=(const TSearchHelpers &) = delete;

    // Waits until no helper is inside a job's work any more (those of a job ended without waiting).
    // Helpers leave a job within microseconds of its abort, so the wait gives up the processor's time slice
    // first and sleeps only if that takes long.
    void WaitIdle();
    // Runs work(context, i) on helpers i = 1..n, n at most Count() and limit, and returns at once; n may be
    // 0 (no helpers, or the process is ending). context must stay valid until the helpers are idle again.
    // One job at a time; every Start is followed by Finish.
    std::int32_t Start(Work work, void *context, std::int32_t limit);
    // Raises Abort(); with wait, returns once every helper has returned from the job's work.
    void Finish(bool wait);
    // Raises Abort() of the helpers, if they exist, at once and from any thread: the helpers' share of a
    // search being stopped is worthless, and they should leave the processors to the search thread that
    // is unwinding. Never creates the helpers.
    static void RequestAbort();
    // Raised when the job is to end; the helpers' searches poll it once per node.
    const std::atomic<bool> &Abort() const { return abort_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(threads_.size()); }

  private:
    void Run(std::int32_t helper);

    // The job the helpers are to run: its number times JobStep plus the helpers it wants. One word, so
    // that a helper reads both at once; the helpers sleep on it between jobs.
    static constexpr std::uint64_t JobStep = 256;
    std::atomic<std::uint64_t> job_{0};
    std::atomic<std::int32_t> running_{0}; // helpers still inside the job's work
    std::atomic<bool> abort_{false};
    std::atomic<bool> closing_{false};
    // Written before the job's number is raised, read by the helpers it wants.
    std::atomic<Work> work_{nullptr};
    std::atomic<void *> context_{nullptr};
    // Between Start and Finish, under mutex_ (the destructor waits on changed_ for it to end).
    std::mutex mutex_;
    std::condition_variable changed_;
    bool jobActive_ = false;
    std::vector<std::thread> threads_;
};
