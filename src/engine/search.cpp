#include "engine/search.h"

#include "engine/bitboard.h"
#include "engine/busy_positions.h"
#include "engine/evaluate.h"
#include "engine/move_order.h"
#include "engine/search_threads.h"
#include "engine/transposition.h"

#include <algorithm>

// Values inside the tree are negamax values for the side to move at a node (the plain search returns them
// for the side that has just moved: the same number negated). Inside the tree a node may return any value
// that keeps the alpha-beta promise: exact inside the window, a bound on the right side outside it. The
// root then takes the same decisions as the plain search and records the same square, however the tree
// below was ordered, cut, shared through the table or split between threads.

namespace
{

constexpr std::int32_t Infinity = 1000000;
// Searches at least this deep share the work with the helper threads; shallower ones end too soon for it
// (within a millisecond or so, where waking the helpers costs more than they bring).
template <class G> constexpr std::int32_t ParallelDepth = G::Size == 8 ? 8 : 6;
// Nodes at least this deep leave a move that another thread is searching for last.
constexpr std::int32_t DeferDepth = 4;
// Nodes at least this deep order their moves by the opponent's best reply, not only by the move itself.
// (Below it the shallower passes leave a better first move in the table than that order finds.)
constexpr std::int32_t ReplyOrderDepth = 8;
// The table pays for itself from this depth on; nearer the horizon a probe costs more than it saves.
constexpr std::int32_t TableDepth = 2;
// Searches at least this deep are preceded by shallower ones of the same parity (1, 3, 5, ... or 2, 4,
// ...), which leave each node's best move in the table for the deeper pass to try first. A pass one ply
// shallower orders worse: the evaluation at the horizon favours the side that moved last, so odd and even
// depths disagree.
constexpr std::int32_t DeepenDepth = 3;

thread_local const std::atomic<bool> *ThreadStopFlag = nullptr;
std::atomic<std::int32_t> HelperLimit{1 << 16};
std::atomic<std::uint64_t> LastNodes{0};

// One table per size, shared by the threads of a search; only one search runs at a time.
TTranspositionTable<Geometry8> Table8;
TTranspositionTable<Geometry10> Table10;
template <class G> TTranspositionTable<G> &TableOf()
{
    return BySize<G>(Table8, Table10);
}

template <class G> class TSearcher
{
  public:
    using Bits = typename G::Bits;

    TSearcher(const std::atomic<bool> *stop, TEvalSettings eval, bool shared)
        : stop_(stop), eval_(eval), table_(TableOf<G>()), shared_(shared)
    {
    }

    // The plain search's node at the given ply on Boards[ply], with its answer in BestMoves[ply].
    std::int32_t Root(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta);
    // A helper's share of a root search: the same tree; only the table keeps its results.
    void Help(Bits own, Bits opp, std::int32_t depth)
    {
        RootMoves(own, opp, SearchMoves(own, opp), depth, 0, RootAlpha, RootBeta, false);
    }
    std::uint64_t Nodes() const { return nodes_; }

  private:
    // The moves the search tries: those on the squares of the square order. (The centre squares are taken
    // from the start, so this only matters for positions no game reaches; the mobility term of the
    // evaluation counts them all the same.)
    static Bits SearchMoves(Bits own, Bits opp) { return LegalMoves<G>(own, opp) & ~CentreMask<G>(); }

    // Counts the node and polls the stop request once.
    bool Stopped()
    {
        ++nodes_;
        if (stop_ && stop_->load(std::memory_order_relaxed)) stopped_ = true;
        return stopped_;
    }

    std::int32_t RootSearch(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t ply);
    std::int32_t BestFirst(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                           std::int32_t depth, std::int32_t first, std::int32_t &value);
    std::int32_t RootMoves(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t ply,
                           std::int32_t alpha, std::int32_t beta, bool record);
    void Spread(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count, std::int32_t depth,
                std::int32_t alpha, std::int32_t beta);
    // True when another thread is searching the position after bit, at a node deep enough to leave it.
    bool IsBusy(Bits own, Bits opp, std::int32_t bit, std::int32_t depth) const;
    std::int32_t Node(Bits own, Bits opp, std::int32_t depth, bool passed, std::int32_t alpha,
                      std::int32_t beta);
    std::int32_t Leaf(Bits own, Bits opp, bool passed);
    std::int32_t Frontier(Bits own, Bits opp, Bits moves, std::int32_t alpha, std::int32_t beta);
    std::int32_t Interior(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t alpha,
                          std::int32_t beta);
    // The value for the side to move of playing bit with flips: a null-window probe first unless first.
    std::int32_t Child(Bits own, Bits opp, std::int32_t bit, Bits flips, std::int32_t depth, bool first,
                       std::int32_t alpha, std::int32_t beta);

    const std::atomic<bool> *stop_;
    TEvalSettings eval_;
    TTranspositionTable<G> &table_;
    bool shared_; // other threads search the same tree
    std::uint64_t nodes_ = 0;
    bool stopped_ = false;
};

// The best value found so far at an interior node, and the cut-off test.
struct TBest {
    std::int32_t alpha, beta;
    std::int32_t value = -Infinity;
    std::int32_t move = -1;
    // True when v cuts the node off.
    bool Update(std::int32_t v, std::int32_t bit)
    {
        if (v <= value) return false;
        value = v;
        move = bit;
        if (v > alpha) alpha = v;
        return alpha >= beta;
    }
};

// What the helpers search. It outlives the search that started them: a stopped search ends without
// waiting for them, and the next one waits until they are idle before it changes anything they use.
template <class G> struct THelperJob {
    typename G::Bits own = 0, opp = 0;
    std::int32_t depth = 0;
    TEvalSettings eval;
    std::uint64_t nodes[16] = {};

    static void Work(void *context, std::int32_t helper)
    {
        auto *job = static_cast<THelperJob *>(context);
        TSearcher<G> searcher(&TSearchHelpers::Instance().Abort(), job->eval, true);
        searcher.Help(job->own, job->opp, job->depth);
        job->nodes[helper % 16] = searcher.Nodes();
    }
};
THelperJob<Geometry8> HelperJob8;
THelperJob<Geometry10> HelperJob10;
template <class G> THelperJob<G> &HelperJobOf()
{
    return BySize<G>(HelperJob8, HelperJob10);
}

template <class G>
std::int32_t TSearcher<G>::Root(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                                std::int32_t alpha, std::int32_t beta)
{
    if (Stopped()) {
        BestMoves[0] = NoMove;
        return 0;
    }
    const tBoard &board = Boards[ply];
    Bits own = BitsOfColour<G>(board, static_cast<std::uint8_t>(toMove));
    Bits opp = BitsOfColour<G>(board, static_cast<std::uint8_t>(mover));
    const std::int32_t depth = std::max(Level - ply, 0);
    const bool passed = move == NoMove;
    if (!passed && ply > 0) {
        const std::int32_t bit = BitOfCell<G>(move);
        const Bits flips = Flips<G>(bit, opp, own);
        opp |= flips | BitMask<G>(bit);
        own &= ~flips;
    }
    if (depth == 0) return -Leaf(own, opp, passed);
    BestMoves[ply] = NoMove;
    const Bits moves = SearchMoves(own, opp);
    if (moves) {
        // Level 0 turns the values round, and a caller's own window may cut the root off: the plain
        // order then, on this thread alone.
        if (alpha == RootAlpha && beta == RootBeta && !eval_.baby)
            return RootSearch(own, opp, moves, depth, ply);
        return RootMoves(own, opp, moves, depth, ply, alpha, beta, true);
    }
    if (passed) // neither side can move: the game is over
        return FinalScoreBits<G>(opp, own, eval_);
    const std::int32_t v = -Node(opp, own, depth - 1, true, -beta, -alpha);
    if (stopped_) {
        BestMoves[0] = NoMove;
        return 0;
    }
    return -std::max(alpha, v);
}

// The root of a search with the root window. There the value of every move exceeds alpha and none reaches
// beta, so the plain search's answer is the first square of the order among those of the highest value,
// whatever the order the moves are searched in: a move is tested against the best so far, at or above it
// when it comes earlier in the square order, above it when later. The shallower passes find the move to
// search first, so the others mostly fail low at once.
template <class G>
std::int32_t TSearcher<G>::RootSearch(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t ply)
{
    std::int32_t squares[G::MoveCount];
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < G::MoveCount; ++i)
        if (moves & BitMask<G>(BitOfCell<G>(G::SquareOrder()[i]))) squares[count++] = G::SquareOrder()[i];
    std::int32_t first = 0, value = 0;
    if (depth >= DeepenDepth)
        for (std::int32_t d = 2 - depth % 2; d < depth && first >= 0; d += 2)
            first = BestFirst(own, opp, squares, count, d, first, value);
    std::int32_t best = -1;
    if (first >= 0 && (depth < ParallelDepth<G> || HelperLimit.load(std::memory_order_relaxed) == 0)) {
        best = BestFirst(own, opp, squares, count, depth, first, value);
    } else if (first >= 0) {
        THelperJob<G> &job = HelperJobOf<G>();
        job = {own, opp, depth, eval_, {}};
        TSearchHelpers &helpers = TSearchHelpers::Instance();
        shared_ = helpers.Start(&THelperJob<G>::Work, &job, HelperLimit.load(std::memory_order_relaxed)) > 0;
        value = -RootMoves(own, opp, moves, depth, ply, RootAlpha, RootBeta, true);
        // A stop request must end the thread at once; the helpers end on their own a moment later (and
        // their nodes are not counted).
        helpers.Finish(!stopped_);
        if (!stopped_)
            for (std::uint64_t n : job.nodes)
                nodes_ += n;
        shared_ = false;
        if (stopped_) return 0;
        return -value;
    }
    if (best < 0) {
        BestMoves[0] = NoMove;
        return 0;
    }
    BestMoves[ply] = squares[best];
    return -value;
}

