/*
 * Builds LZHUF streams: a greedy LZSS matcher finds repeats in a text that begins with the
 * decoder's blank ring fill. A hash table with chains finds candidate matches. Each literal or
 * match length goes out as an adaptive Huffman code from a shared tree, and each match distance as
 * a table code plus 6 raw bits. The codes go through a bit writer that packs them most significant
 * bit first. PackBytes puts the data's size in front of the stream.
 */
#include "lzhuf_encoder.h"

#include "presentation/lzh32.h"

#include <algorithm>
#include <array>

namespace
{

class TBitWriter
{
  public:
    // Appends the low `bits` bits of value, most significant first.
    void Put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            // Bits enter the byte from the right, so the first bit written ends up as the byte's
            // top bit.
            current = static_cast<std::uint8_t>(current << 1 | ((value >> i) & 1));
            if (++filled == 8) {
                out.push_back(current);
                current = 0;
                filled = 0;
            }
        }
    }
    // Pads the last byte with zero bits.
    std::vector<std::uint8_t> Finish()
    {
        // For example, 3 leftover bits 101 become 10100000.
        if (filled) out.push_back(static_cast<std::uint8_t>(current << (8 - filled)));
        filled = 0;
        return std::move(out);
    }

  private:
    std::vector<std::uint8_t> out;
    std::uint8_t current = 0;
    int filled = 0;
};

// The code of the upper 6 bits of a distance: the first byte value the decoder maps to them, cut to
// the code's length.
struct TPosCode {
    std::uint32_t bits;
    int length;
};
std::array<TPosCode, 64> MakePosCodes()
{
    std::array<TPosCode, 64> codes{};
    // The loop runs from 255 down, so the lowest byte value mapped to each high slot is the one
    // kept. For example, a byte 0x40 with length 4 gives code 0x40 >> 4 = 4, sent as 0100.
    for (int b = 255; b >= 0; --b) {
        const auto i = static_cast<std::size_t>(b);
        const int length = LzhDistanceBits[i];
        codes[LzhDistanceHigh[i] >> 6] = {static_cast<std::uint32_t>(b) >> (8 - length), length};
    }
    return codes;
}

class TLzhEncoder
{
  public:
    explicit TLzhEncoder(std::span<const std::uint8_t> data)
    {
        // The ring as the decoder starts it, then the data: virtual position v sits at ring v mod 4096.
        text.assign(LzhPreFill, LzhBlank);
        text.insert(text.end(), data.begin(), data.end());
        prev.assign(text.size(), -1);
        head.assign(std::size_t{1} << HashBits, -1);
    }

    std::vector<std::uint8_t> Encode()
    {
        // The blanks are put in the hash, so early data can match against the ring's starting
        // contents.
        for (std::size_t v = 0; v < LzhPreFill; ++v)
            Insert(v);
        std::size_t cur = LzhPreFill;
        while (cur < text.size()) {
            const auto [length, from] = LongestMatch(cur);
            if (length < LzhShortestMatch) {
                EncodeChar(text[cur]);
                Insert(cur++);
                continue;
            }
            // The length becomes a symbol above the 256 byte values; a match 2 longer than
            // LzhShortestMatch is symbol 258.
            EncodeChar(static_cast<int>(length) - LzhShortestMatch + 256);
            // The distance is stored minus one; for example, cur 5000 and from 4990 give 9.
            EncodePosition(cur - from - 1);
            // Every matched position is hashed, so later searches can find matches starting inside
            // this one.
            for (std::size_t k = 0; k < length; ++k)
                Insert(cur++);
        }
        return writer.Finish();
    }

  private:
    static constexpr int HashBits = 15;
    static constexpr int MaxChain = 512;

    std::size_t Hash(std::size_t v) const
    {
        return ((text[v] << 10) ^ (text[v + 1] << 5) ^ text[v + 2]) & ((1u << HashBits) - 1);
    }

    void Insert(std::size_t v)
    {
        // A position without two more bytes after it has no 3-byte key, so it is not hashed.
        if (v + 2 >= text.size()) return;
        const std::size_t h = Hash(v);
        prev[v] = head[h];
        head[h] = static_cast<std::ptrdiff_t>(v);
    }

    struct TMatch {
        std::size_t length;
        std::size_t from;
    };
    TMatch LongestMatch(std::size_t cur) const
    {
        TMatch best{0, 0};
        // A match is capped by the look-ahead and by the bytes that are left.
        const std::size_t limit = std::min<std::size_t>(LzhLookAhead, text.size() - cur);
        if (limit < LzhShortestMatch) return best;
        int chain = MaxChain;
        // Chains run from the newest position to older ones, and at most MaxChain candidates are
        // tried.
        for (std::ptrdiff_t q = head[Hash(cur)]; q >= 0 && chain-- > 0;
             q = prev[static_cast<std::size_t>(q)]) {
            const auto from = static_cast<std::size_t>(q);
            // Chain positions only get older, so once one is farther back than the ring, all the
            // rest are too.
            if (cur - from > LzhRingSize) break;
            std::size_t k = 0;
            while (k < limit && text[from + k] == text[cur + k])
                ++k;
            // Only a strictly longer match replaces the best one, so among equal lengths the
            // nearest is kept.
            if (k > best.length) {
                best = {k, from};
                if (k == limit) break;
            }
        }
        return best;
    }

    void EncodeChar(int symbol)
    {
        // The path from the symbol's leaf up to the root, sent from the root down.
        std::array<std::uint8_t, LzhNodes> path{};
        int depth = 0;
        for (int slot = tree.LeafOf(symbol); slot != LzhRoot;) {
            const int parent = tree.Above(slot);
            // Subtracting the parent's first child gives 0 or 1, the branch that leads to this
            // slot.
            path[static_cast<std::size_t>(depth++)] = static_cast<std::uint8_t>(slot - tree.Below(parent));
            slot = parent;
        }
        while (depth > 0)
            writer.Put(path[static_cast<std::size_t>(--depth)], 1);
        // The tree is updated only after the code is written, so this symbol was sent with the
        // tree as it was before the update.
        tree.Count(symbol);
    }

    void EncodePosition(std::size_t distance)
    {
        static const std::array<TPosCode, 64> codes = MakePosCodes();
        // distance >> 6 indexes the 64 codes, so the distance must be below 4096. For example, 200
        // gives slot 3 and low bits 8.
        const TPosCode &code = codes[distance >> 6];
        writer.Put(code.bits, code.length);
        writer.Put(static_cast<std::uint32_t>(distance & 63), 6);
    }

    std::vector<std::uint8_t> text;
    std::vector<std::ptrdiff_t> prev;
    std::vector<std::ptrdiff_t> head;
    TLzhCodeTree tree;
    TBitWriter writer;
};

} // namespace

std::vector<std::uint8_t> LzhEncode(std::span<const std::uint8_t> data)
{
    return TLzhEncoder(data).Encode();
}

std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> data)
{
    const auto n = static_cast<std::uint32_t>(data.size());
    // For example, a size of 70000 (0x11170) is written as the bytes 70 11 01 00.
    std::vector<std::uint8_t> packed = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                        static_cast<std::uint8_t>(n >> 16),
                                        static_cast<std::uint8_t>(n >> 24)};
    const std::vector<std::uint8_t> stream = LzhEncode(data);
    packed.insert(packed.end(), stream.begin(), stream.end());
    return packed;
}
