/*
 * Builds, while compiling, the positional weights for both board sizes and wraps the bit-based
 * evaluation for tBoard positions. SpanTable unfolds the column tables into arrays indexed by cell
 * minus the first playing cell. WeightsForCorners picks the static array when no corner is taken,
 * otherwise the dynamic one with each corner's neighbour cells overwritten. BuildWeightTables
 * turns that into, per corner combination, a weight per bit and sums per byte value, which
 * Evaluate8/10 and FinalScore8/10 reach through the bit form of a board.
 */
#include "engine/evaluate.h"

namespace
{

// Weights by column: each row lists y = 0 (top) to the last row; the right half mirrors the left half.
constexpr std::int32_t StaticColumns8[4][8] = {{99, -8, 8, 6, 6, 8, -8, 99},
                                               {-8, -24, -4, -3, -3, -4, -24, -8},
                                               {8, -4, 7, 4, 4, 7, -4, 8},
                                               {6, -3, 4, 0, 0, 4, -3, 6}};
// Used whenever at least one corner is taken; the cells next to each corner are then overwritten
// by WeightsForCorners.
constexpr std::int32_t DynamicColumns8[4][8] = {{99, -8, 8, 6, 6, 8, -8, 99},
                                                {-8, -24, 0, 1, 1, 0, -24, -8},
                                                {8, 0, 7, 4, 4, 7, 0, 8},
                                                {6, 1, 4, 1, 1, 4, 1, 6}};
// Static weights for 10 x 10, used only when no corner is taken.
constexpr std::int32_t StaticColumns10[5][10] = {{99, -8, 8, 7, 6, 6, 7, 8, -8, 99},
                                                 {-8, -24, -4, -3, -2, -2, -3, -4, -24, -8},
                                                 {8, -4, 8, 3, 4, 4, 3, 8, -4, 8},
                                                 {7, -3, 3, -2, -1, -1, -2, 3, -3, 7},
                                                 {6, -2, 4, -1, 0, 0, -1, 4, -2, 6}};
// Columns 3 and 4 are not symmetric top to bottom (row 1 differs from row 8); they are kept as they are.
constexpr std::int32_t DynamicColumns10[5][10] = {{99, -8, 8, 7, 6, 6, 7, 8, -8, 99},
                                                  {-8, -24, 0, -2, -1, -1, -2, 0, -24, -8},
                                                  {8, 0, 8, 3, 4, 4, 3, 8, 0, 8},
                                                  {7, -2, 3, -2, -1, -1, -2, 3, -3, 7},
                                                  {6, -1, 4, -1, 1, 1, -1, 4, -2, 6}};

// Span is LastCell - FirstCell + 1: 78 on 8 x 8, 118 on 10 x 10; frame cells inside the span stay
// 0. Columns fold: x = 7, y = 0 on 8 x 8 reads columns[0][0] = 99 into index 70 (cell 81).
template <std::int32_t Size, std::size_t Span>
constexpr std::array<std::int32_t, Span> SpanTable(const std::int32_t (&columns)[Size / 2][Size])
{
    std::array<std::int32_t, Span> table{};
    for (std::int32_t x = 0; x < Size; ++x)
        for (std::int32_t y = 0; y < Size; ++y)
            table[CellOf(Size, x, y) - FirstCell(Size)] = columns[x < Size / 2 ? x : Size - 1 - x][y];
    return table;
}

// The weight of every cell for one combination of taken corners (bit i: the i-th corner is taken).
template <class G, std::size_t Span>
constexpr std::array<std::int32_t, Span>
WeightsForCorners(std::int32_t taken, const std::array<std::int32_t, Span> &st,
                  const std::array<std::int32_t, Span> &dyn, const TCornerNeighbours (&corners)[4])
{
    // No corner taken: the static table unchanged, without corner overrides.
    if (taken == 0) return st;
    std::array<std::int32_t, Span> table = dyn;
    const std::int32_t first = FirstCell(G::Size);
    for (std::int32_t i = 0; i < 4; ++i) {
        // Bit i of taken belongs to corners[i]; taken = 5 marks corners 0 and 2 as taken and 1 and
        // 3 as empty.
        const bool isTaken = (taken >> i) & 1;
        const std::int32_t edge = isTaken ? TakenCornerEdgeWeight : EmptyCornerEdgeWeight;
        table[corners[i].edge1 - first] = edge;
        table[corners[i].edge2 - first] = edge;
        table[corners[i].diagonal - first] = isTaken ? TakenCornerDiagonalWeight : EmptyCornerDiagonalWeight;
    }
    return table;
}

template <class G, std::size_t Span>
constexpr TWeightTables<G> BuildWeightTables(const std::array<std::int32_t, Span> &st,
                                             const std::array<std::int32_t, Span> &dyn,
                                             const TCornerNeighbours (&corners)[4])
{
    TWeightTables<G> w{};
    // Each of the 16 values of the four corner bits gets its own full set of tables.
    for (std::int32_t taken = 0; taken < 16; ++taken) {
        const auto table = WeightsForCorners<G>(taken, st, dyn, corners);
        for (std::int32_t bit = 0; bit < 8 * TWeightTables<G>::Bytes; ++bit)
            if (bit < G::ColumnBits * G::Size && bit % G::ColumnBits < G::Size)
                w.Weight[taken][bit] =
                    static_cast<std::int16_t>(table[CellOfBit<G>(bit) - FirstCell(G::Size)]);
        // A byte value weighs as much as the same value without its top bit, plus that bit's disc: the
        // values from 2^j to 2^(j+1) - 1 are filled from the ones below 2^j. The top bit is known by the
        // loop, so each entry costs one addition (cheap enough for every compiler's constant evaluation).
        for (std::int32_t k = 0; k < TWeightTables<G>::Bytes; ++k)
            for (std::int32_t j = 0; j < 8; ++j) {
                const std::int16_t weight = w.Weight[taken][8 * k + j];
                const std::int16_t positive = std::max<std::int16_t>(weight, 0);
                const std::int32_t top = 1 << j;
                // Example for byte 0 with bit weights a and b: j = 0 gives Sum[1] = a; j = 1 gives
                // Sum[2] = b and Sum[3] = Sum[1] + b = a + b. Each byte's value 0 stays 0.
                for (std::int32_t v = 256 * k + top; v < 256 * k + 2 * top; ++v) {
                    w.Sum[taken][v] = w.Sum[taken][v - top] + weight;
                    // Positive counts only weights above zero: a bit of weight -24 adds 0.
                    w.Positive[taken][v] = w.Positive[taken][v - top] + positive;
                }
            }
    }
    return w;
}

template <class G> std::int32_t EvaluateBoard(const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    // The options are read from BabyLevel and AdvancedEngine at each call.
    return EvaluateBits<G>(BitsOfColour<G>(board, me), BitsOfColour<G>(board, him),
                           {BabyLevel, AdvancedEngine});
}

template <class G> std::int32_t FinalScoreBoard(const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return FinalScoreBits<G>(BitsOfColour<G>(board, me), BitsOfColour<G>(board, him),
                             {BabyLevel, AdvancedEngine});
}

} // namespace

