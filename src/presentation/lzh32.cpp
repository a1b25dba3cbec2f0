#include "presentation/lzh32.h"

#include <algorithm>
#include <string>

namespace
{

struct TPosTables {
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint16_t, 256> len{};
};

// The upper 6 bits u of a distance get a code of 3 to 8 bits: the shorter codes go to the nearer
// distances. Each u takes 2^(8 - length) consecutive first-byte values, in increasing order of u.
constexpr TPosTables MakePosTables()
{
    TPosTables t;
    int first = 0;
    for (int u = 0; u < 64; ++u) {
        const int bits = u < 1 ? 3 : u < 4 ? 4 : u < 12 ? 5 : u < 24 ? 6 : u < 48 ? 7 : 8;
        for (int k = 0; k < 1 << (8 - bits); ++k, ++first) {
            t.code[static_cast<std::size_t>(first)] = static_cast<std::uint16_t>(u << 6);
            t.len[static_cast<std::size_t>(first)] = static_cast<std::uint16_t>(bits);
        }
    }
    return t;
}
constexpr TPosTables PosTables = MakePosTables();
static_assert(PosTables.code[0x1F] == 0 && PosTables.code[0x20] == 64 && PosTables.code[0xFF] == 63 << 6);

// Most bytes one input byte can stand for: a match of 60 bytes costs at least one bit.
constexpr std::size_t MaxExpansion = 8 * LzhLookAhead;

// Reads the stream most significant bit first, refilling the 16-bit buffer one byte at a time whenever
// 8 or fewer bits are left, so it always holds one byte more than it needs. Past the end of the input it
// supplies zero bytes and counts them: the decoder refuses a stream as soon as it has used one of their
// bits.
class TLzhBitReader
{
  public:
    explicit TLzhBitReader(std::span<const std::uint8_t> input) : input(input) {}

    int LzhGetBit()
    {
        Refill();
        const int bit = buffer >> 15;
        buffer = static_cast<std::uint16_t>(buffer << 1);
        --count;
        return bit;
    }

    int LzhGetByte()
    {
        Refill();
        const int byte = buffer >> 8;
        buffer = static_cast<std::uint16_t>(buffer << 8);
        count -= 8;
        return byte;
    }

    // Bits handed out so far.
    std::size_t UsedBits() const { return fetched * 8 - static_cast<std::size_t>(count); }
    bool Overrun() const { return UsedBits() > input.size() * 8; }

  private:
    void Refill()
    {
        if (count > 8) return;
        const std::uint8_t next = fetched < input.size() ? input[fetched] : 0;
        ++fetched;
        buffer = static_cast<std::uint16_t>(buffer | next << (8 - count));
        count += 8;
    }

    std::span<const std::uint8_t> input;
    std::size_t fetched = 0;
    std::uint16_t buffer = 0;
    int count = 0;
};

class TLzhDecoder
{
  public:
    explicit TLzhDecoder(std::span<const std::uint8_t> input) : reader(input) {}

    void Decode(std::span<std::uint8_t> output)
    {
        tree.LzhStartHuff();
        std::fill_n(ring.begin(), LzhPreFill, LzhBlank);
        std::size_t r = LzhPreFill;
        std::size_t n = 0;
        while (n < output.size()) {
            const int c = LzhDecodeChar();
            if (c < 256) {
                CheckInput();
                output[n++] = static_cast<std::uint8_t>(c);
                ring[r] = static_cast<std::uint8_t>(c);
                r = (r + 1) & (LzhRingSize - 1);
                continue;
            }
            const std::size_t start = (r - LzhDecodePosition() - 1) & (LzhRingSize - 1);
            CheckInput();
            const std::size_t length = static_cast<std::size_t>(c - 255 + LzhThreshold);
            if (length > output.size() - n)
                throw ELzhError("LZHUF stream: a match runs past the end of the unpacked data");
            // Byte by byte, in order: a match may repeat the bytes it is writing.
            for (std::size_t k = 0; k < length; ++k) {
                const std::uint8_t b = ring[(start + k) & (LzhRingSize - 1)];
                output[n++] = b;
                ring[r] = b;
                r = (r + 1) & (LzhRingSize - 1);
            }
        }
    }

  private:
    int LzhDecodeChar()
    {
        int c = tree.LzhSon[LzhRoot];
        while (c < LzhNodes)
            c = tree.LzhSon[static_cast<std::size_t>(c + reader.LzhGetBit())];
        c -= LzhNodes;
        tree.LzhUpdate(c);
        return c;
    }

    std::size_t LzhDecodePosition()
    {
        const int first = reader.LzhGetByte();
        int i = first;
        for (int n = PosTables.len[static_cast<std::size_t>(first)] - 2; n > 0; --n)
            i = ((i << 1) + reader.LzhGetBit()) & 0xFFFF;
        return PosTables.code[static_cast<std::size_t>(first)] | static_cast<std::size_t>(i & 63);
    }

