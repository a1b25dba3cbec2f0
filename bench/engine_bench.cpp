// Engine benchmark.
//
//   engine_bench [--quick] [--fast [--idle MS]] [--levels A-B] [--size 8|10] [--count N]
//       A fixed set of middle-game positions of each size, searched at each level (1..9 unless --levels)
//       with both engines by the fast search and by the plain reading of the algorithm side by side:
//       median and worst time per move (and the worst move's nodes), nodes per second, the median speed-up,
//       and whether every answer was the same. Then the stop latency of a level-9 search. --quick: 10
//       positions per size; --fast: the fast search only (no speed-up, no check); --idle MS: with --fast,
//       each position is searched once after MS milliseconds of rest, as a game's search follows the
//       player's thinking (the side-by-side run rests the helpers during each plain search anyway).
//   engine_bench positions FILE
//       One position per line: SIZE SIDE LEVEL BABY ADV BOARDTEXT (BOARDTEXT: column by column, "w" colour 2,
//       "b" colour 3, "+" empty). Prints the chosen cell (1000 for none), the node count and the time.
//   engine_bench perft SIZE DEPTH
//       Move paths from the start position for every depth up to DEPTH.
//   engine_bench stop
//       The stop latency only.
//   --threads N (any mode): the threads a deep search may use (default: all).
//   engine_bench dump SIZE LEVEL ADV [COUNT]
//       Writes the benchmark's positions of one size in the format of the positions mode.
//   VELTO_PORTABLE_MOVES=1 in the environment (any mode): moves and flips by the portable code even where
//       the processor has the vector instructions, to time the two paths against each other.
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/perft.h"
#include "engine/search.h"
#include "engine/support/literal_search.h"
#include "engine/support/random_games.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct TRun {
    std::int32_t move = NoMove;
    std::uint64_t nodes = 0;
    double ms = 0;
};

// Repeats short searches until 20 ms have passed, so that fast levels are timed precisely.
template <class SearchOnce> TRun Timed(SearchOnce searchOnce)
{
    TRun run;
    std::int32_t repeats = 0;
    const Clock::time_point start = Clock::now();
    do {
        run = searchOnce();
        ++repeats;
    } while (MillisecondsSince(start) < 20.0);
    run.ms = MillisecondsSince(start) / repeats;
    return run;
}

// The game's position and settings, as the engine thread searches them.
TRun FastSearch()
{
    const TSearchResult result = SearchPosition(GameSearchRequest(), nullptr);
    return {result.BestMove, result.Nodes, 0};
}

TRun LiteralSearch()
{
    const TLiteralResult r = LiteralChooseMove();
    return {r.move, r.nodes, 0};
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<TTestPosition> BenchPositions(std::int32_t size, std::int32_t count)
{
    // Middle game: moves 20..40 of 60 on 8 x 8, 30..60 of 96 on 10 x 10.
    return size == 8 ? RandomPositions(8, 1000, count, 20, 40, 7)
                     : RandomPositions(10, 2000, count, 30, 60, 11);
}

bool RunPlain = true; // --fast: time the fast search only
std::int32_t IdleMs = 0; // --idle: rest before each fast search, then search once

TRun AfterRest()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(IdleMs));
    const Clock::time_point start = Clock::now();
    TRun run = FastSearch();
    run.ms = MillisecondsSince(start);
    return run;
}

// Per level, over every size, engine and position: the speed-ups and the fast times.
std::vector<double> AllSpeedUps[10], AllFastMs[10];

