// The LZHUF decoder: streams made by the asset coder come back byte for byte, hand-made streams decode
// as the format says, and damaged or mismatched input is refused without a read or write out of bounds.
#include "presentation/lzh32.h"

#include "lzhuf_encoder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

Bytes RandomBytes(std::size_t n, std::uint32_t seed, int alphabet = 256)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &x : b)
        x = static_cast<std::uint8_t>(rng() % static_cast<std::uint32_t>(alphabet));
    return b;
}

// Something like the intro's pictures: runs of paper, gradients and repeated shapes.
Bytes PictureLike(std::size_t n)
{
    Bytes b(n, 255);
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t col = i % 380;
        if ((col / 23) % 3 == 1) b[i] = static_cast<std::uint8_t>((col * 7 + i / 380) & 0xFF);
        if (rng() % 97 == 0) b[i] = static_cast<std::uint8_t>(rng());
    }
    return b;
}

Bytes Unpack(const Bytes &packed)
{
    Bytes out(PackedUnpackedSize(packed));
    UnpackBytes(packed, out);
    return out;
}

// Writes bits most significant first and pads the last byte with zeros.
class BitSink
{
  public:
    void Put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            this->bits.push_back((value >> i) & 1);
    }
    void PutAll(const std::vector<int> &b) { bits.insert(bits.end(), b.begin(), b.end()); }
    Bytes Finish() const
    {
        Bytes out((bits.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        return out;
    }

  private:
    std::vector<int> bits;
};

// The code of a symbol in the tree a stream starts with: the leaf of symbol c is node c, the parent of
// node k is node 314 + k / 2, and the lower of two siblings is reached with a 0.
std::vector<int> FreshCode(int symbol)
{
    std::vector<int> up;
    for (int k = symbol; k != LzhRoot; k = LzhSymbols + k / 2)
        up.push_back(k & 1);
    return {up.rbegin(), up.rend()};
}

} // namespace

TEST(Lzh32, DistanceCodesFollowTheirLengthRule)
{
    // Per upper 6 bits: the code length and how many first-byte values it takes.
    std::vector<int> values(64, 0);
    for (int b = 0; b < 256; ++b) {
        const int u = LzhDistanceHigh[static_cast<std::size_t>(b)] >> 6;
        ++values[static_cast<std::size_t>(u)];
        EXPECT_EQ(LzhDistanceHigh[static_cast<std::size_t>(b)] & 63, 0);
        if (b > 0) {
            EXPECT_GE(u, LzhDistanceHigh[static_cast<std::size_t>(b - 1)] >> 6) << "in increasing order";
        }
    }
    const struct {
        int u, length, first;
    } cases[] = {{0, 3, 0x00},  {1, 4, 0x20},  {2, 4, 0x30},  {3, 4, 0x40},  {4, 5, 0x50},  {11, 5, 0x88},
                 {12, 6, 0x90}, {23, 6, 0xBC}, {24, 7, 0xC0}, {47, 7, 0xEE}, {48, 8, 0xF0}, {63, 8, 0xFF}};
    for (const auto &c : cases) {
        EXPECT_EQ(LzhDistanceHigh[static_cast<std::size_t>(c.first)], c.u << 6) << "u " << c.u;
        EXPECT_EQ(LzhDistanceBits[static_cast<std::size_t>(c.first)], c.length) << "u " << c.u;
        EXPECT_EQ(values[static_cast<std::size_t>(c.u)], 1 << (8 - c.length)) << "u " << c.u;
    }
}

