// Sharing one search between threads: a node deep enough searches its first move alone, then the idle
// threads join it for the others ("young brothers wait"). Such a node is a split point: the moves left,
// the window and the best value so far, under a lock. A cut-off there ends every thread working below it.
//
// A thread that has shared out a node and has no move left waits for the others, and meanwhile helps
// only those threads (at their own split points, which lie below its own), so it is free again as soon
// as the last of them is done.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// The searching thread and its helpers: at most one per hardware thread, 16 at the most.
inline constexpr std::int32_t MaxSearchThreads = 16;

// A short pause in a thread's wait for work during a search: the rest of its time slice to anyone who
// needs it. Spinning on the processor's pause hint first cost more: a first search after an idle spell
// (the usual case: the player has been thinking) took about a fifth longer on 8 x 8, as a virtual
// machine's host takes a processor away from a guest that spins on the hint.
inline void PauseWaiting()
{
    std::this_thread::yield();
}

// Above every value a node can have.
inline constexpr std::int32_t SearchInfinity = 1000000;

// The best value found so far at a node and its window: raised by each better value, and the test for a
// cut-off. A node searched by one thread keeps it for itself; a shared node keeps it under its lock.
struct TBest {
    std::int32_t alpha = 0, beta = 0;
    std::int32_t value = -SearchInfinity;
    std::int32_t move = -1;
    // Takes in the value v of the move bit; true when the node is now cut off.
    bool Update(std::int32_t v, std::int32_t bit)
    {
        if (v <= value) return false;
        value = v;
        move = bit;
        if (v > alpha) alpha = v;
        return alpha >= beta;
    }
};

template <class G> struct TSplitPoint {
    using Bits = typename G::Bits;
    struct Move {
        Bits flips;
        std::int32_t bit;
        std::int32_t order; // at the root: the move's place in the square order
    };

    // Set by the master before it books any helper (Open, then the moves), then unchanged until every
    // worker has left.
    Bits own = 0, opp = 0;
    std::int32_t depth = 0;
    // The root's rule: the best is the highest value, and among equal values the earliest in the order.
    bool root = false;
    TSplitPoint *enclosing = nullptr; // the shared node its master works for (null: none)
    std::int32_t count = 0;
    Move moves[G::MoveCount];

    std::mutex lock;
    // Under the lock.
    std::int32_t next = 0; // the next move to hand out
    TBest best;            // the node's window and best so far (at the root its move is an order)
    // At the root (indexes into moves): moves handed back to be probed again against a better value, and
    // moves that passed their probe while another thread searched a move exactly.
    std::int32_t returned[G::MoveCount];
    std::int32_t returnedCount = 0;
    std::int32_t waiting[G::MoveCount];
    std::int32_t waitingCount = 0;
    std::int32_t exactBusy = 0; // threads searching a move for its exact value

    // Raised on a cut-off, and by a master whose own search was stopped or cut off: everyone working below
    // here ends at once.
    std::atomic<bool> cutoff{false};
    // The threads working here, one bit each, the master included until it has no move left. Each one
    // clears its bit as the last thing it does here; once it is 0 the master may use the place again.
    std::atomic<std::uint32_t> workers{0};
    // At the root: how often the best value has risen (changed under the lock, read without it).
    std::atomic<std::uint32_t> raised{0};

    // Makes this place the shared form of a node of the thread with the given bit: its discs, the depth
    // left, whether it is the root, and its best so far with the window. No moves yet: the master adds them
    // before it books anyone.
    void Open(Bits ownDiscs, Bits oppDiscs, std::int32_t depthLeft, bool isRoot, const TBest &sofar,
              TSplitPoint *outer, std::uint32_t masterBit)
    {
        own = ownDiscs;
        opp = oppDiscs;
        depth = depthLeft;
        root = isRoot;
        enclosing = outer;
        count = next = 0;
        best = sofar;
        returnedCount = waitingCount = exactBusy = 0;
        raised.store(0, std::memory_order_relaxed);
        cutoff.store(false, std::memory_order_relaxed);
        workers.store(masterBit, std::memory_order_relaxed);
    }

    // Whether a cut-off has ended the work here: at this node, or at one that encloses it.
    bool Ended() const
    {
        return cutoff.load(std::memory_order_relaxed) || (enclosing && enclosing->Ended());
    }
};

