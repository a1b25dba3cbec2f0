// Small text forms of game data carried by the network messages: the whole position as one string,
// and one character per move coordinate.
#pragma once

#include "engine/engine_unit.h"

#include <string>

// The board as size x size characters, column by column (column A from the top row down, then column B,
// ...): "w" for colour 2, "b" for colour 3, "+" for any other cell. Any size but 8 uses the 10 x 10 layout,
// as the engine routine set does.
std::string BoardToString(const tBoard &board, std::int32_t size);
// The text of Boards[0] for the current BoardSize.
std::string BoardToString();

// A coordinate 0..9 as its decimal digit; any other value gives '?', which HexValue refuses.
char HexDigit(std::int32_t value);
// '0'..'9' give 0..9; any other character gives -1, so a reader can refuse a malformed message.
std::int32_t HexValue(char c);
