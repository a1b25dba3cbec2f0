#include "presentation/lzh32.h"

#include <algorithm>
#include <string>

namespace
{

struct TDistanceTables {
    std::array<std::uint16_t, 256> high{};
    std::array<std::uint16_t, 256> bits{};
};

// The upper 6 bits u of a distance get a code of 3 to 8 bits: the shorter codes go to the nearer
// distances. Each u takes 2^(8 - length) consecutive first-byte values, in increasing order of u.
constexpr TDistanceTables MakeDistanceTables()
{
    TDistanceTables t;
    int first = 0;
    for (int u = 0; u < 64; ++u) {
        const int bits = u < 1 ? 3 : u < 4 ? 4 : u < 12 ? 5 : u < 24 ? 6 : u < 48 ? 7 : 8;
        for (int k = 0; k < 1 << (8 - bits); ++k, ++first) {
            t.high[static_cast<std::size_t>(first)] = static_cast<std::uint16_t>(u << 6);
            t.bits[static_cast<std::size_t>(first)] = static_cast<std::uint16_t>(bits);
        }
    }
    return t;
}
constexpr TDistanceTables DistanceTables = MakeDistanceTables();
static_assert(DistanceTables.high[0x1F] == 0 && DistanceTables.high[0x20] == 64 &&
              DistanceTables.high[0xFF] == 63 << 6);

// Most bytes one input byte can stand for: a match of 60 bytes costs at least one bit.
constexpr std::size_t MaxExpansion = 8 * LzhLookAhead;

// The stream as a sequence of bits, most significant bit of each byte first. Reading past the end gives
// zero bits without touching memory; the decoder asks afterwards whether it has used any of them.
class TStreamBits
{
  public:
    explicit TStreamBits(std::span<const std::uint8_t> input) : input(input) {}

    unsigned Take(int count)
    {
        unsigned value = 0;
        for (int k = 0; k < count; ++k, ++position) {
            const std::size_t byte = position / 8;
            const unsigned bit = byte < input.size() ? input[byte] >> (7 - position % 8) & 1u : 0u;
            value = value << 1 | bit;
        }
        return value;
    }

    bool PastTheEnd() const { return position > input.size() * 8; }

  private:
    std::span<const std::uint8_t> input;
    std::size_t position = 0; // in bits
};

// What a match copies from: position `at` of the output where at >= 0, and before the output the
// history a stream starts with, LzhPreFill blanks right before it and zeros before those.
std::uint8_t Earlier(std::span<const std::uint8_t> output, std::ptrdiff_t at)
{
    if (at >= 0) return output[static_cast<std::size_t>(at)];
    return at >= -LzhPreFill ? LzhBlank : 0;
}

class TStreamReader
{
  public:
    explicit TStreamReader(std::span<const std::uint8_t> input) : bits(input) {}

    // A literal byte (0..255) or a match (256 and up), found by walking the code tree down from its root.
    int Symbol()
    {
        int slot = LzhRoot;
        while (!tree.IsLeaf(slot))
            slot = tree.Below(slot) + static_cast<int>(bits.Take(1));
        const int symbol = tree.Below(slot);
        tree.Count(symbol);
        return symbol;
    }

    // How many bytes a match reaches back, minus one: the first byte selects the upper 6 bits and the
    // length of their code; what that byte has left over begins the lower 6 bits.
    std::size_t Distance()
    {
        const unsigned first = bits.Take(8);
        const int more = DistanceTables.bits[first] - 2;
        const unsigned low = (first << more | bits.Take(more)) & 63u;
        return DistanceTables.high[first] | low;
    }

    // The stream must hold every bit used so far.
    void Check() const
    {
        if (bits.PastTheEnd())
            throw ELzhError("LZHUF stream: the data ends before the unpacked size is reached");
    }

  private:
    TStreamBits bits;
    TLzhCodeTree tree;
};

} // namespace

const std::array<std::uint16_t, 256> LzhDistanceHigh = DistanceTables.high;
const std::array<std::uint16_t, 256> LzhDistanceBits = DistanceTables.bits;

TLzhCodeTree::TLzhCodeTree()
{
    for (int symbol = 0; symbol < LzhSymbols; ++symbol) {
        slots[Index(symbol)].weight = 1;
        Hang(symbol, true, static_cast<std::uint16_t>(symbol));
    }
    BuildAboveLeaves();
}

void TLzhCodeTree::Hang(int to, bool leaf, std::uint16_t below)
{
    TSlot &slot = slots[Index(to)];
    slot.leaf = leaf;
    slot.below = below;
    const auto up = static_cast<std::uint16_t>(to);
    if (leaf) {
        leafSlot[below] = up;
    } else {
        slots[below].above = up;
        slots[below + 1u].above = up;
    }
}