// One pass over the root moves (squares, in the square order): squares[first] first, then the others in
// order. Returns the index of the answer and its value, or -1 when stopped.
template <class G>
std::int32_t TSearcher<G>::BestFirst(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                                     std::int32_t depth, std::int32_t first, std::int32_t &value)
{
    std::int32_t bestIndex = -1, bestValue = -Infinity;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t i = k == 0 ? first : k <= first ? k - 1 : k;
        const std::int32_t bit = BitOfCell<G>(squares[i]);
        const Bits flips = Flips<G>(bit, own, opp);
        const std::int32_t v = bestIndex < 0 ? Child(own, opp, bit, flips, depth, true, RootAlpha, RootBeta)
                                             : Child(own, opp, bit, flips, depth, false,
                                                     i < bestIndex ? bestValue - 1 : bestValue, RootBeta);
        if (stopped_) return -1;
        if (bestIndex < 0 || v > bestValue || (v == bestValue && i < bestIndex)) {
            bestValue = v;
            bestIndex = i;
        }
    }
    value = bestValue;
    return bestIndex;
}

// The moves in the fixed square order: only a strictly greater value replaces the best move, so the first
// square of the best value is kept, and a value at or above beta ends the node as it ends the plain search.
// With helpers, every thread searches the first move, then all spread over the others (Spread), and only
// then does the searching thread take its decisions, in the fixed order, mostly from the table.
template <class G>
std::int32_t TSearcher<G>::RootMoves(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t ply,
                                     std::int32_t alpha, std::int32_t beta, bool record)
{
    std::int32_t squares[G::MoveCount];
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < G::MoveCount; ++i)
        if (moves & BitMask<G>(BitOfCell<G>(G::SquareOrder()[i]))) squares[count++] = G::SquareOrder()[i];
    const auto stopped = [&] {
        if (record) BestMoves[0] = NoMove;
        return 0;
    };
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t bit = BitOfCell<G>(squares[i]);
        const std::int32_t v = Child(own, opp, bit, Flips<G>(bit, own, opp), depth, i == 0, alpha, beta);
        if (stopped_) return stopped();
        if (v > alpha) {
            alpha = v;
            if (record) BestMoves[ply] = squares[i];
            if (v >= beta) return -v;
        }
        if (i == 0 && shared_) {
            Spread(own, opp, squares + 1, count - 1, depth, alpha, beta);
            if (stopped_ || !record) return stopped();
        }
    }
    return -alpha;
}

