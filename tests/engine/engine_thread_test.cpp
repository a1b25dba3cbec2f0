// The engine thread: the fixed first move, a search on the thread with the window's pump, and stopping.
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/new_game.h"
#include "engine/support/literal_search.h"
#include "engine/support/random_games.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{

class EngineThreadTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        StopEngineThread();
        BoardSize = 8;
        SetPlayingLevel(1, false);
    }
};

TEST_F(EngineThreadTest, FirstMoveIsFixedAndStartsNoThread)
{
    for (auto [size, expected] : {std::pair{8, 53}, std::pair{10, 54}}) {
        BoardSize = size;
        NewGame();
        SetPlayingLevel(9, true);
        std::int32_t pumps = 0;
        EXPECT_EQ(ComputeComputerMove([&] { ++pumps; }), expected);
        EXPECT_EQ(pumps, 0);
        EXPECT_EQ(EngineThread, nullptr);
        EXPECT_FALSE(EngineRunning);
    }
}

TEST_F(EngineThreadTest, SearchesOnTheThreadAndAnswersLikeThePlainSearch)
{
    const TTestPosition p = RandomPositions(8, 42, 1, 24, 24)[0];
    LoadPosition(p);
    SetPlayingLevel(4, true);
    const std::int32_t expected = LiteralChooseMove().move;
    const std::int32_t answer = ComputeComputerMove([] {});
    EXPECT_EQ(answer, expected);
    EXPECT_FALSE(EngineRunning);
    ASSERT_NE(EngineThread, nullptr);
    EXPECT_TRUE(EngineThread->WaitFor(std::chrono::seconds(10)));
}

// A level-9 search on 10 x 10 takes far longer than the pump's first pass: stopped there, it answers no
// move, and the thread has ended by the time the call returns.
TEST_F(EngineThreadTest, StoppedSearchAnswersNoneAndTheThreadEnds)
{
    LoadPosition(RandomPositions(10, 8, 1, 30, 30)[0]); // a tenth of a second even on all cores
    SetPlayingLevel(9, true);
    std::int32_t pumps = 0;
    const std::int32_t answer = ComputeComputerMove([&] {
        if (pumps++ == 2) EngineThread->Terminate();
    });
    EXPECT_EQ(answer, NoMove);
    EXPECT_GE(pumps, 3);
    EXPECT_FALSE(EngineRunning);
    ASSERT_NE(EngineThread, nullptr);
    EXPECT_TRUE(EngineThread->Terminated());
    EXPECT_TRUE(EngineThread->WaitFor(std::chrono::seconds(10)));
    StopEngineThread();
    EXPECT_EQ(EngineThread, nullptr);
}

// Dropping the last reference stops and joins, also a thread that was never resumed.
TEST_F(EngineThreadTest, ReleasingTheThreadObjectEndsItsThread)
{
    LoadPosition(RandomPositions(10, 8, 1, 30, 30)[0]);
    SetPlayingLevel(9, false);
    {
        const auto idle = TMyThread::Create();
        EXPECT_TRUE(EngineRunning);
    }
    EXPECT_FALSE(EngineRunning);
    {
        const auto running = TMyThread::Create();
        running->Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(EngineRunning);
}

} // namespace