void TLzhCodeTree::BuildAboveLeaves()
{
    // Huffman's rule on a list that stays sorted: the two lightest nodes not yet joined are always the
    // next two slots, and their parent goes after every node that is no heavier than it.
    for (int joined = 0, filled = LzhSymbols; filled < LzhNodes; joined += 2, ++filled) {
        const auto weight = static_cast<std::uint16_t>(Weight(joined) + Weight(joined + 1));
        const auto end = slots.begin() + filled;
        const auto at = std::upper_bound(slots.begin(), end, weight,
                                         [](std::uint16_t w, const TSlot &s) { return w < s.weight; });
        std::move_backward(at, end, end + 1);
        at->weight = weight;
        at->leaf = false;
        at->below = static_cast<std::uint16_t>(joined);
    }
    // Slots have moved: point every child and leaf at where its parent and itself now are.
    for (int slot = 0; slot < LzhNodes; ++slot)
        Hang(slot, IsLeaf(slot), slots[Index(slot)].below);
    slots[LzhRoot].above = 0;
}

void TLzhCodeTree::HalveWeights()
{
    int leaves = 0;
    for (const TSlot &slot : slots) {
        if (!slot.leaf) continue;
        TSlot &kept = slots[Index(leaves++)];
        kept.weight = static_cast<std::uint16_t>((slot.weight + 1) / 2);
        kept.leaf = true;
        kept.below = slot.below;
    }
    BuildAboveLeaves();
}

void TLzhCodeTree::Exchange(int a, int b)
{
    const TSlot first = slots[Index(a)];
    const TSlot second = slots[Index(b)];
    Hang(a, second.leaf, second.below);
    Hang(b, first.leaf, first.below);
}

void TLzhCodeTree::Count(int symbol)
{
    if (Weight(LzhRoot) == LzhMaxFreq) HalveWeights();
    int slot = LeafOf(symbol);
    while (slot != LzhRoot) {
        // The last slot of this weight: no node above it is heavier by less than one.
        int last = slot;
        while (Weight(last + 1) == Weight(slot))
            ++last;
        if (last != slot) {
            Exchange(slot, last);
            slot = last;
        }
        ++slots[Index(slot)].weight;
        slot = Above(slot);
    }
    ++slots[LzhRoot].weight;
}

void LzhDecode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    if (output.size() / MaxExpansion > input.size())
        throw ELzhError("LZHUF stream: " + std::to_string(input.size()) + " bytes cannot hold " +
                        std::to_string(output.size()) + " unpacked bytes");
    // Decoding stops at the unpacked size: whatever follows the stream is not looked at, and a count of 0
    // reads nothing at all.
    TStreamReader reader(input);
    std::size_t done = 0;
    while (done < output.size()) {
        const int symbol = reader.Symbol();
        if (symbol < 256) {
            reader.Check();
            output[done++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        const std::size_t back = reader.Distance() + 1;
        reader.Check();
        const auto length = static_cast<std::size_t>(symbol - 256 + LzhShortestMatch);
        if (length > output.size() - done)
            throw ELzhError("LZHUF stream: a match runs past the end of the unpacked data");
        // One byte after the other: a match that reaches back less than its length repeats what it has
        // just written.
        auto from = static_cast<std::ptrdiff_t>(done) - static_cast<std::ptrdiff_t>(back);
        for (std::size_t k = 0; k < length; ++k)
            output[done++] = Earlier(output, from++);
    }
}

std::uint32_t PackedUnpackedSize(std::span<const std::uint8_t> packed)
{
    if (packed.size() < 4) throw ELzhError("packed data: shorter than its 4-byte size field");
    const std::uint32_t size =
        static_cast<std::uint32_t>(packed[0]) | static_cast<std::uint32_t>(packed[1]) << 8 |
        static_cast<std::uint32_t>(packed[2]) << 16 | static_cast<std::uint32_t>(packed[3]) << 24;
    if (size > LzhMaxUnpacked)
        throw ELzhError("packed data: an unpacked size of " + std::to_string(size) + " bytes is absurd");
    return size;
}

void UnpackBytes(std::span<const std::uint8_t> packed, std::span<std::uint8_t> dest)
{
    const std::uint32_t size = PackedUnpackedSize(packed);
    if (size != dest.size())
        throw ELzhError("packed data: it unpacks to " + std::to_string(size) + " bytes where " +
                        std::to_string(dest.size()) + " are expected");
    LzhDecode(packed.subspan(4), dest);
}
