// The engine thread: one search per computer move or hint, on a thread of its own at lower priority, while
// the main thread keeps handling window events. The thread gets its work as a value (a TSearchRequest the
// main thread copies from the game when it starts the search) and hands back a result, so nothing the
// window does meanwhile reaches the search.
//
// Lifetime: EngineThread (a shared_ptr) keeps the last thread object alive, so a stop request through it
// is always safe, however late it comes. Destroying a TMyThread stops its search and joins the thread, so
// dropping the last reference never leaves a thread behind; the window calls StopEngineThread when it is
// destroyed, and the same happens at the latest when EngineThread itself is destroyed at program exit.
#pragma once

#include "engine/search.h"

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
    // Sets EngineRunning, then creates the thread suspended (lower priority where the system allows): once
    // resumed it searches its own copy of request, keeps the result and clears EngineRunning.
    static std::shared_ptr<TMyThread> Create(const TSearchRequest &request);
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
    // The search's result once it has been handed back (EngineRunning has dropped): BestMove is the answer
    // (BestMoves[0]), 1000 for none or when stopped. Before that, no move and no nodes.
    TSearchResult Result() const;

  private:
    explicit TMyThread(const TSearchRequest &request);
    void Run();
    void Execute();
    // The termination hook: runs on the thread after Execute.
    void DoTerminate();

    const TSearchRequest request_;             // the work: written before the thread starts, then only read
    const std::function<void()> beforeSearch_; // the SetBeforeSearchHook function when it was created
    std::atomic<bool> terminated_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool resumed_ = false;
    bool ended_ = false;
    TSearchResult result_; // under mutex_: written once by the thread, read by the main thread
    std::thread thread_; // started last, once every other member exists
};

// Stops a running search and waits for its thread to end (window destruction; also done before every new
// search, so that two searches never overlap). EngineThread is released.
void StopEngineThread();

// The computer's move (or a hint) for SideToMove on Boards[0]. While FirstMove is set the answer is the
// fixed opening square (53 on 8 x 8, 54 on 10 x 10) and no thread starts; the caller checks FirstMove
// beforehand when it needs to know. Otherwise a TMyThread is started on the game's request
// (GameSearchRequest) and stored in EngineThread, and pumpEvents is called at least once and then over
// and over (at least once a millisecond) until the search has ended, so the window stays live. The events
// may change the game meanwhile: the answer is for the position the search was given. Returns the chosen
// square, or 1000 when there is none or the search was stopped. Main thread only.
std::int32_t ComputeComputerMove(const std::function<void()> &pumpEvents);

// Tests only: a function that each engine thread created from now on runs before its search (the thread
// takes its own copy when it is created), so that a test can keep the window waiting on the computer for
// as long as it needs. Main thread; empty by default.
void SetBeforeSearchHook(std::function<void()> hook);
