// The fast search against the plain reading of the algorithm (tests/engine/support/literal_search), and the
// evaluation's fixed points.
#include "engine/engine_unit.h"
#include "engine/evaluate.h"
#include "engine/new_game.h"
#include "engine/search.h"
#include "engine/support/literal_search.h"
#include "engine/support/random_games.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace
{

// The sanitizer build runs some ten times slower: fewer positions there.
std::int32_t Scaled(std::int32_t count)
{
    return std::getenv("VELTO_SANITIZED") ? std::max(1, count / 10) : count;
}

std::int32_t FastChoice()
{
    Search(NoMove, OpponentOfSideToMove(), SideToMove, 0, RootAlpha, RootBeta);
    return BestMoves[0];
}

class SearchTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        BoardSize = 8;
        SetPlayingLevel(1, false);
        SetSearchThreads(1 << 16);
        SetSearchStopFlag(nullptr);
    }
};

TEST_F(SearchTest, StartPositionValues)
{
    BoardSize = 8;
    NewGame();
    SetPlayingLevel(1, false);
    EXPECT_EQ(Evaluate8(Boards[0], White, Black), 0);
    EXPECT_EQ(Evaluate8(Boards[0], Black, White), 0);
    AdvancedEngine = true; // four moves; the centre squares weigh 0
    EXPECT_EQ(Evaluate8(Boards[0], White, Black), 4);
    BabyLevel = true;
    EXPECT_EQ(Evaluate8(Boards[0], White, Black), 32000 - 4);
}

TEST_F(SearchTest, WipeOutAndFinalScores)
{
    BoardSize = 8;
    NewGame();
    tBoard b = Boards[0];
    b[44] = b[55] = b[45] = White; // white holds all four centre squares, black none
    b[54] = White;
    SetPlayingLevel(1, true);
    EXPECT_EQ(Evaluate8(b, White, Black), 32000); // no mobility added
    EXPECT_EQ(FinalScore8(b, White, Black), 32004);
    EXPECT_EQ(FinalScore8(b, Black, White), -32004);
    b[54] = Black;
    b[45] = Black;
    EXPECT_EQ(FinalScore8(b, White, Black), 0);
    SetPlayingLevel(0, false);
    b[45] = White;
    EXPECT_EQ(FinalScore8(b, White, Black), 32000 - 2);
    EXPECT_EQ(FinalScore8(b, Black, White), 32000 + 2);
    b[54] = White;
    EXPECT_EQ(Evaluate8(b, White, Black), 0);
}

TEST_F(SearchTest, WeightTablesHoldTheirUnevenEntries)
{
    EXPECT_EQ(StaticWeights8[11 - 11], 99);
    EXPECT_EQ(StaticWeights8[22 - 11], -24);
    EXPECT_EQ(StaticWeights8[19 - 11], 0); // frame
    EXPECT_EQ(StaticWeights8[88 - 11], 99);
    // 10 x 10, column 3: row 1 holds -2 where row 8 holds -3 in the dynamic table.
    EXPECT_EQ(DynamicWeights10[CellOf(10, 3, 1) - 13], -2);
    EXPECT_EQ(DynamicWeights10[CellOf(10, 3, 8) - 13], -3);
    EXPECT_EQ(DynamicWeights10[CellOf(10, 6, 8) - 13], -3); // mirrored column
    EXPECT_EQ(StaticWeights10[CellOf(10, 4, 4) - 13], 0);
}

// Every position of random games, all four settings of the two switches: the weight tables by corner, the
// wipe-out and the mobility term.
TEST_F(SearchTest, EvaluationMatchesThePlainReading)
{
    for (std::int32_t size : {8, 10}) {
        auto *evaluate = size == 8 ? Evaluate8 : Evaluate10;
        auto *finalScore = size == 8 ? FinalScore8 : FinalScore10;
        for (std::uint64_t game = 0; game < static_cast<std::uint64_t>(Scaled(40)); ++game)
            for (const TTestPosition &p : RandomGame(size, 700 + game))
                for (std::int32_t level : {0, 1})
                    for (bool advanced : {false, true}) {
                        SetPlayingLevel(level, advanced);
                        const auto me = static_cast<std::uint8_t>(p.side);
                        const auto him = static_cast<std::uint8_t>(p.side == White ? Black : White);
                        ASSERT_EQ(evaluate(p.board, me, him), LiteralEvaluate(size, p.board, me, him))
                            << "size " << size << " game " << game << " move " << p.moveNumber;
                        ASSERT_EQ(finalScore(p.board, me, him), LiteralFinalScore(size, p.board, me, him));
                    }
    }
}

// Equal values at the root: the earliest square of the order wins (the four opening moves are alike).
TEST_F(SearchTest, TiesGoToTheFirstSquareOfTheOrder)
{
    for (auto [size, expected] : {std::pair{8, 53}, std::pair{10, 54}}) {
        BoardSize = size;
        NewGame();
        FirstMove = false;
        SetPlayingLevel(1, false);
        EXPECT_EQ(FastChoice(), expected);
        EXPECT_EQ(LiteralChooseMove().move, expected);
    }
}

