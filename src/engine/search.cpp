#include "engine/search.h"

#include "engine/bitboard.h"
#include "engine/evaluate.h"
#include "engine/move_order.h"
#include "engine/search_threads.h"
#include "engine/split_point.h"
#include "engine/transposition.h"

#include <algorithm>
#include <utility>

// Values inside the tree are negamax values for the side to move at a node (the plain search returns them
// for the side that has just moved: the same number negated). Inside the tree a node may return any value
// that keeps the alpha-beta promise: exact inside the window, a bound on the right side outside it. The
// root then takes the same decisions as the plain search and records the same square, however the tree
// below was ordered, cut, shared through the table or split between threads.

namespace
{

constexpr std::int32_t Infinity = SearchInfinity;
// Searches at least this deep share the work with the helper threads; shallower ones end too soon for it
// (within a millisecond or so, where waking the helpers costs more than they bring).
template <class G> constexpr std::int32_t ParallelDepth = G::Size == 8 ? 8 : 6;
// Nodes at least this deep share their moves after the first with idle threads; below, a subtree is done
// before a helper could join it.
constexpr std::int32_t SplitDepth = 5;
// The most helpers a split point of SplitDepth takes: its subtrees are small, and the threads left free
// join the larger split points that come next.
constexpr std::int32_t ShallowSplitHelpers = 3;
// The most split points one thread masters at once: each lies deeper than the one before.
constexpr std::int32_t MaxSplits = 10;
// Nodes at least this deep order their moves by the opponent's best reply, not only by the move itself.
// (Below it the shallower passes leave a better first move in the table than that order finds.)
constexpr std::int32_t ReplyOrderDepth = 8;
// Nodes at least this deep (below ReplyOrderDepth) count each move's replies against it, at this weight.
constexpr std::int32_t ReplyCountDepth = 4;
constexpr std::int32_t ReplyCountWeight = 10;
// Nodes up to this depth try their moves by the weight class of the square alone (after the table's move).
// On 8 x 8, where flips are cheap, that pays one ply further from the horizon than on 10 x 10.
template <class G> constexpr std::int32_t ClassOrderDepth = G::Size == 8 ? 3 : 2;
// The table pays for itself from this depth on; nearer the horizon a probe costs more than it saves. When
// threads share the table, every write takes a cache line from the others, and it pays one ply further up.
constexpr std::int32_t TableDepth = 2;
constexpr std::int32_t SharedTableDepth = 3;
// Root moves searched for their exact value at once (each found better than the best when probed). One
// alone is the order of the plain search; a second shortens the chains of better and better moves that an
// unsettled position brings, for a little more work.
constexpr std::int32_t ExactSearches = 2;
// A root whose first move, searched to the full depth, falls at least this far below the value the shallower
// pass gave it (half a corner's weight) was ordered by a pass that did not see far enough.
constexpr std::int32_t RecheckDrop = 49;
// The value of a first root move that no shallower pass has searched.
constexpr std::int32_t NoPromise = -Infinity;
// Nodes at least this deep look their children up in the table before searching any of them.
constexpr std::int32_t EtcDepth = 4;
// Searches at least this deep are preceded by shallower ones of the same parity (1, 3, 5, ... or 2, 4,
// ...), which leave each node's best move in the table for the deeper pass to try first. A pass one ply
// shallower orders worse: the evaluation at the horizon favours the side that moved last, so odd and even
// depths disagree.
constexpr std::int32_t DeepenDepth = 3;

// The stop flag of Search8 and Search10 on each thread; SearchPosition takes its own.
thread_local const std::atomic<bool> *ThreadStopFlag = nullptr;
// The setting of SetSearchThreads, as helpers: copied into each request, so the search reads its own copy.
std::atomic<std::int32_t> HelperLimit{(1 << 16) - 1};

// One table and one team per size, shared by the threads of a search; only one search runs at a time.
// Both outlive a stopped search, whose helpers may still be unwinding when it returns: the next search
// waits until they are idle before it changes either.
TTranspositionTable<Geometry8> Table8;
TTranspositionTable<Geometry10> Table10;
template <class G> TTranspositionTable<G> &TableOf()
{
    return BySize<G>(Table8, Table10);
}
TSearchTeam<Geometry8> Team8;
TSearchTeam<Geometry10> Team10;
template <class G> TSearchTeam<G> &TeamOf()
{
    return BySize<G>(Team8, Team10);
}
// The settings of the search the helpers serve: written by the searching thread before it starts them (the
// start publishes it), read by the helpers as they arrive.
TEvalSettings TeamEval;

using TBestMoves = std::array<std::int32_t, 10>;

// The root of one search on the searching thread: the plain search's node (move just played by mover,
// toMove to move, on board at ply, window alpha..beta), the depth it looks to, how many helpers may join,
// and where the best square of each ply goes.
struct TRoot {
    const tBoard &board;
    std::int32_t move, mover, toMove, ply, alpha, beta;
    std::int32_t level;
    std::int32_t helperLimit;
    TBestMoves &bestMoves;
};

template <class G> class TSearcher
{
  public:
    using Bits = typename G::Bits;
    using Split = TSplitPoint<G>;

    // team: the threads sharing the search (null: this one alone); index: this thread's place in it;
    // splits: room for the split points this thread masters (MaxSplits of them).
    TSearcher(const std::atomic<bool> *stop, TEvalSettings eval, TSearchTeam<G> *team, std::int32_t index,
              Split *splits)
        : stop_(stop), eval_(eval), table_(TableOf<G>()), team_(team), index_(index), splits_(splits),
          tableDepth_(team ? SharedTableDepth : TableDepth)
    {
    }

    // The plain search's node of root, with its answer in root.bestMoves[root.ply].
    std::int32_t Root(const TRoot &root);
    // A helper's part: joins split points it is booked for until the search ends.
    void Serve();
    std::uint64_t Nodes() const { return nodes_; }

  private:
    // The moves the search tries: those on the squares of the square order. (The centre squares are taken
    // from the start, so this only matters for positions no game reaches; the mobility term of the
    // evaluation counts them all the same.)
    static Bits SearchMoves(Bits own, Bits opp) { return LegalMoves<G>(own, opp) & ~CentreMask<G>(); }

    // Counts the node and polls the stop request and the cut-offs above once. Once it has said yes, the
    // search unwinds without storing anything: the values on its way up are worthless.
    bool Aborted()
    {
        ++nodes_;
        if (stop_ && stop_->load(std::memory_order_relaxed))
            stopped_ = aborted_ = true;
        else if (active_ && !aborted_)
            aborted_ = active_->Ended() || RestartDue();
        return aborted_;
    }
    // True (and the search of the root move is to unwind) when the root's best value has risen since this
    // thread took its root move: the move is then searched again against the new value, which refutes it
    // more cheaply than the old one.
    bool RestartDue()
    {
        if (!rootSplit_ || rootSplit_->raised.load(std::memory_order_relaxed) == rootRaised_) return false;
        restart_ = true;
        return true;
    }

    std::int32_t RootSearch(Bits own, Bits opp, Bits moves, std::int32_t depth, const TRoot &root);
    std::int32_t Deepen(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                        std::int32_t depth, std::int32_t first, std::int32_t &value);
    std::int32_t BestFirst(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                           std::int32_t depth, std::int32_t first, std::int32_t promised,
                           std::int32_t &value);
    std::int32_t RootMoves(Bits own, Bits opp, Bits moves, std::int32_t depth, const TRoot &root);
    std::int32_t Node(Bits own, Bits opp, std::int32_t depth, bool passed, std::int32_t alpha,
                      std::int32_t beta);
    std::int32_t Leaf(Bits own, Bits opp, bool passed);
    std::int32_t Frontier(Bits own, Bits opp, Bits moves, std::int32_t alpha, std::int32_t beta);
    std::int32_t Interior(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t alpha,
                          std::int32_t beta);
    // The value for the side to move of playing bit with flips: a null-window probe first unless first.
    // Inlined into every caller: it runs once for each child, and its call cost more than its few lines.
    [[gnu::always_inline]] inline std::int32_t Child(Bits own, Bits opp, std::int32_t bit, Bits flips,
                                                     std::int32_t depth, bool first, std::int32_t alpha,
                                                     std::int32_t beta);

    // Whether a node of this depth with moves left still to search may share them out now.
    bool MayShare(std::int32_t depth, std::int32_t movesLeft) const
    {
        return team_ && !aborted_ && depth >= SplitDepth && movesLeft >= 2 && splitCount_ < MaxSplits &&
               team_->AnyIdle();
    }
    // The next free place for a shared node, opened for a node of this thread with its best so far; the
    // caller adds the moves left, then calls Share.
    Split &OpenShared(Bits own, Bits opp, std::int32_t depth, bool root, const TBest &best)
    {
        Split &sp = splits_[splitCount_];
        sp.Open(own, opp, depth, root, best, active_, 1u << index_);
        return sp;
    }
    // Books idle threads for the newest shared node and searches its moves with them; false, doing
    // nothing, when nobody is free. Afterwards best holds the node's result.
    bool Share(Split &sp, TBest &best);
    // This thread's part at sp, its own or another's: takes moves until none is left or the node is cut
    // off, then leaves it.
    void WorkAt(Split &sp);
    void Work(Split &sp);
    void WorkAtRoot(Split &sp);
    // A master without moves left: helps its workers until they are done (when stopped, it only tells
    // them to end, and returns).
    void WaitForWorkers(Split &sp);

    const std::atomic<bool> *stop_;
    TEvalSettings eval_;
    TTranspositionTable<G> &table_;
    TSearchTeam<G> *team_;
    std::int32_t index_;
    std::uint64_t nodes_ = 0;
    bool stopped_ = false;             // a stop was requested: the whole search is worthless
    bool restart_ = false;             // aborted to search the root move again
    const Split *rootSplit_ = nullptr; // the root's split point while this thread searches one of its moves
    std::uint32_t rootRaised_ = 0;     // how often the root's best had risen when it took the move
    bool aborted_ = false;    // stopped, or the node this thread works for was cut off by another thread
    Split *active_ = nullptr; // the innermost split point this thread works at
    Split *splits_;
    std::int32_t splitCount_ = 0;
    std::int32_t tableDepth_; // the shallowest nodes that use the table
};

// The searching thread's split points. When the search is stopped it returns at once, without waiting
// for the helpers to leave its split points, so these must outlive it: the next search waits until the
// helpers are idle before it uses them again.
TSplitPoint<Geometry8> MainSplits8[MaxSplits];
TSplitPoint<Geometry10> MainSplits10[MaxSplits];

// A helper of the current search. It needs no stop flag of its own: when the search is stopped, the
// searching thread cuts off its split points, and everything below them ends.
template <class G> void ServeSearch(void *context, std::int32_t helper)
{
    TSplitPoint<G> splits[MaxSplits];
    TSearcher<G> searcher(nullptr, TeamEval, static_cast<TSearchTeam<G> *>(context), helper, splits);
    searcher.Serve();
}

template <class G> std::int32_t TSearcher<G>::Root(const TRoot &root)
{
    if (Aborted()) {
        root.bestMoves[0] = NoMove;
        return 0;
    }
    Bits own = BitsOfColour<G>(root.board, static_cast<std::uint8_t>(root.toMove));
    Bits opp = BitsOfColour<G>(root.board, static_cast<std::uint8_t>(root.mover));
    const std::int32_t depth = std::max(root.level - root.ply, 0);
    const bool passed = root.move == NoMove;
    if (!passed && root.ply > 0) {
        const std::int32_t bit = BitOfCell<G>(root.move);
        const Bits flips = Flips<G>(bit, opp, own);
        opp |= flips | BitMask<G>(bit);
        own &= ~flips;
    }
    if (depth == 0) return -Leaf(own, opp, passed);
    root.bestMoves[root.ply] = NoMove;
    const Bits moves = SearchMoves(own, opp);
    if (moves) {
        // Level 0 turns the values round, and a caller's own window may cut the root off: the plain
        // order then, on this thread alone.
        if (root.alpha == RootAlpha && root.beta == RootBeta && !eval_.baby)
            return RootSearch(own, opp, moves, depth, root);
        return RootMoves(own, opp, moves, depth, root);
    }
    if (passed) // neither side can move: the game is over
        return FinalScoreBits<G>(opp, own, eval_);
    const std::int32_t v = -Node(opp, own, depth - 1, true, -root.beta, -root.alpha);
    if (aborted_) {
        root.bestMoves[0] = NoMove;
        return 0;
    }
    return -std::max(root.alpha, v);
}

// The root of a search with the root window. There the value of every move exceeds alpha and none reaches
// beta, so the plain search's answer is the first square of the order among those of the highest value,
// whatever the order the moves are searched in: a move is tested against the best so far, at or above it
// when it comes earlier in the square order, above it when later. The shallower passes find the move to
// search first, so the others mostly fail low at once. A deep search shares its work with the helpers.
template <class G>
std::int32_t TSearcher<G>::RootSearch(Bits own, Bits opp, Bits moves, std::int32_t depth, const TRoot &root)
{
    std::int32_t squares[G::MoveCount];
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < G::MoveCount; ++i)
        if (moves & BitMask<G>(BitOfCell<G>(G::SquareOrder()[i]))) squares[count++] = G::SquareOrder()[i];
    const std::int32_t helperLimit = root.helperLimit;
    const bool parallel = depth >= ParallelDepth<G> && helperLimit > 0;
    TSearchHelpers &helpers = TSearchHelpers::Instance();
    if (parallel) {
        TSearchTeam<G> &team = TeamOf<G>();
        team.Begin();
        TeamEval = eval_;
        if (helpers.Start(&ServeSearch<G>, &team, helperLimit) > 0) {
            team_ = &team;
            tableDepth_ = SharedTableDepth;
        }
    }
    std::int32_t value = NoPromise;
    const std::int32_t first = Deepen(own, opp, squares, count, depth, 0, value);
    const std::int32_t best =
        first >= 0 ? BestFirst(own, opp, squares, count, depth, first, value, value) : -1;
    if (parallel) {
        // A stop request must end the thread at once; the helpers end on their own a moment later (and
        // their nodes are not counted).
        helpers.Finish(!stopped_);
        if (team_ && !stopped_) nodes_ += team_->HelperNodes();
        team_ = nullptr;
        tableDepth_ = TableDepth;
    }
    if (best < 0) {
        root.bestMoves[0] = NoMove;
        return 0;
    }
    root.bestMoves[root.ply] = squares[best];
    return -value;
}