TEST(Lzh32, TreeKeepsItsShapeThroughUpdatesAndRebuilds)
{
    TLzhCodeTree tree;
    EXPECT_EQ(tree.Weight(LzhRoot), LzhSymbols);

    auto checkShape = [&tree](const char *when) {
        std::vector<int> leaves(LzhSymbols, 0);
        for (int k = 0; k < LzhNodes; ++k) {
            if (k > 0) {
                ASSERT_LE(tree.Weight(k - 1), tree.Weight(k)) << when << ": order at slot " << k;
            }
            const int below = tree.Below(k);
            if (tree.IsLeaf(k)) {
                ++leaves[static_cast<std::size_t>(below)];
                ASSERT_EQ(tree.LeafOf(below), k) << when;
            } else {
                ASSERT_EQ(tree.Weight(k), tree.Weight(below) + tree.Weight(below + 1))
                    << when << ": slot " << k;
                ASSERT_EQ(tree.Above(below), k) << when;
                ASSERT_EQ(tree.Above(below + 1), k) << when;
            }
        }
        for (int n : leaves)
            ASSERT_EQ(n, 1) << when << ": every symbol has one leaf";
    };
    checkShape("at the start");

    // Skewed symbols, as real data has them, until the root reaches the rebuild mark.
    std::mt19937 rng(3);
    std::geometric_distribution<int> skew(0.05);
    int updates = 0;
    while (tree.Weight(LzhRoot) < LzhMaxFreq) {
        tree.Count(std::min(skew(rng), LzhSymbols - 1));
        if (++updates % 4096 == 0) checkShape("updates");
    }
    checkShape("at the mark");
    EXPECT_EQ(updates, LzhMaxFreq - LzhSymbols);

    // The next update rebuilds first (halving every count, rounded up), then counts its symbol.
    int halved = 0;
    for (int k = 0; k < LzhNodes; ++k)
        if (tree.IsLeaf(k)) halved += (tree.Weight(k) + 1) / 2;
    tree.Count(5);
    checkShape("after the rebuild");
    EXPECT_EQ(tree.Weight(LzhRoot), halved + 1);
}

TEST(Lzh32, HandMadeStreamsDecodeAsTheFormatSays)
{
    // One literal: its code in the starting tree, padded to a byte.
    {
        BitSink s;
        s.PutAll(FreshCode('A'));
        Bytes out(1);
        LzhDecode(s.Finish(), out);
        EXPECT_EQ(out, Bytes{'A'});
    }
    // A match as the very first symbol copies blanks from the pre-filled ring; with distance code 0 it
    // starts one byte back and repeats what it is writing.
    {
        BitSink s;
        s.PutAll(FreshCode(256 + 5 - 3)); // a match of 5 bytes
        s.Put(0, 3);                      // upper distance bits 0: code 000
        s.Put(0, 6);                      // lower bits 0
        Bytes out(5);
        LzhDecode(s.Finish(), out);
        EXPECT_EQ(out, FromText("     "));
    }
    // Before the data lie 4036 blanks and, further back, 60 zeros: a first match of 3 that reaches back
    // 4037 bytes takes one zero and two blanks.
    {
        BitSink s;
        s.PutAll(FreshCode(256 + 3 - 3));
        s.Put(0xFF, 8);      // upper distance bits 63: code 11111111
        s.Put(4036 & 63, 6); // lower bits
        Bytes out(3);
        LzhDecode(s.Finish(), out);
        EXPECT_EQ(out, (Bytes{0, ' ', ' '}));
    }
    // A literal, then a match of 4 at distance 0: the literal repeats, one byte at a time.
    {
        BitSink s;
        s.PutAll(FreshCode('x'));
        TLzhCodeTree tree; // the tree after the literal, to find the match symbol's code
        tree.Count('x');
        std::vector<int> up;
        for (int k = tree.LeafOf(256 + 1); k != LzhRoot; k = tree.Above(k))
            up.push_back(k - tree.Below(tree.Above(k)));
        s.PutAll({up.rbegin(), up.rend()});
        s.Put(0, 3);
        s.Put(0, 6);
        Bytes out(5);
        LzhDecode(s.Finish(), out);
        EXPECT_EQ(out, FromText("xxxxx"));
    }
}

TEST(Lzh32, PackedDataComesBackByteForByte)
{
    Bytes counting(5000);
    std::iota(counting.begin(), counting.end(), 0);
    const struct {
        const char *name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"blanks only", Bytes(3000, ' ')},
        {"one byte repeated", Bytes(10000, 0xFF)},
        {"short text", FromText("RESPECTED USERS !  I, author of this program")},
        {"counting bytes", counting},
        {"two-letter alphabet", RandomBytes(20000, 1, 2)},
        {"random bytes: the tree is rebuilt", RandomBytes(40000, 2)},
        {"picture-like, larger than the ring many times", PictureLike(98800)},
    };
    for (const auto &c : cases) {
        const Bytes packed = PackBytes(c.data);
        EXPECT_EQ(PackedUnpackedSize(packed), c.data.size()) << c.name;
        EXPECT_EQ(Unpack(packed), c.data) << c.name;
    }
    // Runs cost a few bits per 60 bytes.
    EXPECT_LT(PackBytes(Bytes(10000, 0xFF)).size(), 300u);
    EXPECT_EQ(PackBytes(Bytes(60, ' ')).size(), 4u + 3u) << "blanks at the start are one match of 18 bits";
}

