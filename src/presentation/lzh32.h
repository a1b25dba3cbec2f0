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

constexpr int LzhRingSize = 4096;            // a match reaches back at most this far
constexpr int LzhLookAhead = 60;             // the longest match
constexpr int LzhShortestMatch = 3;          // the shortest match
constexpr int LzhSymbols = 314;              // 0..255 literal bytes, 256..313 matches of 3..60 bytes
constexpr int LzhNodes = 2 * LzhSymbols - 1; // 627 nodes in the code tree
constexpr int LzhRoot = LzhNodes - 1;        // the root's slot
constexpr std::uint16_t LzhMaxFreq = 0x8000; // the root's weight at which the weights are halved
// Before the data, a match may reach into this many blanks; the 60 bytes before those are zeros.
constexpr int LzhPreFill = LzhRingSize - LzhLookAhead;
constexpr std::uint8_t LzhBlank = 0x20;

// The largest unpacked size a packed resource may claim; anything above is refused as absurd.
constexpr std::uint32_t LzhMaxUnpacked = 64u << 20;

// How the upper 6 bits of a match distance are coded, looked up by the first 8 bits that follow the
// match's symbol: LzhDistanceHigh gives those 6 bits already shifted into place (times 64), and
// LzhDistanceBits the length of their code (3 to 8 bits). The low 6 bits of the distance come next,
// plain: the bits of the first byte the code leaves over, then as many further bits as it needs.
extern const std::array<std::uint16_t, 256> LzhDistanceHigh;
extern const std::array<std::uint16_t, 256> LzhDistanceBits;

// The adaptive code of the literal and match-length symbols, which coder and decoder keep in step.
//
// The tree's LzhNodes nodes sit in slots sorted by weight, lightest first, with the root in the last
// slot (LzhRoot). An inner node's two children always share neighbouring slots, so a node names only its
// first child; walking down, bit 0 takes the first child and bit 1 the second. Every count keeps the
// order: before a node gains weight it trades places (with everything below it) with the last slot of
// its weight, so that the one step up cannot pass a heavier node. When the root's weight reaches
// LzhMaxFreq every leaf's weight is halved, rounded up, and the inner nodes are built again from the
// leaves.
class TLzhCodeTree
{
  public:
    // The tree a stream starts with: every symbol seen once.
    TLzhCodeTree();

    // One more use of symbol (0..LzhSymbols - 1).
    void Count(int symbol);

    std::uint16_t Weight(int slot) const { return slots[Index(slot)].weight; }
    bool IsLeaf(int slot) const { return slots[Index(slot)].leaf; }
    // A leaf's symbol, or an inner node's first child (the second is the slot after it).
    int Below(int slot) const { return slots[Index(slot)].below; }
    // The slot above; for the root, 0.
    int Above(int slot) const { return slots[Index(slot)].above; }
    int LeafOf(int symbol) const { return leafSlot[Index(symbol)]; }

  private:
    struct TSlot {
        std::uint16_t weight = 0;
        std::uint16_t below = 0;
        std::uint16_t above = 0;
        bool leaf = false;
    };
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    // Lays the leaves (already in slots 0..LzhSymbols - 1, in weight order) out as a whole tree.
    void BuildAboveLeaves();
    void HalveWeights();
    // Makes slot `to` hold a leaf (below: its symbol) or an inner node (below: its first child), and
    // points whatever hangs there back up at `to`.
    void Hang(int to, bool leaf, std::uint16_t below);
    // Trades what hangs below two slots of the same weight.
    void Exchange(int a, int b);

    std::array<TSlot, LzhNodes> slots{};
    std::array<std::uint16_t, LzhSymbols> leafSlot{};
};

// Decodes one whole stream from input into output, writing exactly output.size() bytes. A stream made
// by the matching coder ends on its last byte. Bytes after the stream are not read, and an empty output
// reads nothing. Throws
// ELzhError, having read only inside input and written only inside output, when the stream runs out
// before the output is full or when a match would run past the end of the output.
void LzhDecode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// The unpacked size a packed resource claims. Throws ELzhError when the resource is shorter than its
// size field or the size is absurd.
std::uint32_t PackedUnpackedSize(std::span<const std::uint8_t> packed);

// Unpacks a packed resource into dest, which must be exactly as large as the size it claims. Throws
// ELzhError when it is not, or when the stream does not decode to exactly that many bytes.
void UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest);