// The moves after the first, each thread on its own: moves another thread is searching come last, so
// that the threads share out the moves, and every value lands in the table.
template <class G>
void TSearcher<G>::Spread(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                          std::int32_t depth, std::int32_t alpha, std::int32_t beta)
{
    std::int32_t deferred[G::MoveCount];
    std::int32_t deferredCount = 0;
    const auto search = [&](std::int32_t square) {
        const std::int32_t bit = BitOfCell<G>(square);
        const std::int32_t v = Child(own, opp, bit, Flips<G>(bit, own, opp), depth, false, alpha, beta);
        alpha = std::max(alpha, v);
        return stopped_ || v >= beta;
    };
    for (std::int32_t i = 0; i < count; ++i) {
        if (IsBusy(own, opp, BitOfCell<G>(squares[i]), depth)) {
            deferred[deferredCount++] = squares[i];
            continue;
        }
        if (search(squares[i])) return;
    }
    for (std::int32_t k = 0; k < deferredCount; ++k)
        if (search(deferred[k])) return;
}

template <class G> bool TSearcher<G>::IsBusy(Bits own, Bits opp, std::int32_t bit, std::int32_t depth) const
{
    if (!shared_ || depth < DeferDepth) return false;
    const Bits flips = Flips<G>(bit, own, opp);
    return BusyPositions.IsBusy(TTranspositionTable<G>::Hash(opp & ~flips, own | flips | BitMask<G>(bit)));
}

