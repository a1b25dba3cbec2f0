// The skin pictures shipped in DATA/ (made by tools/gen_skins): each decodes at the exact size the board
// drawing loads it into, and the disc and help sheets hold their pictures in the bands the drawing reads.

#include "jpeg_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path kDataFolder =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "DATA";
constexpr int kSq = 61;
// Two copies of one picture differ this little after compression (a block may span two squares).
constexpr double kSame = 4.0;

using Picture = TJpegPixels;

// Decodes a JPEG file; false when it is missing or damaged.
bool decode(const std::filesystem::path &path, Picture &picture)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return PixelsOfJpeg(file, picture);
}

Picture load(const std::string &name)
{
    Picture picture;
    EXPECT_TRUE(decode(kDataFolder / name, picture)) << name << " cannot be decoded";
    return picture;
}

// One 61-pixel square of a sheet: band from the top, frame from the left.
struct Square {
    const Picture *sheet;
    int band, frame;

    int channel(int x, int y, int c) const
    {
        const int px = frame * kSq + x, py = band * kSq + y;
        return sheet->bytes[(std::size_t(py) * sheet->width + px) * 3 + std::size_t(c)];
    }
    // Mean of one channel over the square's centre (where a disc lies), or over all of it.
    std::array<double, 3> mean(int inset) const
    {
        std::array<double, 3> sum{};
        int count = 0;
        for (int y = inset; y < kSq - inset; ++y)
            for (int x = inset; x < kSq - inset; ++x, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[std::size_t(c)] += channel(x, y, c);
        for (double &s : sum)
            s /= count;
        return sum;
    }
};

// Mean absolute difference per channel over the whole square.
double difference(const Square &a, const Square &b)
{
    double sum = 0;
    for (int y = 0; y < kSq; ++y)
        for (int x = 0; x < kSq; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.channel(x, y, c) - b.channel(x, y, c));
    return sum / (kSq * kSq * 3);
}

TEST(SkinAssets, EveryPictureHasTheSizeItIsLoadedAt)
{
    struct Expected {
        const char *file;
        int width, height;
    };
    const Expected table[] = {
        {"Lineh1.jpg", 530, 80}, {"Lineh2.jpg", 530, 80},  {"Linev1.jpg", 80, 490},  {"Linev2.jpg", 80, 490},
        {"Figs1.jpg", 915, 488}, {"Figs2.jpg", 1525, 488}, {"Help1.jpg", 2440, 122}, {"Help2.jpg", 2440, 122},
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(e.file);
        const Picture p = load(e.file);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        EXPECT_EQ(p.components, 3);
    }
}

TEST(SkinAssets, DiscSheetBandsHoldTheirAnimations)
{
    struct Style {
        const char *file;
        int lastFrame;
    };
    for (const Style style : {Style{"Figs1.jpg", 14}, Style{"Figs2.jpg", 24}}) {
        SCOPED_TRACE(style.file);
        const Picture sheet = load(style.file);
        ASSERT_EQ(sheet.width, (style.lastFrame + 1) * kSq);
        ASSERT_EQ(sheet.height, 8 * kSq);
        const int n = style.lastFrame;
        auto at = [&](int band, int frame) { return Square{&sheet, band, frame}; };

        // Frame 0 of every appearing band is the empty square of its parity, and the two parities differ,
        // though only a little.
        EXPECT_LT(difference(at(4, 0), at(6, 0)), kSame);
        EXPECT_LT(difference(at(5, 0), at(7, 0)), kSame);
        const double parity = difference(at(4, 0), at(5, 0));
        EXPECT_GT(parity, 4.0);
        EXPECT_LT(parity, 40.0);

        // The resting discs of the two colours differ from each other and from the empty square.
        const Square rest2 = at(6, n), rest3 = at(4, n), empty = at(4, 0);
        EXPECT_GT(difference(rest2, empty), 15.0);
        EXPECT_GT(difference(rest3, empty), 15.0);
        EXPECT_GT(difference(rest2, rest3), 15.0);
        // The odd bands hold the same discs on the other kind of square.
        EXPECT_GT(difference(at(7, n), at(6, n)), 2.0);
        EXPECT_GT(difference(at(5, n), at(4, n)), 2.0);

        // A turning disc starts as its old colour and ends next to the new one; its last column is the
        // new colour at rest.
        EXPECT_LT(difference(at(0, 0), rest2), difference(at(0, 0), rest3));
        EXPECT_LT(difference(at(0, n - 1), rest3), difference(at(0, n - 1), rest2));
        EXPECT_LT(difference(at(2, 0), rest3), difference(at(2, 0), rest2));
        EXPECT_LT(difference(at(2, n - 1), rest2), difference(at(2, n - 1), rest3));
        EXPECT_LT(difference(at(0, n), rest3), kSame);
        EXPECT_LT(difference(at(2, n), rest2), kSame);
        // Half way through, the disc stands on its rim: far from both resting pictures.
        EXPECT_GT(difference(at(0, n / 2), rest2), 10.0);
        EXPECT_GT(difference(at(0, n / 2), rest3), 10.0);

        // An appearing disc comes closer to its resting picture frame by frame at the start.
        EXPECT_GT(difference(at(4, 1), rest3), difference(at(4, n - 1), rest3));
        EXPECT_GT(difference(at(6, 1), rest2), difference(at(6, n - 1), rest2));
    }
}

TEST(SkinAssets, HelpSheetsMarkEvenAndOddSquares)
{
    for (const char *file : {"Help1.jpg", "Help2.jpg"}) {
        SCOPED_TRACE(file);
        const Picture sheet = load(file);
        ASSERT_EQ(sheet.width, 40 * kSq);
        ASSERT_EQ(sheet.height, 2 * kSq);
        const Square evenStart{&sheet, 0, 0}, oddStart{&sheet, 1, 0};
        const Square evenMiddle{&sheet, 0, 20}, oddMiddle{&sheet, 1, 20};
        // Band 0 serves even squares and band 1 odd ones: their grounds differ.
        EXPECT_GT(difference(evenStart, oddStart), 2.0);
        // The mark grows from the first frame to the middle and fades again by the last.
        EXPECT_GT(difference(evenMiddle, evenStart), 10.0);
        EXPECT_GT(difference(oddMiddle, oddStart), 10.0);
        EXPECT_LT(difference(Square{&sheet, 0, 39}, evenStart), difference(evenMiddle, evenStart));
    }
}

// The two silver lines of the "Dark Place" frame break for every label: carried on through, they crossed
// the strokes, since the lettering is taller than the strip between them and the row number "10" wider.
// Along each line, from every label's centre towards each neighbour, the line must stop (two dark pixels
// in a row) before the square's edge, where it runs again.
TEST(SkinAssets, DarkPlaceLinesBreakForEveryLabel)
{
    const Picture horizontal = load("Lineh2.jpg"), vertical = load("Linev2.jpg");
    ASSERT_EQ(horizontal.width, 530);
    ASSERT_EQ(vertical.height, 490);
    auto brightness = [](const Picture &p, int x, int y) {
        const std::size_t at = (std::size_t(y) * p.width + x) * 3;
        return (p.bytes[at] + p.bytes[at + 1] + p.bytes[at + 2]) / 3.0;
    };
    constexpr double kDark = 70, kLit = 110;
    // A strip: its picture, the picture column (vertical strips) or row (horizontal ones) of each line's
    // middle, where its first square starts along it, and the board.
    struct Strip {
        const char *name;
        const Picture *picture;
        bool runsDown;
        std::array<int, 2> lines;
        int start, squareSize, squares;
    };
    const Strip strips[] = {
        {"8 x 8 top", &horizontal, false, {4, 15}, 20, 61, 8},
        {"8 x 8 bottom", &horizontal, false, {35, 24}, 20, 61, 8},
        {"10 x 10 top", &horizontal, false, {44, 55}, 20, 49, 10},
        {"10 x 10 bottom", &horizontal, false, {75, 64}, 20, 49, 10},
        {"8 x 8 left", &vertical, true, {4, 15}, 0, 61, 8},
        {"8 x 8 right", &vertical, true, {35, 24}, 0, 61, 8},
        {"10 x 10 left", &vertical, true, {44, 55}, 0, 49, 10},
        {"10 x 10 right", &vertical, true, {75, 64}, 0, 49, 10},
    };
    for (const Strip &strip : strips)
        for (const int line : strip.lines)
            for (int square = 0; square < strip.squares; ++square)
                for (const int direction : {-1, 1}) {
                    SCOPED_TRACE(::testing::Message() << strip.name << ", line at " << line << ", square "
                                                      << square << ", direction " << direction);
                    auto along = [&](int offset) {
                        const int a = strip.start + square * strip.squareSize + strip.squareSize / 2 +
                                      direction * offset;
                        return strip.runsDown ? brightness(*strip.picture, line, a)
                                              : brightness(*strip.picture, a, line);
                    };
                    const int edge = strip.squareSize / 2;
                    EXPECT_GT(along(edge), kLit) << "no line between the labels";
                    int darkRun = 0, longest = 0;
                    for (int offset = 0; offset < edge; ++offset) {
                        darkRun = along(offset) < kDark ? darkRun + 1 : 0;
                        longest = std::max(longest, darkRun);
                    }
                    EXPECT_GE(longest, 2) << "the line runs on into the label";
                }
}

} // namespace