void BenchLevel(const std::vector<TTestPosition> &positions, std::int32_t level, bool advanced)
{
    std::vector<double> fastMs, literalMs, speedUps;
    std::uint64_t nodes = 0, literalNodes = 0;
    double totalMs = 0, literalTotalMs = 0;
    std::int32_t same = 0;
    TRun worst;
    std::int32_t worstMove = 0;
    for (const TTestPosition &p : positions) {
        LoadPosition(p);
        SetPlayingLevel(level, advanced);
        const TRun fast = IdleMs > 0 && !RunPlain ? AfterRest() : Timed(FastSearch);
        const TRun literal = RunPlain ? Timed(LiteralSearch) : fast;
        if (fast.ms > worst.ms) {
            worst = fast;
            worstMove = p.moveNumber;
        }
        fastMs.push_back(fast.ms);
        literalMs.push_back(literal.ms);
        speedUps.push_back(literal.ms / fast.ms);
        AllSpeedUps[level].push_back(literal.ms / fast.ms);
        AllFastMs[level].push_back(fast.ms);
        nodes += fast.nodes;
        totalMs += fast.ms;
        literalNodes += literal.nodes;
        literalTotalMs += literal.ms;
        same += fast.move == literal.move;
        if (fast.move != literal.move)
            std::printf("  DIFFERENT ANSWER at move %d: fast %d, plain %d\n", p.moveNumber, fast.move,
                        literal.move);
    }
    std::printf("%4d %-8s %5d %10.3f %10.3f %9.2f %12.1f %9.1fx %5d/%zu %8.2f %9.2f\n",
                positions.front().size, advanced ? "Advanced" : "Normal", level, Median(fastMs),
                *std::max_element(fastMs.begin(), fastMs.end()), nodes / totalMs / 1000.0, Median(literalMs),
                Median(speedUps), same, positions.size(), literalNodes / literalTotalMs / 1000.0,
                static_cast<double>(literalNodes) / static_cast<double>(nodes));
    // Its positions per millisecond tell a heavy search from one the machine held up.
    std::printf("     worst: move %d of its game, %.2f million positions, %.1f Mnodes/s\n", worstMove,
                static_cast<double>(worst.nodes) / 1e6, static_cast<double>(worst.nodes) / worst.ms / 1000.0);
    std::fflush(stdout);
}

// Request to end of the thread, for a level-9 search stopped while it runs.
void BenchStopLatency()
{
    std::vector<double> latencies;
    for (const TTestPosition &p : BenchPositions(10, 10)) {
        LoadPosition(p);
        SetPlayingLevel(9, true);
        StopEngineThread();
        const auto thread = TMyThread::Create(GameSearchRequest());
        EngineThread = thread;
        thread->Resume();
        thread->WaitFor(std::chrono::milliseconds(5));
        if (!EngineRunning.load()) continue; // finished before the request: nothing to measure
        const Clock::time_point start = Clock::now();
        thread->Terminate();
        thread->WaitFor();
        latencies.push_back(MillisecondsSince(start));
    }
    StopEngineThread();
    if (latencies.empty()) {
        std::printf("stop latency: every search ended within 5 ms, nothing to stop\n");
        return;
    }
    std::printf(
        "stop latency (request to thread ended, %zu level-9 searches): median %.3f ms, worst %.3f ms\n",
        latencies.size(), Median(latencies), *std::max_element(latencies.begin(), latencies.end()));
}

// Other work on the machine slows the helper threads first: the load average tells whether a run was quiet.
void PrintLoad(const char *when)
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average at %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// The first search of each size maps its table and starts the helper threads: not part of any timing.
void WarmUp()
{
    for (std::int32_t size : {8, 10}) {
        LoadPosition(BenchPositions(size, 1).front());
        SetPlayingLevel(9, false);
        FastSearch();
    }
}

int DefaultMode(int argc, char **argv)
{
    std::int32_t firstLevel = 1, lastLevel = 9, count = 32;
    std::vector<std::int32_t> sizes{8, 10};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            count = 10;
        } else if (arg == "--fast") {
            RunPlain = false;
        } else if (arg == "--idle" && i + 1 < argc) {
            IdleMs = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--levels" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d-%d", &firstLevel, &lastLevel) == 1) lastLevel = firstLevel;
        } else if (arg == "--size" && i + 1 < argc) {
            sizes = {std::atoi(argv[++i]) == 8 ? 8 : 10};
        } else if (arg == "--count" && i + 1 < argc) {
            count = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            return 2;
        }
    }
    firstLevel = std::clamp(firstLevel, 0, 9); // 0 is level 1 with BabyLevel
    lastLevel = std::clamp(lastLevel, firstLevel, 9);
    PrintLoad("start");
    WarmUp();
    std::printf("size engine   level  median ms   worst ms  Mnodes/s  plain med ms   speed-up   same  "
                "plain Mn/s  node ratio\n");
    for (std::int32_t size : sizes) {
        const std::vector<TTestPosition> positions = BenchPositions(size, count);
        for (bool advanced : {false, true})
            for (std::int32_t level = firstLevel; level <= lastLevel; ++level)
                BenchLevel(positions, level, advanced);
    }
    std::printf("\nlevel  median speed-up  worst ms   (all sizes, engines and positions)\n");
    for (std::int32_t level = firstLevel; level <= lastLevel; ++level)
        if (!AllFastMs[level].empty())
            std::printf("%5d %15.1fx %9.3f\n", level, Median(AllSpeedUps[level]),
                        *std::max_element(AllFastMs[level].begin(), AllFastMs[level].end()));
    BenchStopLatency();
    PrintLoad("end");
    return 0;
}