template <class G>
std::int32_t TSearcher<G>::Child(Bits own, Bits opp, std::int32_t bit, Bits flips, std::int32_t depth,
                                 bool first, std::int32_t alpha, std::int32_t beta)
{
    const Bits childOwn = opp & ~flips;
    const Bits childOpp = own | flips | BitMask<G>(bit);
    const bool mark = shared_ && depth >= DeferDepth;
    const std::uint64_t hash = mark ? TTranspositionTable<G>::Hash(childOwn, childOpp) : 0;
    if (mark) BusyPositions.Enter(hash);
    std::int32_t v;
    if (first) {
        v = -Node(childOwn, childOpp, depth - 1, false, -beta, -alpha);
    } else {
        v = -Node(childOwn, childOpp, depth - 1, false, -alpha - 1, -alpha);
        if (v > alpha && v < beta && !stopped_)
            v = -Node(childOwn, childOpp, depth - 1, false, -beta, -alpha);
    }
    if (mark) BusyPositions.Leave(hash);
    return v;
}

template <class G>
std::int32_t TSearcher<G>::Node(Bits own, Bits opp, std::int32_t depth, bool passed, std::int32_t alpha,
                                std::int32_t beta)
{
    if (Stopped()) return 0;
    if (depth == 0) return Leaf(own, opp, passed);
    if (depth >= TableDepth) table_.Prefetch(own, opp); // while the moves are found
    const Bits moves = SearchMoves(own, opp);
    if (!moves) {
        if (passed) // both sides blocked: the side that passed last (opp) scores the finished game
            return -FinalScoreBits<G>(opp, own, eval_);
        return -Node(opp, own, depth - 1, true, -beta, -alpha);
    }
    if (depth == 1) return Frontier(own, opp, moves, alpha, beta);
    return Interior(own, opp, moves, depth, alpha, beta);
}

