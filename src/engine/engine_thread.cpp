#include "engine/engine_thread.h"

#include "engine/engine_unit.h"
#include "engine/search_threads.h"

namespace
{
std::function<void()> BeforeSearchHook;
} // namespace

void SetBeforeSearchHook(std::function<void()> hook)
{
    BeforeSearchHook = std::move(hook);
}

std::shared_ptr<TMyThread> TMyThread::Create(const TSearchRequest &request)
{
    EngineRunning.store(true, std::memory_order_relaxed);
    try {
        return std::shared_ptr<TMyThread>(new TMyThread(request));
    } catch (...) {
        EngineRunning.store(false, std::memory_order_relaxed);
        throw;
    }
}

TMyThread::TMyThread(const TSearchRequest &request) : request_(request), beforeSearch_(BeforeSearchHook)
{
    thread_ = std::thread(&TMyThread::Run, this);
}

TMyThread::~TMyThread()
{
    // Only the own flag: at program exit the helpers may be gone already.
    terminated_.store(true, std::memory_order_relaxed);
    Resume(); // a thread that never ran still has to pass through its (stopped) search to end
    WaitFor();
}

void TMyThread::Terminate()
{
    terminated_.store(true, std::memory_order_relaxed);
    StopSearchHelpers();
}

void TMyThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        resumed_ = true;
    }
    changed_.notify_all();
}

bool TMyThread::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return ended_; });
}

void TMyThread::WaitFor()
{
    if (thread_.joinable()) thread_.join();
}

void TMyThread::Run()
{
    LowerThisThreadsPriority();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return resumed_; });
    }
    Execute();
    DoTerminate();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

// Works on the request alone, which the thread owns; the result is handed over under the lock.
void TMyThread::Execute()
{
    if (beforeSearch_) beforeSearch_();
    const TSearchResult result = SearchPosition(request_, &terminated_);
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = result;
}

TSearchResult TMyThread::Result() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

// Runs after the result has been handed over: a main thread that has seen the flag drop finds it.
void TMyThread::DoTerminate()
{
    EngineRunning.store(false, std::memory_order_release);
}

void StopEngineThread()
{
    if (!EngineThread) return;
    EngineThread->Terminate();
    EngineThread->WaitFor();
    EngineThread.reset();
}

std::int32_t ComputeComputerMove(const std::function<void()> &pumpEvents)
{
    if (FirstMove.load(std::memory_order_relaxed)) return BoardSize == 8 ? 53 : 54;
    StopEngineThread();
    const std::shared_ptr<TMyThread> thread = TMyThread::Create(GameSearchRequest());
    EngineThread = thread;
    thread->Resume();
    // The window gets at least one pass, however quick the search.
    do {
        pumpEvents();
        thread->WaitFor(std::chrono::milliseconds(1));
    } while (EngineRunning.load(std::memory_order_acquire));
    // A search stopped meanwhile (window closing, new network game) gives no move, even if it had just
    // finished: the position it was asked about is gone.
    return thread->Terminated() ? NoMove : thread->Result().BestMove;
}