// Decoding stops at the unpacked size: spare bytes after a stream are not read, and a size of 0 reads
// nothing, whatever follows it.
TEST(Lzh32, NothingIsReadPastTheUnpackedSize)
{
    EXPECT_NO_THROW(LzhDecode({}, {}));
    Bytes none;
    EXPECT_NO_THROW(UnpackBytes(Bytes{0, 0, 0, 0}, none));
    EXPECT_NO_THROW(UnpackBytes(Bytes{0, 0, 0, 0, 0xFF, 0x12, 0x34}, none));

    const Bytes data = PictureLike(6000);
    const Bytes packed = PackBytes(data);
    for (const Bytes &spare : {Bytes{0}, Bytes{0xFF}, RandomBytes(500, 3)}) {
        Bytes longer = packed;
        longer.insert(longer.end(), spare.begin(), spare.end());
        EXPECT_EQ(Unpack(longer), data) << spare.size() << " spare bytes";
    }
    Bytes zeroSize = packed;
    std::fill_n(zeroSize.begin(), 4, 0);
    EXPECT_NO_THROW(UnpackBytes(zeroSize, none));
}

TEST(Lzh32, MismatchedOrDamagedInputIsRefused)
{
    const Bytes data = PictureLike(6000);
    const Bytes packed = PackBytes(data);
    auto withSize = [&packed](std::uint32_t size) {
        Bytes p = packed;
        for (int i = 0; i < 4; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        return p;
    };
    auto truncated = [&packed](std::size_t drop) {
        return Bytes(packed.begin(), packed.end() - static_cast<long>(drop));
    };

    const struct {
        const char *name;
        Bytes packed;
        std::size_t dest;
    } cases[] = {
        {"no size field", {1, 0}, 1},
        {"size field only, claiming data", {10, 0, 0, 0}, 10},
        {"absurd size", withSize(0xFFFFFFF0u), 6000},
        {"size differs from the buffer", packed, 5999},
        {"size larger than the stream holds", withSize(6001), 6001},
        {"size smaller: a match runs past it", withSize(5000), 5000},
        {"last byte missing", truncated(1), 6000},
        {"half the stream missing", truncated(packed.size() / 2), 6000},
    };
    for (const auto &c : cases) {
        Bytes dest(c.dest);
        EXPECT_THROW(UnpackBytes(c.packed, dest), ELzhError) << c.name;
    }
}

// Random streams, truncated streams and streams with flipped bits, decoded into buffers of exactly the
// claimed size: each either decodes or is refused, and never touches memory outside its buffers (the
// sanitizer build watches every access).
TEST(Lzh32, GarbageNeverLeavesItsBuffers)
{
    std::mt19937 rng(11);
    const Bytes valid = PackBytes(PictureLike(3000));
    int refused = 0;
    auto attempt = [&](const Bytes &stream, std::size_t count) {
        Bytes out(count);
        try {
            LzhDecode(stream, out);
        } catch (const ELzhError &) {
            ++refused;
        }
    };
    for (int i = 0; i < 400; ++i) {
        const Bytes junk = RandomBytes(rng() % 300, static_cast<std::uint32_t>(rng()));
        attempt(junk, rng() % 4000);
    }
    const Bytes stream(valid.begin() + 4, valid.end());
    for (std::size_t n = 0; n < stream.size(); n += 1 + stream.size() / 200)
        attempt(Bytes(stream.begin(), stream.begin() + static_cast<long>(n)), 3000);
    for (int i = 0; i < 200; ++i) {
        Bytes flipped = stream;
        flipped[rng() % flipped.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        attempt(flipped, 3000);
    }
    EXPECT_GT(refused, 400) << "truncated and random streams are refused";
}
