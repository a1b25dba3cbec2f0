#include "engine/transposition.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

void *TableMemory(std::size_t bytes)
{
    constexpr std::size_t LargePage = std::size_t{2} << 20;
#ifdef __linux__
    // Mapped with room to start on a large-page boundary; the pages come when first written.
    void *mapped =
        mmap(nullptr, bytes + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto address = (reinterpret_cast<std::uintptr_t>(mapped) + LargePage - 1) & ~(LargePage - 1);
    void *table = reinterpret_cast<void *>(address);
    madvise(table, bytes, MADV_HUGEPAGE); // a hint: nothing depends on it
    return table;
#else
    return std::aligned_alloc(LargePage, (bytes + LargePage - 1) / LargePage * LargePage);
#endif
}
