// The LZHUF decoder: LZSS over a 4096-byte ring with adaptive Huffman coding of the literal and length
// symbols, and a fixed code for the upper bits of match distances.
//
// A packed resource is a 4-byte unpacked size (unsigned, little-endian) followed by one stream. The
// program only unpacks; the matching coder lives with the asset tools.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// A stream or a packed resource that cannot be decoded: what() gives the reason.
class ELzhError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

constexpr int LzhRingSize = 4096;            // positions are taken modulo this
constexpr int LzhLookAhead = 60;             // the longest match
constexpr int LzhThreshold = 2;              // a match is at least LzhThreshold + 1 bytes long
constexpr int LzhSymbols = 314;              // 0..255 literal bytes, 256..313 matches of 3..60 bytes
constexpr int LzhNodes = 2 * LzhSymbols - 1; // 627; the root is node LzhNodes - 1
constexpr int LzhRoot = LzhNodes - 1;
constexpr std::uint16_t LzhMaxFreq = 0x8000;           // the tree is rebuilt when the root's count reaches it
constexpr int LzhPreFill = LzhRingSize - LzhLookAhead; // ring bytes 0..4035 start as blanks
constexpr std::uint8_t LzhBlank = 0x20;

// The largest unpacked size a packed resource may claim; anything above is refused as absurd.
constexpr std::uint32_t LzhMaxUnpacked = 64u << 20;

// Distance codes, indexed by the first 8 bits of a code: the upper 6 bits of the distance (times 64)
// and the length of their code in bits.
extern const std::array<std::uint16_t, 256> LzhPosCode;
extern const std::array<std::uint16_t, 256> LzhPosLen;

// The adaptive Huffman tree that coder and decoder keep in step. Node k's children are the nodes
// LzhSon[k] and LzhSon[k] + 1; a son value of LzhNodes or more marks a leaf for symbol
// (value - LzhNodes). LzhParent[LzhNodes + c] is the leaf node of symbol c. Frequencies never decrease
// along the node order, and LzhFreq[LzhNodes] is a 0xFFFF sentinel.
struct TLzhTree {
    std::array<std::uint16_t, LzhNodes + 1> LzhFreq{};
    std::array<std::uint16_t, LzhNodes> LzhSon{};
    std::array<std::uint16_t, LzhNodes + LzhSymbols> LzhParent{};

    // The tree at the start of a stream: every symbol seen once.
    void LzhStartHuff();
    // Counts one more use of symbol c (0..313), rebuilding first when the root has reached LzhMaxFreq.
    void LzhUpdate(int c);
    // Halves every count and rebuilds the tree from its leaves.
    void LzhReconst();
};

// Decodes one whole stream from input into output, writing exactly output.size() bytes. A stream made
// by the matching coder ends on its last byte; one input byte beyond it may be fetched and its bits
// are never used. Bytes after the stream are not read, and an empty output reads nothing. Throws
// ELzhError, having read only inside input and written only inside output, when the stream runs out
// before the output is full or when a match would run past the end of the output.
void LzhDecode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// The unpacked size a packed resource claims. Throws ELzhError when the resource is shorter than its
// size field or the size is absurd.
std::uint32_t PackedUnpackedSize(std::span<const std::uint8_t> packed);

// Unpacks a packed resource into dest, which must be exactly as large as the size it claims. Throws
// ELzhError when it is not, or when the stream does not decode to exactly that many bytes.
void UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest);