// The shallower passes before a pass of the given depth, starting with squares[first]: the index of the
// move the deepest of them found best and, in value, its value (unchanged when the depth takes none);
// -1 when stopped.
template <class G>
std::int32_t TSearcher<G>::Deepen(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                                  std::int32_t depth, std::int32_t first, std::int32_t &value)
{
    if (depth >= DeepenDepth)
        for (std::int32_t d = 2 - depth % 2; d < depth && first >= 0; d += 2)
            first = BestFirst(own, opp, squares, count, d, first, NoPromise, value);
    return first;
}

// One pass over the root moves (squares, in the square order): squares[first] first, then the others in
// order, shared with the helpers. promised: the value a shallower pass found for squares[first] (NoPromise
// when none did). Returns the index of the answer and its value, or -1 when stopped.
//
// When the first move falls far below its promise, the shallower passes were misled by a threat just past
// their horizon, and so is their order of the other moves: they probe against a low best, and many pass
// and are searched exactly, one better than the other. A pass one ply shallower sees the threat from the
// other side (after passes of its own parity); its answer is searched next, with the whole window above the
// best so far.
template <class G>
std::int32_t TSearcher<G>::BestFirst(Bits own, Bits opp, const std::int32_t *squares, std::int32_t count,
                                     std::int32_t depth, std::int32_t first, std::int32_t promised,
                                     std::int32_t &value)
{
    const std::int32_t firstBit = BitOfCell<G>(squares[first]);
    TBest best{RootAlpha, RootBeta};
    best.value = Child(own, opp, firstBit, Flips<G>(firstBit, own, opp), depth, true, RootAlpha, RootBeta);
    best.move = first;
    if (aborted_) return -1;
    std::int32_t second = -1;
    if (promised != NoPromise && promised - best.value >= RecheckDrop) {
        std::int32_t secondValue = NoPromise;
        second = Deepen(own, opp, squares, count, depth - 1, first, secondValue);
        if (second >= 0)
            second = BestFirst(own, opp, squares, count, depth - 1, second, NoPromise, secondValue);
        if (second < 0) return -1;
        if (second == first) {
            second = -1;
        } else {
            const std::int32_t bit = BitOfCell<G>(squares[second]);
            const std::int32_t v = Child(own, opp, bit, Flips<G>(bit, own, opp), depth, true,
                                         second < first ? best.value - 1 : best.value, RootBeta);
            if (aborted_) return -1;
            if (v > best.value || (v == best.value && second < first)) {
                best.value = v;
                best.move = second;
            }
        }
    }
    if (MayShare(depth, count - (second >= 0 ? 2 : 1))) {
        Split &sp = OpenShared(own, opp, depth, true, best);
        for (std::int32_t i = 0; i < count; ++i) {
            if (i == first || i == second) continue;
            auto &m = sp.moves[sp.count++];
            m.bit = BitOfCell<G>(squares[i]);
            m.flips = Flips<G>(m.bit, own, opp);
            m.order = i;
        }
        if (Share(sp, best)) {
            if (aborted_) return -1;
            value = best.value;
            return best.move;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (i == first || i == second) continue;
        const std::int32_t bit = BitOfCell<G>(squares[i]);
        const std::int32_t v = Child(own, opp, bit, Flips<G>(bit, own, opp), depth, false,
                                     i < best.move ? best.value - 1 : best.value, RootBeta);
        if (aborted_) return -1;
        if (v > best.value || (v == best.value && i < best.move)) {
            best.value = v;
            best.move = i;
        }
    }
    value = best.value;
    return best.move;
}

// The moves in the fixed square order: only a strictly greater value replaces the best move, so the first
// square of the best value is kept, and a value at or above beta ends the node as it ends the plain search.
template <class G>
std::int32_t TSearcher<G>::RootMoves(Bits own, Bits opp, Bits moves, std::int32_t depth, const TRoot &root)
{
    std::int32_t alpha = root.alpha;
    const std::int32_t beta = root.beta;
    bool first = true;
    for (std::int32_t i = 0; i < G::MoveCount; ++i) {
        const std::int32_t square = G::SquareOrder()[i];
        const std::int32_t bit = BitOfCell<G>(square);
        if (!(moves & BitMask<G>(bit))) continue;
        const std::int32_t v = Child(own, opp, bit, Flips<G>(bit, own, opp), depth, first, alpha, beta);
        first = false;
        if (aborted_) {
            root.bestMoves[0] = NoMove;
            return 0;
        }
        if (v > alpha) {
            alpha = v;
            root.bestMoves[root.ply] = square;
            if (v >= beta) return -v;
        }
    }
    return -alpha;
}

template <class G>
std::int32_t TSearcher<G>::Child(Bits own, Bits opp, std::int32_t bit, Bits flips, std::int32_t depth,
                                 bool first, std::int32_t alpha, std::int32_t beta)
{
    const Bits childOwn = opp & ~flips;
    const Bits childOpp = own | flips | BitMask<G>(bit);
    if (first) return -Node(childOwn, childOpp, depth - 1, false, -beta, -alpha);
    std::int32_t v = -Node(childOwn, childOpp, depth - 1, false, -alpha - 1, -alpha);
    if (v > alpha && v < beta && !aborted_) v = -Node(childOwn, childOpp, depth - 1, false, -beta, -alpha);
    return v;
}

template <class G>
std::int32_t TSearcher<G>::Node(Bits own, Bits opp, std::int32_t depth, bool passed, std::int32_t alpha,
                                std::int32_t beta)
{
    if (Aborted()) return 0;
    if (depth == 0) return Leaf(own, opp, passed);
    if (depth >= tableDepth_) table_.Prefetch(own, opp); // while the moves are found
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
    // Takes the child of bit into best; true when it cuts the node off. Inlined into both loops below (left
    // to itself, the compiler calls it): it runs for every child that the bound does not settle.
    const auto child = [&](std::int32_t bit) __attribute__((always_inline))
    {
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
    };
    if (!bounded) {
        ForEachMoveByWeight<G>(moves, delta.Table(), true, child);
        return best;
    }
    // The corners make up the first weight class: they come first, and without a bound.
    for (Bits left = moves & CornerMask<G>(); left; left &= left - 1)
        if (child(LowestBit(left))) return best;
    const Bits inner = opp & ~CornerMask<G>();
    ForEachMoveByWeight<G>(moves & ~CornerMask<G>(), delta.Table(), false, [&](std::int32_t bit) {
        const Bits flippable = inner & RaysOf<G>().lines[bit];
        if (flippable != opp) { // else every disc might go, and a wipe-out scores far above any bound
            const std::int32_t bound =
                delta.Placed(bit) + 2 * PositiveWeightSum<G>(delta.Table(), flippable) + mobilityBound;
            if (bound <= alpha) {
                best = std::max(best, bound);
                return false;
            }
        }
        return child(bit);
    });
    return best;
}

template <class G>
std::int32_t TSearcher<G>::Interior(Bits own, Bits opp, Bits moves, std::int32_t depth, std::int32_t alpha,
                                    std::int32_t beta)
{
    const TTranspositionHit hit = depth >= tableDepth_ ? table_.Probe(own, opp) : TTranspositionHit{};
    if (hit.found && hit.depth == depth) {
        if (hit.lower >= beta) return hit.lower;
        if (hit.upper <= alpha || hit.lower == hit.upper) return hit.upper;
    }
    TBest best{alpha, beta};
    const auto finish = [&] {
        if (aborted_) return 0;
        if (depth >= tableDepth_) table_.Store(own, opp, depth, alpha, beta, best.value, best.move);
        return best.value;
    };
    // The table's move first, before the others are even generated: it often cuts the node off alone.
    bool first = true;
    if (hit.move >= 0) {
        if (best.Update(
                Child(own, opp, hit.move, Flips<G>(hit.move, own, opp), depth, true, best.alpha, beta),
                hit.move) ||
            aborted_)
            return finish();
        moves &= ~BitMask<G>(hit.move);
        first = false;
    }
    if (depth <= ClassOrderDepth<G>) {
        // Near the horizon an evaluation per move would cost as much as it saves: the weight classes of the
        // squares, with each move's flips found only when it is tried.
        ForEachMoveByWeight<G>(moves, CornerTable<G>(own | opp), eval_.baby, [&](std::int32_t bit) {
            const bool cut = best.Update(
                Child(own, opp, bit, Flips<G>(bit, own, opp), depth, first, best.alpha, beta), bit);
            first = false;
            return cut || aborted_;
        });
        return finish();
    }
    // Deeper, the best first by the weights right after the move, less the opponent's replies a few plies
    // from the horizon: a move that leaves the opponent few replies has a small subtree and mostly holds.
    const TWeightDelta<G> delta(own, opp);
    TMoveList<G> list;
    for (Bits left = moves; left; left &= left - 1) {
        auto &entry = list.moves[list.count++];
        entry.bit = LowestBit(left);
        entry.flips = Flips<G>(entry.bit, own, opp);
        const Bits childOwn = opp & ~entry.flips, childOpp = own | entry.flips | BitMask<G>(entry.bit);
        if (depth - 1 >= tableDepth_) table_.Prefetch(childOwn, childOpp);
        const std::int32_t s = childOwn ? delta.After(own, opp, entry.bit, entry.flips) : WipeOutScore;
        entry.score = eval_.baby ? -s : s; // level 0 looks for low evaluations
        if (depth < ReplyCountDepth) continue;
        const Bits replies = SearchMoves(childOwn, childOpp);
        if (depth >= ReplyOrderDepth) { // far from the horizon the opponent's best reply is worth its price
            if (replies) entry.score = -Frontier(childOwn, childOpp, replies, -Infinity, Infinity);
        } else if (!eval_.baby) {
            entry.score -= ReplyCountWeight * PopCount(replies);
        }
    }
    // Enhanced transposition cutoffs: a child already in the table (from another thread, or reached by
    // another path) may show at once that a move cuts the node off, or that it cannot raise alpha.
    if (depth >= EtcDepth)
        for (std::int32_t i = 0; i < list.count;) {
            const auto &m = list.moves[i];
            const TTranspositionHit h = table_.Probe(opp & ~m.flips, own | m.flips | BitMask<G>(m.bit));
            if (h.found && h.depth == depth - 1) {
                if (-h.upper >= beta) {
                    best.Update(-h.upper, m.bit);
                    return finish();
                }
                if (-h.lower <= best.alpha) {
                    best.value = std::max(best.value, -h.lower);
                    list.moves[i] = list.moves[--list.count];
                    continue;
                }
            }
            ++i;
        }
    for (std::int32_t i = 0; i < list.count; ++i) {
        // Once the first move has been searched, idle threads may take the others.
        if (!first && MayShare(depth, list.count - i)) {
            Split &sp = OpenShared(own, opp, depth, false, best);
            for (std::int32_t k = i; k < list.count; ++k) {
                const auto &m = list.Pick(k);
                sp.moves[sp.count++] = {m.flips, m.bit, k};
            }
            if (Share(sp, best)) return finish();
        }
        const auto &m = list.Pick(i);
        if (best.Update(Child(own, opp, m.bit, m.flips, depth, first, best.alpha, beta), m.bit) || aborted_)
            return finish();
        first = false;
    }
    return finish();
}

template <class G> bool TSearcher<G>::Share(Split &sp, TBest &best)
{
    const std::int32_t most = sp.depth <= SplitDepth ? ShallowSplitHelpers : MaxSearchThreads;
    if (team_->Book(sp, index_, std::min(sp.count - 1, most)) == 0) return false;
    // The master takes moves like any helper, then waits for the helpers (and helps them meanwhile).
    ++splitCount_;
    WorkAt(sp);
    WaitForWorkers(sp);
    --splitCount_;
    if (stopped_) return true; // the workers may still be unwinding: sp is theirs until the next search
    best = sp.best;
    aborted_ = restart_ || (active_ && active_->Ended());
    return true;
}

template <class G> void TSearcher<G>::WorkAt(Split &sp)
{
    Split *const outer = std::exchange(active_, &sp);
    const bool outerAborted = std::exchange(aborted_, stopped_);
    if (sp.root)
        WorkAtRoot(sp);
    else
        Work(sp);
    sp.workers.fetch_and(~(1u << index_), std::memory_order_release);
    active_ = outer;
    aborted_ = outerAborted || stopped_ || restart_;
}

template <class G> void TSearcher<G>::Work(Split &sp)
{
    for (;;) {
        std::int32_t k, alpha;
        {
            std::lock_guard<std::mutex> guard(sp.lock);
            if (aborted_ || sp.next >= sp.count || sp.cutoff.load(std::memory_order_relaxed)) return;
            k = sp.next++;
            alpha = sp.best.alpha;
        }
        const typename Split::Move &m = sp.moves[k];
        const std::int32_t v = Child(sp.own, sp.opp, m.bit, m.flips, sp.depth, false, alpha, sp.best.beta);
        // Cut off here or above (or stopped): the master's result is worthless as well.
        if (aborted_) return;
        std::lock_guard<std::mutex> guard(sp.lock);
        if (sp.best.Update(v, m.bit)) sp.cutoff.store(true, std::memory_order_relaxed);
    }
}

template <class G> void TSearcher<G>::WorkAtRoot(Split &sp)
{
    const auto threshold = [&sp](std::int32_t k) {
        return sp.moves[k].order < sp.best.move ? sp.best.value - 1 : sp.best.value;
    };
    for (;;) {
        std::int32_t k, alpha;
        {
            std::lock_guard<std::mutex> guard(sp.lock);
            if (aborted_ || sp.cutoff.load(std::memory_order_relaxed)) return;
            if (sp.returnedCount > 0)
                k = sp.returned[--sp.returnedCount];
            else if (sp.next < sp.count)
                k = sp.next++;
            else
                return;
            alpha = threshold(k);
            rootSplit_ = &sp;
            rootRaised_ = sp.raised.load(std::memory_order_relaxed);
        }
        const typename Split::Move &m = sp.moves[k];
        const Bits childOwn = sp.opp & ~m.flips;
        const Bits childOpp = sp.own | m.flips | BitMask<G>(m.bit);
        std::int32_t v = -Node(childOwn, childOpp, sp.depth - 1, false, -alpha - 1, -alpha);
        rootSplit_ = nullptr;
        bool exact = false;
        if (!aborted_ && v > alpha) {
            std::lock_guard<std::mutex> guard(sp.lock);
            if (sp.raised.load(std::memory_order_relaxed) != rootRaised_) {
                sp.returned[sp.returnedCount++] = k; // probed against an old value
                continue;
            }
            if (sp.exactBusy >= ExactSearches) {
                sp.waiting[sp.waitingCount++] = k;
                continue;
            }
            ++sp.exactBusy;
            exact = true;
        }
        if (exact) v = -Node(childOwn, childOpp, sp.depth - 1, false, -sp.best.beta, -alpha);
        if (restart_) { // only a probe starts again
            restart_ = false;
            aborted_ = stopped_ || (active_ && active_->Ended());
            if (aborted_) return;
            std::lock_guard<std::mutex> guard(sp.lock);
            sp.returned[sp.returnedCount++] = k;
            continue;
        }
        if (aborted_) return; // stopped: the whole search is worthless
        if (!exact) continue; // refuted
        std::lock_guard<std::mutex> guard(sp.lock);
        if (v > sp.best.value || (v == sp.best.value && m.order < sp.best.move)) {
            if (v > sp.best.value) sp.raised.fetch_add(1, std::memory_order_relaxed);
            sp.best.value = v;
            sp.best.move = m.order;
        }
        --sp.exactBusy;
        while (sp.waitingCount > 0)
            sp.returned[sp.returnedCount++] = sp.waiting[--sp.waitingCount];
    }
}

template <class G> void TSearcher<G>::WaitForWorkers(Split &sp)
{
    team_->Idle(index_, &sp);
    for (;;) {
        // Stopped, or the root move is to start again: the workers' results are worthless too, so they end
        // at once. (A cut-off here or above they see for themselves.)
        if (!stopped_ && stop_ && stop_->load(std::memory_order_relaxed)) stopped_ = aborted_ = true;
        if (!aborted_ && RestartDue()) aborted_ = true;
        if (aborted_) sp.cutoff.store(true, std::memory_order_relaxed);
        if (Split *job = team_->Job(index_)) {
            WorkAt(*job);
            team_->Idle(index_, &sp);
            continue;
        }
        // A stopped search does not wait: its value is worthless, and its answer is wanted now.
        if ((stopped_ || sp.workers.load(std::memory_order_acquire) == 0) && team_->StopWaiting(index_))
            return;
        PauseWaiting();
    }
}

template <class G> void TSearcher<G>::Serve()
{
    team_->Arrive(index_);
    for (;;) {
        if (Split *job = team_->Job(index_)) {
            WorkAt(*job);
            team_->Idle(index_, nullptr);
            continue;
        }
        if (TSearchHelpers::Instance().Abort().load(std::memory_order_relaxed) &&
            team_->Leave(index_, nodes_))
            return;
        PauseWaiting();
    }
}

// One search on the calling thread; the positions searched are added to nodes.
template <class G>
std::int32_t SearchAt(const TRoot &root, TEvalSettings eval, const std::atomic<bool> *stop,
                      std::uint64_t &nodes)
{
    TSearchHelpers::Instance().WaitIdle(); // helpers of a stopped search may still be unwinding
    TableOf<G>().NewSearch();
    TSearcher<G> searcher(stop, eval, nullptr, 0, BySize<G>(MainSplits8, MainSplits10));
    const std::int32_t value = searcher.Root(root);
    nodes += searcher.Nodes();
    return value;
}

// Search8 and Search10: the node on the game's boards with the game's settings.
template <class G>
std::int32_t SearchBoards(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                          std::int32_t alpha, std::int32_t beta)
{
    std::uint64_t nodes = 0;
    const TRoot root{.board = Boards[ply],
                     .move = move,
                     .mover = mover,
                     .toMove = toMove,
                     .ply = ply,
                     .alpha = alpha,
                     .beta = beta,
                     .level = Level,
                     .helperLimit = HelperLimit.load(std::memory_order_relaxed),
                     .bestMoves = BestMoves};
    return SearchAt<G>(root, {BabyLevel, AdvancedEngine}, ThreadStopFlag, nodes);
}

} // namespace