// At the horizon the side that has just moved (opp) is evaluated. After a pass the horizon first asks
// whether the game goes on at all: when the side to move is blocked too, the game is over and scored.
template <class G> std::int32_t TSearcher<G>::Leaf(Bits own, Bits opp, bool passed)
{
    if (passed && !SearchMoves(own, opp)) return -FinalScoreBits<G>(opp, own, eval_);
    return -EvaluateBits<G>(opp, own, eval_);
}

// One ply above the horizon every child is a leaf: its value is the evaluation for the side to move here.
// The weights change by the move and twice its flips, unless the move takes a corner and so changes the
// weight table; only those children are evaluated from scratch.
//
// Most children of a node that fails low are far below alpha, and a bound shows it before their flips are
// found: a move can flip no more than the opponent's discs on its eight lines (never a corner), so it
// gains at most twice their positive weights, and the mover can have no more moves afterwards than there
// are empty cells next to the opponent's discs now. A child bounded at or below alpha is left out; the
// node's value is then still exact whenever it lies above alpha, and a bound on the right side otherwise.
// (At level 0 the evaluation is turned round and the bound would be the wrong way: no pruning there.)
template <class G>
std::int32_t TSearcher<G>::Frontier(Bits own, Bits opp, Bits moves, std::int32_t alpha, std::int32_t beta)
{
    const TWeightDelta<G> delta(own, opp);
    const bool bounded = !eval_.baby;
    const std::int32_t mobilityBound =
        bounded && eval_.advanced ? PopCount(Adjacent<G>(opp) & ~(own | opp)) : 0;
    std::int32_t best = -Infinity;
    ForEachMoveByWeight<G>(moves, delta.Table(), eval_.baby, [&](std::int32_t bit) {
        if (bounded && !(BitMask<G>(bit) & CornerMask<G>())) {
            const Bits flippable = opp & RaysOf<G>().lines[bit] & ~CornerMask<G>();
            if (opp & ~flippable) { // else every disc might go, and a wipe-out scores far above any bound
                const std::int32_t bound =
                    delta.Placed(bit) + 2 * PositiveWeightSum<G>(delta.Table(), flippable) + mobilityBound;
                if (bound <= alpha) {
                    best = std::max(best, bound);
                    return false;
                }
            }
        }
        const Bits flips = Flips<G>(bit, own, opp);
        const Bits me = own | flips | BitMask<G>(bit);
        const Bits him = opp & ~flips;
        ++nodes_;
        std::int32_t v;
        if (!him) {
            v = EvaluateBits<G>(me, him, eval_);
        } else if (!bounded || !eval_.advanced) {
            v = FinishEvaluation<G>(delta.After(own, opp, bit, flips), me, him, eval_);
        } else {
            // The weights alone often settle it; the moves are counted only when they matter.
            const std::int32_t weights = delta.After(own, opp, bit, flips);
            if (weights + mobilityBound <= alpha) {
                best = std::max(best, weights + mobilityBound);
                return false;
            }
            v = weights >= beta ? weights : weights + PopCount(LegalMoves<G>(me, him));
        }
        best = std::max(best, v);
        return best >= beta;
    });
    return best;
}

