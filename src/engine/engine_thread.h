// The engine thread: one search per computer move or hint, on a thread of its own at lower priority, while
// the main thread keeps handling window events.
//
// Lifetime: EngineThread (a shared_ptr) keeps the last thread object alive, so a stop request through it
// is always safe, however late it comes. Destroying a TMyThread stops its search and joins the thread, so
// dropping the last reference never leaves a thread behind; the window calls StopEngineThread when it is
// destroyed, and the same happens at the latest when EngineThread itself is destroyed at program exit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TMyThread
{
  public:
    // Sets EngineRunning, then creates the thread suspended (lower priority where the system allows):
    // it searches Boards[0] for SideToMove once resumed, leaves the answer in BestMoves[0] and clears
    // EngineRunning.
    static std::shared_ptr<TMyThread> Create();
    ~TMyThread();
    TMyThread(const TMyThread &) = delete;
    TMyThread &operator=(const TMyThread &) = delete;

    void Resume();
    // Asks the search to stop and returns at once; the search then answers 1000.
    void Terminate();
    bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }
    // Waits until the thread has ended, at most timeout; true when it has.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits until the thread has ended and joins it.
    void WaitFor();

  private:
    TMyThread();
    void Run();
    void Execute();
    // The termination hook: runs on the thread after Execute.
    void DoTerminate();

    std::atomic<bool> terminated_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool resumed_ = false;
    bool ended_ = false;
    std::thread thread_; // started last, once every other member exists
};

// Stops a running search and waits for its thread to end (window destruction; also done before every new
// search, so that two searches never overlap). EngineThread is released.
void StopEngineThread();

// The computer's move (or a hint) for SideToMove on Boards[0]. While FirstMove is set the answer is the
// fixed opening square (53 on 8 x 8, 54 on 10 x 10) and no thread starts; the caller checks FirstMove
// beforehand when it needs to know. Otherwise a TMyThread is started and stored in EngineThread, and
// pumpEvents is called at least once and then over and over (at least once a millisecond) until the
// search has ended, so the window stays live. Returns the chosen square, or 1000 when there is none or the
// search was stopped. Main thread only.
std::int32_t ComputeComputerMove(const std::function<void()> &pumpEvents);
