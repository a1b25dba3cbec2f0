// The board text of the network board message and the one-character move coordinates.
#include "engine/board_text.h"
#include "engine/engine_unit.h"
#include "engine/new_game.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// The text of size x size characters with w and b at the given 0-based positions.
std::string TextWith(std::int32_t size, std::initializer_list<int> white, std::initializer_list<int> black)
{
    std::string text(static_cast<std::size_t>(size * size), '+');
    for (int k : white)
        text[static_cast<std::size_t>(k)] = 'w';
    for (int k : black)
        text[static_cast<std::size_t>(k)] = 'b';
    return text;
}

TEST(BoardTextTest, StartPositionsColumnByColumn)
{
    BoardSize = 10;
    NewGame();
    EXPECT_EQ(BoardToString(), TextWith(10, {44, 55}, {45, 54})); // cells 65, 78 and 66, 77

    BoardSize = 8;
    NewGame();
    EXPECT_EQ(BoardToString(), TextWith(8, {27, 36}, {28, 35})); // cells 44, 55 and 45, 54
    // The character of column x, row y is at x * size + y.
    Boards[0][CellOf(8, 2, 5)] = Black;
    Boards[0][CellOf(8, 7, 0)] = White;
    EXPECT_EQ(BoardToString(), TextWith(8, {27, 36, 7 * 8 + 0}, {28, 35, 2 * 8 + 5}));
}

TEST(BoardTextTest, CoordinateCharacters)
{
    for (std::int32_t v = 0; v <= 9; ++v) {
        EXPECT_EQ(HexDigit(v), static_cast<char>('0' + v));
        EXPECT_EQ(HexValue(HexDigit(v)), v);
    }
    EXPECT_EQ(HexDigit(7), '7');
    EXPECT_EQ(HexValue('7'), 7);
    // Out of range on either side: the writer gives a character the reader refuses.
    for (std::int32_t v : {-1, 10, 15, 1000})
        EXPECT_EQ(HexValue(HexDigit(v)), -1) << v;
    for (char c : {'a', 'A', 'F', '/', ':', ' ', '\0', '\xff'})
        EXPECT_EQ(HexValue(c), -1) << static_cast<int>(c);
}

} // namespace
