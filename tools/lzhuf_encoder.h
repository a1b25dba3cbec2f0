// The LZHUF coder that makes the program's packed resources: greedy LZSS matching over the same
// 4096-byte ring the decoder keeps (blanks before the data), with the adaptive Huffman tree and the
// distance codes of the decoder (presentation/lzh32.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One stream that LzhDecode turns back into data, ending on its last byte.
std::vector<std::uint8_t> LzhEncode(std::span<const std::uint8_t> data);

// A packed resource: the 4-byte little-endian size of data, then its stream.
std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> data);
