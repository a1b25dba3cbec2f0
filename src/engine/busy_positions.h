// Positions that some search thread is searching right now, by hash. A thread that meets one as a later
// move of a node searches it last, when another thread has probably left its value in the table: so the
// threads spread over different subtrees instead of all searching the same one. A clash of hashes only
// changes the order of moves, never a value.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class TBusyPositions
{
  public:
    bool IsBusy(std::uint64_t hash) const { return Slot(hash).load(std::memory_order_relaxed) == hash; }
    void Enter(std::uint64_t hash) { Slot(hash).store(hash, std::memory_order_relaxed); }
    void Leave(std::uint64_t hash)
    {
        std::uint64_t expected = hash;
        Slot(hash).compare_exchange_strong(expected, 0, std::memory_order_relaxed);
    }

  private:
    static constexpr std::size_t Size = std::size_t{1} << 15;
    std::atomic<std::uint64_t> &Slot(std::uint64_t hash) const { return slots_[hash & (Size - 1)]; }
    mutable std::atomic<std::uint64_t> slots_[Size] = {};
};

extern TBusyPositions BusyPositions;
