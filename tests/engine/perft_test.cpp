// Move paths from the start position against the published counts (a pass takes a ply; a finished game is
// one leaf at every greater depth).
#include "engine/perft.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

void ExpectCounts(std::int32_t size, const std::vector<std::uint64_t> &counts)
{
    for (std::size_t d = 1; d <= counts.size(); ++d)
        EXPECT_EQ(PerftFromStart(size, static_cast<std::int32_t>(d)), counts[d - 1])
            << size << "x" << size << " depth " << d;
}

TEST(PerftTest, EightByEight)
{
    ExpectCounts(8, {4, 12, 56, 244, 1396, 8200, 55092, 390216, 3005288});
}

TEST(PerftTest, TenByTen)
{
    ExpectCounts(10, {4, 12, 56, 244, 1396, 8200, 55180, 392268});
}

} // namespace