TSearchRequest GameSearchRequest()
{
    TSearchRequest request;
    request.Board = Boards[0];
    request.BoardSize = BoardSize;
    request.SideToMove = SideToMove;
    request.Level = Level;
    request.BabyLevel = BabyLevel;
    request.AdvancedEngine = AdvancedEngine;
    request.Threads = HelperLimit.load(std::memory_order_relaxed) + 1;
    return request;
}

TSearchResult SearchPosition(const TSearchRequest &request, const std::atomic<bool> *stop)
{
    // The search's own best squares per ply; only the root's is handed back.
    TBestMoves bestMoves;
    bestMoves.fill(NoMove);
    const TRoot root{.board = request.Board,
                     .move = NoMove,
                     .mover = request.SideToMove == Black ? White : Black,
                     .toMove = request.SideToMove,
                     .ply = 0,
                     .alpha = RootAlpha,
                     .beta = RootBeta,
                     .level = request.Level,
                     .helperLimit = std::max(request.Threads, 1) - 1,
                     .bestMoves = bestMoves};
    const TEvalSettings eval{request.BabyLevel, request.AdvancedEngine};
    TSearchResult result;
    if (request.BoardSize == 8)
        SearchAt<Geometry8>(root, eval, stop, result.Nodes);
    else
        SearchAt<Geometry10>(root, eval, stop, result.Nodes);
    result.BestMove = bestMoves[0];
    return result;
}

std::int32_t Search8(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                     std::int32_t alpha, std::int32_t beta)
{
    return SearchBoards<Geometry8>(move, mover, toMove, ply, alpha, beta);
}

std::int32_t Search10(std::int32_t move, std::int32_t mover, std::int32_t toMove, std::int32_t ply,
                      std::int32_t alpha, std::int32_t beta)
{
    return SearchBoards<Geometry10>(move, mover, toMove, ply, alpha, beta);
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
