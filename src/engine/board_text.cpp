/*
 * Turns a framed board into one character per playing cell, column by column, and maps single
 * coordinates 0..9 to digit characters and back.
 */
#include "engine/board_text.h"

std::string BoardToString(const tBoard &board, std::int32_t size)
{
    const std::int32_t layout = size == 8 ? 8 : 10;
    std::string text;
    text.reserve(static_cast<std::size_t>(layout * layout));
    for (std::int32_t x = 0; x < layout; ++x)
        for (std::int32_t y = 0; y < layout; ++y) {
            // Example on 8 x 8: x = 1, y = 0 is cell 21 and text position 8.
            const std::uint8_t cell = board[static_cast<std::size_t>(CellOf(layout, x, y))];
            text += cell == White ? 'w' : cell == Black ? 'b' : '+';
        }
    return text;
}

std::string BoardToString()
{
    return BoardToString(Boards[0], BoardSize);
}

char HexDigit(std::int32_t value)
{
    if (value < 0 || value > 9) return '?';
    return static_cast<char>('0' + value);
}

std::int32_t HexValue(char c)
{
    if (c < '0' || c > '9') return -1;
    return c - '0';
}
