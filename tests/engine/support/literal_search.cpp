/*
 * Runs a plain alpha-beta negamax to depth Level, with the evaluation and final score it calls, on
 * either board layout. LiteralChooseMove copies Boards[0] into Stack[0]. Each Node call copies its
 * parent's board into the next stack slot, plays its move there, and then evaluates, searches the
 * whole square order or handles a pass. Best[0] holds the root's choice when the search returns.
 */
#include "engine/support/literal_search.h"

#include "engine/evaluate.h"

#include <algorithm>
#include <cstring>

namespace
{

struct TLayout {
    std::int32_t moveCount;   // squares of the order that are tried
    std::size_t copyBytes;    // bytes copied from one ply's board to the next
    std::int32_t first, last; // the span of playing cells
    const std::int32_t *order;
    const std::int32_t *staticWeights;
    std::int32_t *dynamicWeights;
    const TCornerNeighbours *corners;
    bool (*isLegal)(const tBoard &, std::int32_t, std::uint8_t, std::uint8_t);
    void (*make)(tBoard &, std::int32_t, std::uint8_t, std::uint8_t);
};

// Rewritten by every evaluation, as one shared table per size.
std::array<std::int32_t, 78> Dynamic8 = DynamicWeights8;
// Indexed by cell minus the layout's first playing cell: 78 entries span cells 11 to 88, and 118
// span 13 to 130.
std::array<std::int32_t, 118> Dynamic10 = DynamicWeights10;

// 100 bytes cover every cell of an 8 x 8 board with its frame; 144 cover the whole 10 x 10 board.
const TLayout Layout8{
    60,           100,      11, 88, SquareOrder8, StaticWeights8.data(), Dynamic8.data(), CornerNeighbours8,
    IsLegalMove8, MakeMove8};
const TLayout Layout10{96,
                       144,
                       13,
                       130,
                       SquareOrder10,
                       StaticWeights10.data(),
                       Dynamic10.data(),
                       CornerNeighbours10,
                       IsLegalMove10,
                       MakeMove10};

const TLayout &LayoutOf(std::int32_t size)
{
    return size == 8 ? Layout8 : Layout10;
}

// Node at ply p writes Stack[p + 1] and Best[p], so Level 9 reaches Stack[10].
tBoard Stack[11];
std::int32_t Best[10];
std::uint64_t Nodes;

std::int32_t Evaluate(const TLayout &l, const tBoard &b, std::uint8_t me, std::uint8_t him)
{
    // Each corner sets its three neighbours to -8, -8 and -24 while it is empty, and to 12, 12 and
    // 8 once it is taken. The dynamic table is summed only if some corner is taken.
    bool cornerTaken = false;
    for (std::int32_t i = 0; i < 4; ++i) {
        const TCornerNeighbours &c = l.corners[i];
        if (b[c.corner] == CellEmpty) {
            l.dynamicWeights[c.edge1 - l.first] = -8;
            l.dynamicWeights[c.edge2 - l.first] = -8;
            l.dynamicWeights[c.diagonal - l.first] = -24;
        } else {
            l.dynamicWeights[c.edge1 - l.first] = 12;
            l.dynamicWeights[c.edge2 - l.first] = 12;
            l.dynamicWeights[c.diagonal - l.first] = 8;
            cornerTaken = true;
        }
    }
    const std::int32_t *w = cornerTaken ? l.dynamicWeights : l.staticWeights;
    std::int32_t mine = 0, his = 0, hisDiscs = 0;
    for (std::int32_t c = l.first; c <= l.last; ++c) {
        if (b[c] == me) {
            mine += w[c - l.first];
        } else if (b[c] == him) {
            his += w[c - l.first];
            ++hisDiscs;
        }
    }
    // A side with no discs left is a wipe-out, scored 32000 with no mobility. Otherwise
    // AdvancedEngine adds one for each square the side that just moved could play, which gives 4
    // at the start position, where the centre weighs 0.
    std::int32_t s = 32000;
    if (hisDiscs > 0) {
        s = mine - his;
        if (AdvancedEngine)
            for (std::int32_t c = l.first; c <= l.last; ++c)
                if (l.isLegal(b, c, me, him)) ++s;
    }
    return BabyLevel ? 32000 - s : s;
}

std::int32_t FinalScore(const TLayout &l, const tBoard &b, std::uint8_t me, std::uint8_t him)
{
    std::int32_t d = 0;
    for (std::int32_t c = l.first; c <= l.last; ++c)
        d += (b[c] == me) - (b[c] == him);
    if (BabyLevel) return 32000 - d;
    // With disc difference d, a win scores 32000 + d, a loss d - 32000 and a draw 0, so 4 discs to
    // 0 scores 32004. Under BabyLevel the score is 32000 - d.
    return d > 0 ? 32000 + d : d < 0 ? d - 32000 : 0;
}

// Returns the value for mover, the side that played move. Children are searched for toMove with
// the window negated and swapped, and their values are negated back.
std::int32_t Node(const TLayout &l, std::int32_t move, std::uint8_t mover, std::uint8_t toMove,
                  std::int32_t ply, std::int32_t alpha, std::int32_t beta)
{
    ++Nodes;
    tBoard &b = Stack[ply + 1];
    std::memcpy(b.data(), Stack[ply].data(), l.copyBytes);
    if (move != NoMove && ply > 0) {
        l.make(b, move, mover, toMove);
        if (ply == Level) return Evaluate(l, b, mover, toMove);
    }
    // This is a pass at depth Level. It is evaluated if toMove has a move; otherwise both sides
    // are stuck and the game is scored as finished.
    if (move == NoMove && ply == Level) {
        for (std::int32_t i = 0; i < l.moveCount; ++i)
            if (l.isLegal(b, l.order[i], toMove, mover)) return Evaluate(l, b, mover, toMove);
        return FinalScore(l, b, mover, toMove);
    }
    Best[ply] = NoMove;
    bool found = false;
    for (std::int32_t i = 0; i < l.moveCount; ++i) {
        const std::int32_t s = l.order[i];
        if (!l.isLegal(b, s, toMove, mover)) continue;
        found = true;
        const std::int32_t v = Node(l, s, toMove, mover, ply + 1, -beta, -alpha);
        // Only a strictly greater value replaces Best[ply], so ties keep the earlier square of the
        // order.
        if (v > alpha) {
            alpha = v;
            Best[ply] = s;
            if (v >= beta) return -v;
        }
    }
    if (found) return -alpha;
    // If toMove has no move after a real move, that is a pass, searched one ply deeper with the
    // sides swapped. After a pass it ends the game, which at the root leaves Best[0] as NoMove.
    if (move != NoMove) {
        const std::int32_t v = Node(l, NoMove, toMove, mover, ply + 1, -beta, -alpha);
        return -std::max(alpha, v);
    }
    return FinalScore(l, b, mover, toMove);
}

} // namespace

TLiteralResult LiteralChooseMove()
{
    Stack[0] = Boards[0];
    Nodes = 0;
    const auto toMove = static_cast<std::uint8_t>(SideToMove);
    const auto mover = static_cast<std::uint8_t>(OpponentOfSideToMove());
    Node(LayoutOf(BoardSize), NoMove, mover, toMove, 0, -32767, 32767);
    return {Best[0], Nodes};
}

std::int32_t LiteralEvaluate(std::int32_t size, const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return Evaluate(LayoutOf(size), board, me, him);
}

std::int32_t LiteralFinalScore(std::int32_t size, const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return FinalScore(LayoutOf(size), board, me, him);
}