// Reads "SIZE SIDE LEVEL BABY ADV BOARDTEXT"; false with a reason on a malformed line.
bool ParsePosition(const std::string &line, TTestPosition &p, std::int32_t &level, bool &baby, bool &advanced,
                   std::string &error)
{
    std::istringstream in(line);
    std::int32_t babyFlag = 0, advFlag = 0;
    std::string text;
    if (!(in >> p.size >> p.side >> level >> babyFlag >> advFlag >> text)) {
        error = "expected SIZE SIDE LEVEL BABY ADV BOARDTEXT";
        return false;
    }
    if ((p.size != 8 && p.size != 10) || (p.side != White && p.side != Black) || level < 1 || level > 9) {
        error = "SIZE must be 8 or 10, SIDE 2 or 3, LEVEL 1..9";
        return false;
    }
    if (text.size() != static_cast<std::size_t>(p.size * p.size)) {
        error = "BOARDTEXT must have SIZE x SIZE characters";
        return false;
    }
    p.board.fill(CellFrame);
    for (std::int32_t x = 0; x < p.size; ++x)
        for (std::int32_t y = 0; y < p.size; ++y) {
            const char c = text[x * p.size + y];
            if (c != 'w' && c != 'b' && c != '+') {
                error = "BOARDTEXT may hold only w, b and +";
                return false;
            }
            p.board[CellOf(p.size, x, y)] = c == 'w' ? White : c == 'b' ? Black : CellEmpty;
        }
    baby = babyFlag != 0;
    advanced = advFlag != 0;
    return true;
}

int PositionsMode(const char *file)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", file);
        return 1;
    }
    std::string line;
    for (std::int32_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        TTestPosition p;
        std::int32_t level = 1;
        bool baby = false, advanced = false;
        std::string error;
        if (!ParsePosition(line, p, level, baby, advanced, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", file, number, error.c_str());
            continue;
        }
        LoadPosition(p);
        Level = level;
        BabyLevel = baby;
        AdvancedEngine = advanced;
        const Clock::time_point start = Clock::now();
        const TRun run = FastSearch();
        std::printf("%d %llu %.3f\n", run.move, static_cast<unsigned long long>(run.nodes),
                    MillisecondsSince(start));
    }
    return 0;
}

int PerftMode(std::int32_t size, std::int32_t depth)
{
    if ((size != 8 && size != 10) || depth < 1) {
        std::fprintf(stderr, "perft SIZE DEPTH: SIZE 8 or 10, DEPTH at least 1\n");
        return 2;
    }
    for (std::int32_t d = 1; d <= depth; ++d) {
        const Clock::time_point start = Clock::now();
        const std::uint64_t count = PerftFromStart(size, d);
        std::printf("%d %llu %.1f ms\n", d, static_cast<unsigned long long>(count), MillisecondsSince(start));
        std::fflush(stdout);
    }
    return 0;
}

int DumpMode(std::int32_t size, std::int32_t level, std::int32_t advanced, std::int32_t count)
{
    for (const TTestPosition &p : BenchPositions(size == 8 ? 8 : 10, count)) {
        std::string text;
        for (std::int32_t x = 0; x < p.size; ++x)
            for (std::int32_t y = 0; y < p.size; ++y) {
                const std::uint8_t c = p.board[CellOf(p.size, x, y)];
                text += c == White ? 'w' : c == Black ? 'b' : '+';
            }
        std::printf("%d %d %d 0 %d %s\n", p.size, p.side, level, advanced ? 1 : 0, text.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{

    // --threads N, in any mode: how many threads a deep search may use.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--threads") {
            SetSearchThreads(std::max(1, std::atoi(argv[i + 1])));
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }

    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "positions" && argc == 3) return PositionsMode(argv[2]);
    if (mode == "perft" && argc == 4) return PerftMode(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "dump" && (argc == 5 || argc == 6))
        return DumpMode(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        argc == 6 ? std::atoi(argv[5]) : 32);
    if (mode == "stop") {
        BenchStopLatency();
        return 0;
    }
    return DefaultMode(argc, argv);
}