    void CheckInput() const
    {
        if (reader.Overrun())
            throw ELzhError("LZHUF stream: the data ends before the unpacked size is reached");
    }

    TLzhBitReader reader;
    TLzhTree tree;
    std::array<std::uint8_t, LzhRingSize> ring{};
};

} // namespace

const std::array<std::uint16_t, 256> LzhPosCode = PosTables.code;
const std::array<std::uint16_t, 256> LzhPosLen = PosTables.len;

void TLzhTree::LzhStartHuff()
{
    for (int c = 0; c < LzhSymbols; ++c) {
        LzhFreq[static_cast<std::size_t>(c)] = 1;
        LzhSon[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(c + LzhNodes);
        LzhParent[static_cast<std::size_t>(c + LzhNodes)] = static_cast<std::uint16_t>(c);
    }
    for (std::size_t i = 0, j = LzhSymbols; j < LzhNodes; i += 2, ++j) {
        LzhFreq[j] = static_cast<std::uint16_t>(LzhFreq[i] + LzhFreq[i + 1]);
        LzhSon[j] = static_cast<std::uint16_t>(i);
        LzhParent[i] = LzhParent[i + 1] = static_cast<std::uint16_t>(j);
    }
    LzhFreq[LzhNodes] = 0xFFFF;
    LzhParent[LzhRoot] = 0;
}

void TLzhTree::LzhUpdate(int symbol)
{
    if (LzhFreq[LzhRoot] == LzhMaxFreq) LzhReconst();
    std::size_t c = LzhParent[static_cast<std::size_t>(symbol + LzhNodes)];
    do {
        const std::uint16_t k = ++LzhFreq[c];
        if (k > LzhFreq[c + 1]) {
            // Move the node past the run of nodes it now outweighs, keeping the order.
            std::size_t l = c + 1;
            while (k > LzhFreq[l])
                ++l;
            --l;
            LzhFreq[c] = LzhFreq[l];
            LzhFreq[l] = k;

            const std::uint16_t i = LzhSon[c];
            LzhParent[i] = static_cast<std::uint16_t>(l);
            if (i < LzhNodes) LzhParent[i + 1u] = static_cast<std::uint16_t>(l);

            const std::uint16_t j = LzhSon[l];
            LzhSon[l] = i;
            LzhParent[j] = static_cast<std::uint16_t>(c);
            if (j < LzhNodes) LzhParent[j + 1u] = static_cast<std::uint16_t>(c);
            LzhSon[c] = j;

            c = l;
        }
        c = LzhParent[c];
    } while (c != 0);
}

void TLzhTree::LzhReconst()
{
    // The leaves, in node order, with their counts halved (rounded up).
    std::size_t j = 0;
    for (std::size_t i = 0; i < LzhNodes; ++i) {
        if (LzhSon[i] >= LzhNodes) {
            LzhFreq[j] = static_cast<std::uint16_t>((LzhFreq[i] + 1) / 2);
            LzhSon[j] = LzhSon[i];
            ++j;
        }
    }
    // The inner nodes, each inserted where its count keeps the order.
    for (std::size_t i = 0, n = LzhSymbols; n < LzhNodes; i += 2, ++n) {
        const std::uint16_t f = static_cast<std::uint16_t>(LzhFreq[i] + LzhFreq[i + 1]);
        LzhFreq[n] = f;
        std::size_t k = n - 1;
        while (f < LzhFreq[k])
            --k;
        ++k;
        std::copy_backward(LzhFreq.begin() + static_cast<std::ptrdiff_t>(k),
                           LzhFreq.begin() + static_cast<std::ptrdiff_t>(n),
                           LzhFreq.begin() + static_cast<std::ptrdiff_t>(n + 1));
        std::copy_backward(LzhSon.begin() + static_cast<std::ptrdiff_t>(k),
                           LzhSon.begin() + static_cast<std::ptrdiff_t>(n),
                           LzhSon.begin() + static_cast<std::ptrdiff_t>(n + 1));
        LzhFreq[k] = f;
        LzhSon[k] = static_cast<std::uint16_t>(i);
    }
    for (std::size_t i = 0; i < LzhNodes; ++i) {
        const std::uint16_t k = LzhSon[i];
        LzhParent[k] = static_cast<std::uint16_t>(i);
        if (k < LzhNodes) LzhParent[k + 1u] = static_cast<std::uint16_t>(i);
    }
}

void LzhDecode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    if (output.size() / MaxExpansion > input.size())
        throw ELzhError("LZHUF stream: " + std::to_string(input.size()) + " bytes cannot hold " +
                        std::to_string(output.size()) + " unpacked bytes");
    // Decoding stops at the unpacked size: whatever follows the stream is not looked at, and a count of 0
    // reads nothing at all.
    TLzhDecoder decoder(input);
    decoder.Decode(output);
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