// Who is idle, and who may be booked for whom, during one search. Thread 0 is the searching thread,
// threads 1.. its helpers.
template <class G> class TSearchTeam
{
  public:
    using Split = TSplitPoint<G>;

    // A new search: the searching thread alone. Not while helpers are inside the previous one.
    void Begin()
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (Member &m : members_) {
            m.job.store(nullptr, std::memory_order_relaxed);
            m.present = m.idle = false;
            m.waiting = nullptr;
            m.nodes = 0;
        }
        members_[0].present = true;
        idle_.store(0, std::memory_order_relaxed);
    }

    // A helper takes part from now on, idle.
    void Arrive(std::int32_t index)
    {
        std::lock_guard<std::mutex> guard(lock_);
        members_[index].present = true;
        MakeIdle(members_[index], nullptr);
    }

    // A helper that is idle leaves for good, with the positions it searched; false when it was just
    // booked, so it must do that job first.
    bool Leave(std::int32_t index, std::uint64_t nodes)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Member &m = members_[index];
        if (m.job.load(std::memory_order_relaxed)) return false;
        if (m.idle) idle_.fetch_sub(1, std::memory_order_relaxed);
        m.idle = m.present = false;
        m.nodes = nodes;
        return true;
    }

    // A hint, read without the lock: whether booking may find anyone.
    bool AnyIdle() const { return idle_.load(std::memory_order_relaxed) > 0; }

    // Books up to wanted idle threads to work at sp for master: helpers that wait for work, and masters
    // waiting at a split point where master works. Returns how many.
    std::int32_t Book(Split &sp, std::int32_t master, std::int32_t wanted)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::int32_t booked = 0;
        for (std::int32_t i = 0; i < MaxSearchThreads && booked < wanted; ++i) {
            Member &m = members_[i];
            if (i == master || !m.present || !m.idle) continue;
            if (m.waiting && !(m.waiting->workers.load(std::memory_order_relaxed) & (1u << master))) continue;
            m.idle = false;
            idle_.fetch_sub(1, std::memory_order_relaxed);
            sp.workers.fetch_or(1u << i, std::memory_order_relaxed);
            m.job.store(&sp, std::memory_order_release);
            ++booked;
        }
        return booked;
    }

    // The split point thread index has been booked for, or null.
    Split *Job(std::int32_t index) const { return members_[index].job.load(std::memory_order_acquire); }

    // Thread index is idle again after a job, or starts to wait as the master of waiting.
    void Idle(std::int32_t index, Split *waiting)
    {
        std::lock_guard<std::mutex> guard(lock_);
        MakeIdle(members_[index], waiting);
    }

    // A waiting master whose helpers are done goes back to its own search; false when it was just booked,
    // so it must do that job first.
    bool StopWaiting(std::int32_t index)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Member &m = members_[index];
        if (m.job.load(std::memory_order_relaxed)) return false;
        m.idle = false;
        m.waiting = nullptr;
        idle_.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    // The positions the helpers searched, once all have left.
    std::uint64_t HelperNodes()
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::uint64_t nodes = 0;
        for (const Member &m : members_)
            nodes += m.nodes;
        return nodes;
    }

  private:
    struct alignas(64) Member {
        std::atomic<Split *> job{nullptr}; // booked for this split point; cleared by the thread itself
        // Under lock_.
        bool present = false;
        bool idle = false;
        Split *waiting = nullptr; // the split point whose workers this idle master waits for
        std::uint64_t nodes = 0;
    };

    void MakeIdle(Member &m, Split *waiting)
    {
        m.job.store(nullptr, std::memory_order_relaxed);
        m.idle = true;
        m.waiting = waiting;
        idle_.fetch_add(1, std::memory_order_relaxed);
    }

    std::mutex lock_;
    Member members_[MaxSearchThreads];
    std::atomic<std::int32_t> idle_{0};
};
