// The transposition table of the search: bounds on the value of positions already searched, and the move
// that was best there, so that a position reached again costs little. All search threads share it.
#pragma once

#include "engine/bitboard.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for a transposition table, zeroed, kept for the rest of the program; null when there is none.
// On Linux it asks for large pages: the table's random accesses would otherwise miss the processor's
// address cache nearly every time.
void *TableMemory(std::size_t bytes);

// What the table knows about one position: lower <= value <= upper when searched to depth, and the move
// that was best there (a bit index, -1 for none), worth trying first at any depth.
struct TTranspositionHit {
    bool found = false;
    std::int32_t lower = 0, upper = 0;
    std::int32_t move = -1;
    std::int32_t depth = 0;
};

// A position is stored with both of its bitboards, so a hit is always the same position: no hash collision
// can change a value, and the answer stays exactly that of the plain search.
// The value of a node with moves depends only on the discs of the side to move and of its opponent and on
// the depth left; the colours, the ply and how the node was reached do not matter.
//
// Threads never wait for each other here: each entry carries a version that a writer marks while it
// writes and raises when done. A reader that sees the mark, or another version afterwards, takes the entry
// as empty, and a writer that finds another writer at work drops its entry. Either only costs a little
// search, never a wrong value, and no thread can be held up by one that the system has put to sleep.
// A bucket fills whole cache lines (one on 8 x 8), so a probe waits for memory once.
template <class G> class TTranspositionTable
{
  public:
    using Bits = typename G::Bits;

    // Forgets everything at once: entries of an earlier search never match again. Not during a search.
    // The first search finds the table's memory (see TableMemory).
    void NewSearch()
    {
        if (!table_) {
            std::size_t count = BucketCount;
            void *memory = TableMemory(count * sizeof(Bucket));
            if (!memory) { // no memory to spare: a small table does, only slower
                memory = fallback_;
                count = FallbackCount;
            }
            table_ = static_cast<Bucket *>(memory);
            std::uninitialized_value_construct_n(table_, count); // zeroed: generation 0 never matches
            shift_ = 64 - std::countr_zero(count);
        }
        ++generation_;
    }

    TTranspositionHit Probe(Bits own, Bits opp) const
    {
        for (const StoredEntry &stored : BucketOf(own, opp).entries) {
            Entry e;
            if (Read(stored, e) && e.generation == generation_ && e.own == own && e.opp == opp)
                return {true, e.lower, e.upper, e.move, e.depth};
        }
        return {};
    }

    // Starts loading the bucket of a position that will be probed soon: a probe mostly waits for memory.
    void Prefetch(Bits own, Bits opp) const { __builtin_prefetch(&BucketOf(own, opp)); }

    // Records the result value of a search of the window (alpha, beta) to the given depth.
    void Store(Bits own, Bits opp, std::int32_t depth, std::int32_t alpha, std::int32_t beta,
               std::int32_t value, std::int32_t move)
    {
        Bucket &bucket = BucketOf(own, opp);
        const Entry entry{
            own,   opp, value > alpha ? value : -NoBound, value < beta ? value : NoBound, generation_,
            depth, move};
        // The same position, else a stale entry, else the shallower one. (What a writer is changing
        // meanwhile only sways the choice.)
        std::int32_t slot = 0;
        Entry old[Ways];
        for (std::int32_t i = 0; i < Ways; ++i)
            Peek(bucket.entries[i], old[i]);
        for (std::int32_t i = 0; i < Ways; ++i) {
            if (old[i].generation == generation_ && old[i].own == own && old[i].opp == opp) {
                slot = i;
                break;
            }
            if (old[i].generation != generation_ ||
                (old[slot].generation == generation_ && old[i].depth < old[slot].depth))
                slot = i;
        }
        // Threads that searched the same node alike (all of them do along the first moves) write nothing:
        // a write would take the bucket's cache line away from every other thread.
        if (old[slot] == entry) return;
        Write(bucket.entries[slot], entry);
    }

    // The first 64 bits of a position's hash.
    static std::uint64_t Hash(Bits own, Bits opp)
    {
        std::uint64_t h = static_cast<std::uint64_t>(own) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(opp) * 0xC2B2AE3D27D4EB4Full;
        if constexpr (sizeof(Bits) > 8)
            h ^= static_cast<std::uint64_t>(own >> 64) * 0x165667B19E3779F9ull ^
                 static_cast<std::uint64_t>(opp >> 64) * 0x27D4EB2F165667C5ull;
        return h ^ (h >> 29);
    }

  private:
    static constexpr std::int32_t NoBound = 1000000;
    static constexpr std::int32_t BucketBits = 16;
    static constexpr std::size_t BucketCount = std::size_t{1} << BucketBits;
    static constexpr std::int32_t Ways = 2;
    static constexpr std::int32_t BitsWords = sizeof(Bits) / 8;

    struct Entry {
        Bits own = 0, opp = 0;
        std::int32_t lower = 0, upper = 0;
        std::uint32_t generation = 0;
        std::int32_t depth = 0, move = -1;
        bool operator==(const Entry &) const = default;
    };
    // An entry as words that threads may read while another writes them. tag: generation (bits 0-31),
    // depth (32-39), move (40-47), version (48-62), and bit 63 while a writer is at work.
    struct StoredEntry {
        std::atomic<std::uint64_t> tag;
        std::atomic<std::uint64_t> own[BitsWords], opp[BitsWords];
        std::atomic<std::uint64_t> bounds; // lower, upper
    };
    struct alignas(64) Bucket {
        StoredEntry entries[Ways];
    };
    static constexpr std::uint64_t Writing = std::uint64_t{1} << 63;
    static constexpr std::uint64_t VersionStep = std::uint64_t{1} << 48;
    static constexpr std::uint64_t VersionMask = (Writing - 1) & ~(VersionStep - 1);

    // The words of an entry are read with acquire and written with release (plain moves on x86): a reader
    // that sees any word of a writer's entry also sees the writer's mark in the tag, so its second look at
    // the tag fails, as it must.
    static Bits ReadBits(const std::atomic<std::uint64_t> (&words)[BitsWords])
    {
        Bits b = 0;
        for (std::int32_t i = BitsWords - 1; i >= 0; --i)
            b = (b << 32 << 32) | words[i].load(std::memory_order_acquire);
        return b;
    }
    static void WriteBits(std::atomic<std::uint64_t> (&words)[BitsWords], Bits b)
    {
        for (std::int32_t i = 0; i < BitsWords; ++i, b = b >> 32 >> 32)
            words[i].store(static_cast<std::uint64_t>(b), std::memory_order_release);
    }
    // The entry as it is, whether or not a writer is changing it.
    static void Peek(const StoredEntry &s, Entry &e)
    {
        const std::uint64_t tag = s.tag.load(std::memory_order_acquire);
        const std::uint64_t bounds = s.bounds.load(std::memory_order_acquire);
        e = {ReadBits(s.own),
             ReadBits(s.opp),
             static_cast<std::int32_t>(static_cast<std::uint32_t>(bounds)),
             static_cast<std::int32_t>(static_cast<std::uint32_t>(bounds >> 32)),
             static_cast<std::uint32_t>(tag),
             static_cast<std::int8_t>(tag >> 32),
             static_cast<std::int8_t>(tag >> 40)};
    }
    // The entry, or false when a writer was at work on it meanwhile.
    static bool Read(const StoredEntry &s, Entry &e)
    {
        const std::uint64_t before = s.tag.load(std::memory_order_acquire);
        if (before & Writing) return false;
        Peek(s, e);
        return s.tag.load(std::memory_order_relaxed) == before;
    }
    static void Write(StoredEntry &s, const Entry &e)
    {
        std::uint64_t tag = s.tag.load(std::memory_order_relaxed);
        if ((tag & Writing) || !s.tag.compare_exchange_strong(tag, tag | Writing, std::memory_order_relaxed))
            return;
        WriteBits(s.own, e.own);
        WriteBits(s.opp, e.opp);
        s.bounds.store(static_cast<std::uint32_t>(e.lower) |
                           std::uint64_t{static_cast<std::uint32_t>(e.upper)} << 32,
                       std::memory_order_release);
        s.tag.store(e.generation | std::uint64_t{static_cast<std::uint8_t>(e.depth)} << 32 |
                        std::uint64_t{static_cast<std::uint8_t>(e.move)} << 40 |
                        ((tag + VersionStep) & VersionMask),
                    std::memory_order_release);
    }

    const Bucket &BucketOf(Bits own, Bits opp) const { return table_[Hash(own, opp) >> shift_]; }
    Bucket &BucketOf(Bits own, Bits opp) { return table_[Hash(own, opp) >> shift_]; }

    static constexpr std::size_t FallbackCount = 1024;
    std::uint32_t generation_ = 0;
    Bucket *table_ = nullptr;
    std::int32_t shift_ = 64;
    Bucket fallback_[FallbackCount];
};