TEST_F(SearchTest, NoMoveAndStoppedSearchAnswerNone)
{
    BoardSize = 8;
    NewGame();
    FirstMove = false;
    SetPlayingLevel(3, false);
    Boards[0][45] = Boards[0][54] = White; // black has no disc: nobody can move
    EXPECT_EQ(FastChoice(), NoMove);

    NewGame();
    const std::atomic<bool> stop{true};
    SetSearchStopFlag(&stop);
    SetPlayingLevel(9, true);
    EXPECT_EQ(FastChoice(), NoMove);
}

// Boards no game reaches (scattered discs, empty centre squares, one side nearly wiped out) still get the
// plain search's answer: the square order never tries a centre square, and wipe-outs and passes abound.
TEST_F(SearchTest, ArbitraryBoardsGetThePlainAnswer)
{
    std::uint64_t state = 12345;
    const auto next = [&state](std::uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    std::int32_t mismatches = 0;
    std::ostringstream first;
    for (std::int32_t size : {8, 10})
        for (std::int32_t i = 0; i < Scaled(300); ++i) {
            TTestPosition p;
            p.size = size;
            const std::uint64_t emptyShare = 2 + next(7); // of 10
            for (std::int32_t x = 0; x < size; ++x)
                for (std::int32_t y = 0; y < size; ++y) {
                    const std::uint64_t r = next(10);
                    p.board[CellOf(size, x, y)] = r < emptyShare ? CellEmpty : (r % 3 == 0 ? Black : White);
                }
            p.side = next(2) ? White : Black;
            LoadPosition(p);
            const std::int32_t level = static_cast<std::int32_t>(i % 5);
            SetPlayingLevel(level, i % 2 == 1);
            const std::int32_t fast = FastChoice();
            const std::int32_t literal = LiteralChooseMove().move;
            if (fast != literal && mismatches++ == 0)
                first << "first: size " << size << " board " << i << " level " << level << ": fast " << fast
                      << ", plain " << literal;
        }
    EXPECT_EQ(mismatches, 0) << first.str();
}

// The helpers share deep searches (split below the root as well as at it); whatever thread ends up
// searching which move, the answer is the one a single thread gives. Many more positions than the plain
// search could check at these depths.
TEST_F(SearchTest, HelperThreadsChangeNoAnswer)
{
    struct TCase {
        std::int32_t size, level, count, firstMove, lastMove;
    };
    const TCase cases[] = {{8, 8, 40, 15, 55}, {8, 9, 40, 15, 55}, {10, 6, 30, 20, 90}, {10, 7, 20, 20, 90}};
    std::int32_t mismatches = 0;
    std::ostringstream first;
    for (const TCase &c : cases) {
        const auto positions = RandomPositions(c.size, 77 + static_cast<std::uint64_t>(c.level),
                                               Scaled(c.count), c.firstMove, c.lastMove, 3);
        for (bool advanced : {false, true})
            for (const TTestPosition &p : positions) {
                LoadPosition(p);
                SetPlayingLevel(c.level, advanced);
                SetSearchThreads(1);
                const std::int32_t alone = FastChoice();
                SetSearchThreads(1 << 16);
                const std::int32_t shared = FastChoice();
                if (alone != shared && mismatches++ == 0)
                    first << "first: size " << c.size << " level " << c.level << " move " << p.moveNumber
                          << (advanced ? " (Advanced)" : "") << ": one thread " << alone << ", all "
                          << shared;
            }
    }
    EXPECT_EQ(mismatches, 0) << first.str();
}

// The engine thread's way in (a request, searched on its own) chooses the square that the game-board
// routines choose, which the agreement tests below hold to the plain search; and the request holds all that
// the search reads, so the game may change once it is made.
TEST_F(SearchTest, ARequestIsSearchedAsTheGameItWasTakenFrom)
{
    struct TCase {
        std::int32_t size, level;
        bool advanced;
        std::int32_t firstMove, lastMove, threads;
    };
    const TCase cases[] = {{8, 0, false, 0, 60, 0},  {8, 3, true, 10, 50, 0},  {8, 8, false, 20, 40, 0},
                           {8, 9, true, 25, 45, 1},  {10, 1, true, 0, 96, 0},  {10, 4, false, 20, 80, 0},
                           {10, 7, true, 40, 70, 0}, {10, 6, false, 30, 60, 1}};
    const TTestPosition other = RandomPositions(10, 3, 1, 50, 50)[0];
    std::int32_t mismatches = 0;
    std::ostringstream first;
    for (const TCase &c : cases) {
        SetSearchThreads(c.threads > 0 ? c.threads : 1 << 16);
        for (const TTestPosition &p : RandomPositions(c.size, 300 + static_cast<std::uint64_t>(c.level),
                                                      Scaled(12), c.firstMove, c.lastMove, 3)) {
            LoadPosition(p);
            SetPlayingLevel(c.level, c.advanced);
            const std::int32_t onTheBoards = FastChoice();
            const TSearchRequest request = GameSearchRequest();
            LoadPosition(other); // another game, with other settings
            SetPlayingLevel(c.level == 9 ? 1 : 9, !c.advanced);
            const std::int32_t requested = SearchPosition(request, nullptr).BestMove;
            if (requested != onTheBoards && mismatches++ == 0)
                first << "first: size " << c.size << " level " << c.level << " move " << p.moveNumber
                      << ": on the boards " << onTheBoards << ", requested " << requested;
        }
    }
    EXPECT_EQ(mismatches, 0) << first.str();
}

struct TAgreementCase {
    std::int32_t size;
    std::int32_t level; // 0 is level 1 with BabyLevel
    bool baby;          // BabyLevel also at deeper levels (a match file may hold that)
    std::int32_t count; // positions per engine
    std::int32_t firstMove, lastMove;
    std::int32_t threads; // 0: all
};

std::ostream &operator<<(std::ostream &out, const TAgreementCase &c)
{
    return out << c.size << "x" << c.size << " level " << c.level << (c.baby ? " baby" : "") << " moves "
               << c.firstMove << ".." << c.lastMove << " threads " << c.threads;
}

class SearchAgreementTest : public SearchTest, public ::testing::WithParamInterface<TAgreementCase>
{
};

// The square chosen equals that of the plain search for positions of random games, with both engines.
TEST_P(SearchAgreementTest, ChoosesTheSameSquare)
{
    const TAgreementCase c = GetParam();
    SetSearchThreads(c.threads > 0 ? c.threads : 1 << 16);
    const std::int32_t count = Scaled(c.count);
    const std::uint64_t seed =
        1000u * static_cast<std::uint64_t>(c.level + 1) + static_cast<std::uint64_t>(c.size);
    const std::int32_t span = c.lastMove - c.firstMove + 1;
    const auto positions = RandomPositions(c.size, seed, count, c.firstMove, c.lastMove,
                                           std::max(1, span / 4 + (c.baby ? 1 : 0)));
    std::int32_t mismatches = 0;
    std::ostringstream first;
    for (bool advanced : {false, true})
        for (const TTestPosition &p : positions) {
            LoadPosition(p);
            SetPlayingLevel(c.level, advanced);
            BabyLevel = BabyLevel || c.baby;
            const std::int32_t fast = FastChoice();
            const std::int32_t literal = LiteralChooseMove().move;
            if (fast != literal && mismatches++ == 0)
                first << "first at move " << p.moveNumber << (advanced ? " (Advanced)" : "") << ": fast "
                      << fast << ", plain " << literal;
        }
    EXPECT_EQ(mismatches, 0) << first.str();
}

// Thousands of positions at the shallow levels, fewer where the plain search takes long; late positions
// bring passes and finished games into the trees.
INSTANTIATE_TEST_SUITE_P(
    Levels, SearchAgreementTest,
    ::testing::Values(TAgreementCase{8, 0, false, 600, 0, 60, 0}, TAgreementCase{10, 0, false, 600, 0, 96, 0},
                      TAgreementCase{8, 1, false, 600, 0, 60, 0}, TAgreementCase{10, 1, false, 600, 0, 96, 0},
                      TAgreementCase{8, 2, false, 500, 0, 60, 0}, TAgreementCase{10, 2, false, 500, 0, 96, 0},
                      TAgreementCase{8, 3, false, 400, 0, 60, 0}, TAgreementCase{10, 3, false, 300, 0, 96, 0},
                      TAgreementCase{8, 4, false, 300, 0, 60, 0}, TAgreementCase{10, 4, false, 200, 0, 96, 0},
                      TAgreementCase{8, 5, false, 150, 0, 60, 0}, TAgreementCase{10, 5, false, 60, 10, 96, 0},
                      TAgreementCase{8, 6, false, 60, 10, 60, 0}, TAgreementCase{10, 6, false, 30, 20, 96, 0},
                      TAgreementCase{8, 6, false, 30, 10, 60, 1}, TAgreementCase{10, 6, false, 10, 20, 96, 1},
                      TAgreementCase{8, 7, false, 40, 15, 60, 0}, TAgreementCase{10, 7, false, 16, 40, 96, 0},
                      TAgreementCase{8, 8, false, 20, 20, 60, 0}, TAgreementCase{10, 8, false, 8, 60, 96, 0},
                      TAgreementCase{8, 9, false, 12, 25, 60, 0}, TAgreementCase{10, 9, false, 6, 70, 96, 0},
                      TAgreementCase{8, 3, true, 100, 0, 60, 0}, TAgreementCase{10, 4, true, 60, 0, 96, 0},
                      TAgreementCase{8, 6, true, 20, 10, 60, 0}));

} // namespace
