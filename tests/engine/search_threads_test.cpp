// The search's helper threads: each job's work runs once on every helper it asked for, and on no other.
#include "engine/search_threads.h"

#include <array>
#include <atomic>
#include <gtest/gtest.h>

namespace
{
constexpr std::int32_t Helpers = 3;

// How often each helper ran the work.
struct TCalls {
    std::array<std::atomic<int>, Helpers + 1> byHelper{};
};

void Count(void *context, std::int32_t helper)
{
    ++static_cast<TCalls *>(context)->byHelper[static_cast<std::size_t>(helper)];
}
} // namespace

// The owner may drop a job's context once Finish has waited for the helpers: ending the helpers afterwards
// must not hand them that job again.
TEST(SearchHelpers, AJobRunsOnceOnTheHelpersItWantedEvenWhenTheHelpersEnd)
{
    for (const std::int32_t wanted : {1, Helpers}) {
        TCalls calls;
        {
            TSearchHelpers helpers(Helpers);
            ASSERT_EQ(helpers.Start(&Count, &calls, wanted), wanted);
            helpers.Finish(true);
        }
        for (std::int32_t h = 1; h <= Helpers; ++h)
            EXPECT_EQ(calls.byHelper[static_cast<std::size_t>(h)], h <= wanted ? 1 : 0)
                << "helper " << h << " of a job for " << wanted;
    }
}