namespace
{
constexpr auto StaticSpan8 = SpanTable<8, 78>(StaticColumns8);
constexpr auto DynamicSpan8 = SpanTable<8, 78>(DynamicColumns8);
constexpr auto StaticSpan10 = SpanTable<10, 118>(StaticColumns10);
constexpr auto DynamicSpan10 = SpanTable<10, 118>(DynamicColumns10);
// Entry i is bit i of taken; the first numbers are the four corner cells, CellOf(8, 0, 0) = 11 up
// to CellOf(8, 7, 7) = 88.
constexpr TCornerNeighbours Corners8[4] = {
    {11, 12, 21, 22}, {18, 17, 28, 27}, {81, 82, 71, 72}, {88, 87, 78, 77}};
// Same order on 10 x 10, corners 13, 22, 121 and 130.
constexpr TCornerNeighbours Corners10[4] = {
    {13, 14, 25, 26}, {22, 21, 34, 33}, {121, 122, 109, 110}, {130, 129, 118, 117}};
} // namespace

const std::array<std::int32_t, 78> StaticWeights8 = StaticSpan8;
const std::array<std::int32_t, 78> DynamicWeights8 = DynamicSpan8;
const std::array<std::int32_t, 118> StaticWeights10 = StaticSpan10;
const std::array<std::int32_t, 118> DynamicWeights10 = DynamicSpan10;
const TCornerNeighbours CornerNeighbours8[4] = {Corners8[0], Corners8[1], Corners8[2], Corners8[3]};
const TCornerNeighbours CornerNeighbours10[4] = {Corners10[0], Corners10[1], Corners10[2], Corners10[3]};

// Built while compiling, so no other table built at start-up can see them unfilled.
constinit const TWeightTables<Geometry8> WeightTables8 =
    BuildWeightTables<Geometry8>(StaticSpan8, DynamicSpan8, Corners8);
constinit const TWeightTables<Geometry10> WeightTables10 =
    BuildWeightTables<Geometry10>(StaticSpan10, DynamicSpan10, Corners10);

// Thin wrappers with no state of their own: each converts the board for its size and evaluates it.
std::int32_t Evaluate8(const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return EvaluateBoard<Geometry8>(board, me, him);
}
std::int32_t Evaluate10(const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return EvaluateBoard<Geometry10>(board, me, him);
}
std::int32_t FinalScore8(const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return FinalScoreBoard<Geometry8>(board, me, him);
}
std::int32_t FinalScore10(const tBoard &board, std::uint8_t me, std::uint8_t him)
{
    return FinalScoreBoard<Geometry10>(board, me, him);
}