template <class G>
std::int32_t TSearcher<G>::Interior(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t alpha,
                                    std::int32_t beta)
{
    const TTranspositionHit hit = depth >= TableDepth ? table_.Probe(own, opp) : TTranspositionHit{};
    if (hit.found && hit.depth == depth) {
        if (hit.lower >= beta) return hit.lower;
        if (hit.upper <= alpha || hit.lower == hit.upper) return hit.upper;
    }
    TBest best{alpha, beta};
    const auto finish = [&] {
        if (stopped_) return 0;
        if (depth >= TableDepth) table_.Store(own, opp, depth, alpha, beta, best.value, best.move);
        return best.value;
    };
    // The table's move first, before the others are even generated: it often cuts the node off alone.
    bool first = true;
    if (hit.move >= 0) {
        if (best.Update(
                Child(own, opp, hit.move, Flips<G>(hit.move, own, opp), depth, true, best.alpha, beta),
                hit.move) ||
            stopped_)
            return finish();
        moves &= ~BitMask<G>(hit.move);
        first = false;
    }
    if (depth == 2) {
        // Near the horizon an evaluation per move would cost as much as it saves: the square order, with
        // each move's flips found only when it is tried.
        ForEachMoveByWeight<G>(moves, CornerTable<G>(own | opp), eval_.baby, [&](std::int32_t bit) {
            const bool cut = best.Update(
                Child(own, opp, bit, Flips<G>(bit, own, opp), depth, first, best.alpha, beta), bit);
            first = false;
            return cut || stopped_;
        });
        return finish();
    }
    // Deeper, the best first by the weights right after the move (the mobility term would cost more than
    // it helps the order).
    const TWeightDelta<G> delta(own, opp);
    TMoveList<G> list;
    for (Bits left = moves; left; left &= left - 1) {
        auto &entry = list.moves[list.count++];
        entry.bit = LowestBit(left);
        entry.flips = Flips<G>(entry.bit, own, opp);
        if (depth - 1 >= TableDepth)
            table_.Prefetch(opp & ~entry.flips, own | entry.flips | BitMask<G>(entry.bit));
        const std::int32_t s =
            (opp & ~entry.flips) ? delta.After(own, opp, entry.bit, entry.flips) : WipeOutScore;
        entry.score = eval_.baby ? -s : s; // level 0 looks for low evaluations
        // Far from the horizon the opponent's best reply is worth its price.
        if (depth >= ReplyOrderDepth) {
            const Bits childOwn = opp & ~entry.flips, childOpp = own | entry.flips | BitMask<G>(entry.bit);
            const Bits replies = SearchMoves(childOwn, childOpp);
            if (replies) entry.score = -Frontier(childOwn, childOpp, replies, -Infinity, Infinity);
        }
    }
    // Moves another thread is searching wait until the others are done.
    std::int32_t deferred[G::MoveCount];
    std::int32_t deferredCount = 0;
    for (std::int32_t i = 0; i < list.count; ++i) {
        const auto &m = list.Pick(i);
        if (!first && shared_ && depth >= DeferDepth &&
            BusyPositions.IsBusy(
                TTranspositionTable<G>::Hash(opp & ~m.flips, own | m.flips | BitMask<G>(m.bit)))) {
            deferred[deferredCount++] = i;
            continue;
        }
        if (best.Update(Child(own, opp, m.bit, m.flips, depth, first, best.alpha, beta), m.bit) || stopped_)
            return finish();
        first = false;
    }
    for (std::int32_t k = 0; k < deferredCount; ++k) {
        const auto &m = list.moves[deferred[k]];
        if (best.Update(Child(own, opp, m.bit, m.flips, depth, false, best.alpha, beta), m.bit) || stopped_)
            return finish();
    }
    return finish();
}

template <class G>
std::int32_t SearchAt(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta)
{
    TSearchHelpers::Instance().WaitIdle(); // helpers of a stopped search may still be unwinding
    TableOf<G>().NewSearch();
    TSearcher<G> searcher(ThreadStopFlag, {BabyLevel, AdvancedEngine}, false);
    const std::int32_t value = searcher.Root(move, mover, toMove, ply, alpha, beta);
    LastNodes.store(searcher.Nodes(), std::memory_order_relaxed);
    return value;
}

} // namespace

std::int32_t Search8(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                     std::int32_t alpha, std::int32_t beta)
{
    return SearchAt<Geometry8>(move, mover, toMove, ply, alpha, beta);
}

std::int32_t Search10(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta)
{
    return SearchAt<Geometry10>(move, mover, toMove, ply, alpha, beta);
}

void SetSearchStopFlag(const std::atomic<bool> *flag)
{
    ThreadStopFlag = flag;
}

void StopSearchHelpers()
{
    TSearchHelpers::RequestAbort();
}

void SetSearchThreads(std::int32_t threads)
{
    HelperLimit.store(std::max(threads, 1) - 1, std::memory_order_relaxed);
}

std::uint64_t LastSearchNodes()
{
    return LastNodes.load(std::memory_order_relaxed);
}
