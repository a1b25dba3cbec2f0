// The engine thread: the fixed first move, a search on the thread with the window's pump, the position the
// answer is for, and stopping.
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/new_game.h"
#include "engine/support/literal_search.h"
#include "engine/support/random_games.h"

#include <atomic>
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
        SetBeforeSearchHook(nullptr);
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

// The search works on the request the main thread made when it started: the window's events replace the
// whole game (size, position, side to move, level, engine) before the thread has even begun to search,
// and the answer is still the one for the position it was asked about.
TEST_F(EngineThreadTest, AnswersForThePositionItWasGivenWhateverTheGameBecomes)
{
    struct TCase {
        std::int32_t size, level;
        bool advanced;
        std::int32_t moveNumber;
    };
    const TCase cases[] = {{8, 0, false, 20}, {8, 5, true, 30},   {8, 9, false, 44},
                           {10, 1, true, 30}, {10, 4, false, 50}, {10, 6, true, 70}};
    for (const TCase &c : cases) {
        const auto seed = static_cast<std::uint64_t>(60 + c.level);
        const TTestPosition asked = RandomPositions(c.size, seed, 1, c.moveNumber, c.moveNumber)[0];
        const TTestPosition other = RandomPositions(c.size == 8 ? 10 : 8, seed, 1, 40, 40)[0];
        const auto playOther = [&] {
            LoadPosition(other);
            SetPlayingLevel(c.level < 2 ? 3 : 1, !c.advanced);
        };
        playOther();
        const std::int32_t otherAnswer = LiteralChooseMove().move;
        LoadPosition(asked);
        SetPlayingLevel(c.level, c.advanced);
        const std::int32_t expected = LiteralChooseMove().move;
        ASSERT_NE(otherAnswer, expected); // else the case could not tell which game was searched

        std::atomic<bool> replaced{false};
        SetBeforeSearchHook([&replaced] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!replaced && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        const std::int32_t answer = ComputeComputerMove([&] {
            if (replaced) return;
            playOther();
            replaced = true;
        });
        SetBeforeSearchHook(nullptr);
        EXPECT_TRUE(replaced);
        EXPECT_EQ(answer, expected) << c.size << "x" << c.size << " level " << c.level;
    }
}

// A level-9 search on 10 x 10 takes far longer than the pump's first passes: stopped there, at different
// moments (the shallower passes, the root's first move, the moves shared with the helpers), it answers no
// move, and the thread has ended by the time the call returns.
TEST_F(EngineThreadTest, StoppedSearchAnswersNoneAndTheThreadEnds)
{
    for (std::int32_t stopAt : {0, 1, 2, 4, 8}) {
        LoadPosition(RandomPositions(10, 5, 1, 30, 30)[0]); // tens of ms on eight cores, 0.2 s on one
        SetPlayingLevel(9, true);
        std::int32_t pumps = 0;
        bool stopped = false;
        const std::int32_t answer = ComputeComputerMove([&] {
            if (pumps++ == stopAt) {
                EngineThread->Terminate();
                stopped = true;
            }
        });
        EXPECT_FALSE(EngineRunning);
        ASSERT_NE(EngineThread, nullptr);
        EXPECT_TRUE(EngineThread->WaitFor(std::chrono::seconds(10)));
        if (stopAt == 0) {
            EXPECT_TRUE(stopped); // the first pass comes while the search runs
        }
        if (stopped) {
            EXPECT_EQ(answer, NoMove) << "stopped at pass " << stopAt;
            EXPECT_TRUE(EngineThread->Terminated());
        } else {
            EXPECT_NE(answer, NoMove) << "finished before pass " << stopAt;
        }
        StopEngineThread();
        EXPECT_EQ(EngineThread, nullptr);
    }
}

// Dropping the last reference stops and joins, also a thread that was never resumed.
TEST_F(EngineThreadTest, ReleasingTheThreadObjectEndsItsThread)
{
    LoadPosition(RandomPositions(10, 5, 1, 30, 30)[0]);
    SetPlayingLevel(9, false);
    {
        const auto idle = TMyThread::Create(GameSearchRequest());
        EXPECT_TRUE(EngineRunning);
    }
    EXPECT_FALSE(EngineRunning);
    {
        const auto running = TMyThread::Create(GameSearchRequest());
        running->Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(EngineRunning);
}

} // namespace
