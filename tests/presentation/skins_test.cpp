#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_unit.h"
#include "presentation/skins.h"
#include "presentation/support/test_jpeg.h"

namespace
{

std::uint32_t Bgr(std::uint32_t b, std::uint32_t g, std::uint32_t r)
{
    return r << 16 | g << 8 | b;
}

TEST(Resample, OneColourStaysThatColourAndKeepsTheFourthByte)
{
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    for (const Case c : {Case{915, 488, 735, 392}, Case{1525, 488, 1225, 392}, Case{2440, 122, 1960, 98}}) {
        SCOPED_TRACE(c.srcW);
        const std::vector<std::uint32_t> src(static_cast<std::size_t>(c.srcW * c.srcH), 0x00C45A17);
        std::vector<std::uint32_t> dst(static_cast<std::size_t>(c.dstW * c.dstH), 0xAB000000);
        ResampleImage(src.data(), dst.data(), c.srcW, c.srcH, c.dstW, c.dstH);
        for (std::size_t k = 0; k < dst.size(); ++k)
            ASSERT_EQ(dst[k], 0xABC45A17u) << "pixel " << k;
    }
}

// 3 x 2 into 2 x 2, worked by hand. Ratios 2/3 and 1, so:
// - columns: source 0 -> cells 0 and 0, source 1 -> 1 and 1, source 2 -> 1 and Round(1.6666667) = 2;
// - rows: source 0 -> 0 and Round(0.5) = 0 (half to even), source 1 -> 1 and Round(1.5) = 2 (spare row).
// Cell (2, 0) is entry 2, the first cell of row 1: the last column's far share spills into the pixel
// above the first column. Results are integer divisions of the weighted sums.
TEST(Resample, FollowsItsRulesExactly)
{
    // memory rows bottom-up: row 0 = {a00, a10, a20}, row 1 = {a01, a11, a21}
    const std::vector<std::uint32_t> src = {Bgr(9, 1, 0),  Bgr(100, 0, 255), Bgr(200, 0, 0),
                                            Bgr(10, 0, 0), Bgr(30, 0, 0),    Bgr(90, 0, 0)};
    std::vector<std::uint32_t> dst(4, 0);
    ResampleImage(src.data(), dst.data(), 3, 2, 2, 2);
    EXPECT_EQ(dst[0], Bgr(9, 1, 0));                                   // 7 x a00 / 7
    EXPECT_EQ(dst[1], Bgr((7 * 100 + 5 * 200) / 12, 0, 7 * 255 / 12)); // 141, 0, 148
    EXPECT_EQ(dst[2], Bgr((2 * 200 + 5 * 10) / 7, 0, 0));              // 64: the spilled share of a20
    EXPECT_EQ(dst[3], Bgr((5 * 30 + 4 * 90) / 9, 0, 0));               // 56
}

// 7 x 1 into 3 x 1: the position of source column 3 is 0.42857143 added three times in single precision,
// 1.28571427, whose far cell Round(1.28571427 + 0.21428572) is 1; computed as 3 x ratio it would be 1.5
// and round to 2. Column 6 lands beyond the last pixel (cell 3, the spare row) and is never read.
TEST(Resample, PositionsGrowByRepeatedSinglePrecisionAddition)
{
    std::vector<std::uint32_t> src(7, 0);
    src[3] = Bgr(160, 0, 0);
    src[6] = Bgr(255, 255, 255);
    std::vector<std::uint32_t> dst(3, 0);
    ResampleImage(src.data(), dst.data(), 7, 1, 3, 1);
    EXPECT_EQ(dst[1], Bgr(7 * 160 / 16, 0, 0)); // column 3 wholly in pixel 1: 70
    EXPECT_EQ(dst[2], 0u);
}

TEST(Resample, EnlargingLeavesUnreachedPixelsBlackInsteadOfDividingByZero)
{
    const std::vector<std::uint32_t> src = {0x00FFFFFF};
    std::vector<std::uint32_t> dst(16, 0x00123456);
    ResampleImage(src.data(), dst.data(), 1, 1, 4, 4);
    EXPECT_EQ(dst[0], 0x00FFFFFFu);
    EXPECT_EQ(dst[15], 0u);
}

// Writes every skin file in one flat colour per file at its proper size.
class Skins : public ::testing::Test
{
  protected:
    TTempFolder Folder;
    void Write(const char *name, int w, int h, std::uint32_t colour = 0x204060)
    {
        WriteTestJpeg(Folder.Path() / name, w, h, [colour](int, int) { return colour; });
    }
    void WriteAll()
    {
        Write("Lineh1.jpg", 530, 80), Write("Linev1.jpg", 80, 490);
        Write("Lineh2.jpg", 530, 80), Write("Linev2.jpg", 80, 490);
        Write("Figs1.jpg", 915, 488), Write("Figs2.jpg", 1525, 488);
        Write("Help1.jpg", 2440, 122), Write("Help2.jpg", 2440, 122);
    }
    void TearDown() override { FreeSkinImages(); }
};

TEST_F(Skins, SheetsLoadAtTheirBoardSizes)
{
    WriteAll();
    struct Case {
        int style;
        bool small;
        int figW, figH;
    };
    for (const Case c : {Case{0, false, 915, 488}, Case{0, true, 735, 392}, Case{1, false, 1525, 488},
                         Case{1, true, 1225, 392}}) {
        SCOPED_TRACE(c.style * 10 + c.small);
        LoadFigureImages(Folder.Path(), c.style, c.small);
        ASSERT_TRUE(FigureImage);
        EXPECT_EQ(FigureImageWidth, c.figW);
        EXPECT_EQ(FigureImageHeight, c.figH);
        EXPECT_EQ(FigureImage->Size(), std::size_t(c.figW * c.figH * 4));
        {
            // The fourth byte is 0 in a resampled sheet too, as in every picture read from a file.
            TBlockLock lock(FigureImage.get());
            const std::uint32_t *p = lock.Pixels();
            EXPECT_TRUE(std::all_of(p, p + c.figW * c.figH, [](std::uint32_t v) { return v >> 24 == 0; }));
        }
        LoadHelpImage(Folder.Path(), c.style, c.small);
        EXPECT_EQ(HelpImageWidth, c.small ? 1960 : 2440);
        EXPECT_EQ(HelpImageHeight, c.small ? 98 : 122);
    }
    EXPECT_EQ(GetWhiteName(), "Bright");
    EXPECT_EQ(GetBlackName(), "Dark");
    LoadLineImages(Folder.Path(), 1);
    ASSERT_TRUE(LinehImage && LinevImage);
    EXPECT_EQ(LinehImage->Size(), 530u * 80 * 4);
    EXPECT_EQ(LinevImage->Size(), 80u * 490 * 4);
    TBlockLock lock(LinehImage.get());
    EXPECT_NEAR(double(lock.Pixels()[530 * 40] & 0xFF), 0x60, 2.0);
}

TEST_F(Skins, NamesAreSetBeforeAnyFileIsReadAndFailuresLeaveNoImage)
{
    WriteAll();
    LoadFigureImages(Folder.Path(), 0, false);
    LoadHelpImage(Folder.Path(), 0, false);
    LoadLineImages(Folder.Path(), 0);
    std::filesystem::remove(Folder.Path() / "Figs2.jpg");
    Write("Help2.jpg", 2440, 61); // wrong size
    std::filesystem::remove(Folder.Path() / "Linev2.jpg");

    auto expectRefused = [](auto load, const char *file) {
        try {
            load();
            ADD_FAILURE() << file << " loaded";
        } catch (const EPictureError &e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    };
    expectRefused([&] { LoadFigureImages(Folder.Path(), 1, true); }, "Figs2.jpg");
    EXPECT_EQ(GetWhiteName(), "Bright");
    EXPECT_FALSE(FigureImage);
    EXPECT_EQ(FigureImageWidth, 0);
    expectRefused([&] { LoadHelpImage(Folder.Path(), 1, false); }, "Help2.jpg");
    EXPECT_FALSE(HelpImage);
    EXPECT_EQ(HelpImageHeight, 0);
    expectRefused([&] { LoadLineImages(Folder.Path(), 1); }, "Linev2.jpg");
    EXPECT_FALSE(LinehImage);
    EXPECT_FALSE(LinevImage);
    // Styles that name no file.
    expectRefused([&] { LoadLineImages(Folder.Path(), 2); }, "style 2");
    expectRefused([&] { LoadFigureImages(Folder.Path(), -1, false); }, "style -1");
    EXPECT_EQ(GetWhiteName(), "Bright") << "an unknown style changes no name";
}

// A reload fills a set of its own while the window goes on drawing from the pictures it has; swapping the
// set in replaces exactly the kinds it loaded, a failed one as the loader above leaves it (empty), and
// keeps the others.
TEST_F(Skins, ASetLoadsApartFromThePicturesShownAndIsSwappedIn)
{
    struct TCase {
        bool lines, figures, help, small;
        std::string missing; // a file of style 1 that cannot be read
    };
    const TCase cases[] = {{true, false, false, false, ""},        {false, true, false, true, ""},
                           {false, false, true, false, ""},        {true, true, true, true, ""},
                           {false, true, true, true, "Figs2.jpg"}, {true, true, false, false, "Linev2.jpg"},
                           {true, false, true, true, "Help2.jpg"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.lines ? "lines " : "") + (c.figures ? "figures " : "") +
                     (c.help ? "help " : "") + (c.small ? "small " : "") + c.missing);
        WriteAll();
        if (!c.missing.empty()) std::filesystem::remove(Folder.Path() / c.missing);
        LoadLineImages(Folder.Path(), 0);
        LoadFigureImages(Folder.Path(), 0, false);
        LoadHelpImage(Folder.Path(), 0, false);
        const TMemBlock *lineh = LinehImage.get(), *linev = LinevImage.get();
        const TMemBlock *figures = FigureImage.get(), *help = HelpImage.get();

        TSkinSet set;
        std::vector<std::string> failures;
        const auto load = [&failures](auto loader) {
            try {
                loader();
            } catch (const EPictureError &e) {
                failures.push_back(e.what());
            }
        };
        if (c.lines) load([&] { LoadLineImages(set, Folder.Path(), 1); });
        if (c.figures) load([&] { LoadFigureSheet(set, Folder.Path(), 1, c.small); });
        if (c.help) load([&] { LoadHelpImage(set, Folder.Path(), 1, c.small); });
        // What the window shows has not changed.
        EXPECT_TRUE(LinehImage.get() == lineh && LinevImage.get() == linev);
        EXPECT_EQ(FigureImage.get(), figures);
        EXPECT_EQ(FigureImageWidth, 915);
        EXPECT_EQ(HelpImage.get(), help);
        EXPECT_EQ(HelpImageHeight, 122);
        ASSERT_EQ(failures.size(), c.missing.empty() ? 0u : 1u);
        if (!c.missing.empty()) {
            EXPECT_NE(failures[0].find(c.missing), std::string::npos) << failures[0];
        }

        SwapInSkins(set);
        EXPECT_FALSE(set.Lines || set.Figures || set.Help);
        const auto failed = [&c](const char *file) { return c.missing == file; };
        if (!c.lines)
            EXPECT_TRUE(LinehImage.get() == lineh && LinevImage.get() == linev);
        else if (failed("Linev2.jpg"))
            EXPECT_FALSE(LinehImage || LinevImage);
        else
            EXPECT_TRUE(LinehImage && LinevImage && LinehImage.get() != lineh && LinevImage.get() != linev);
        // A sheet: kept when not loaded, empty when its file failed, else new at the size for the board.
        const auto expectSheet = [&](bool loaded, const char *file, const TMemBlock *before,
                                     const std::unique_ptr<TMemBlock> &image, std::int32_t width,
                                     std::int32_t height, std::int32_t frames, std::int32_t bands) {
            SCOPED_TRACE(file);
            if (!loaded) {
                EXPECT_EQ(image.get(), before);
            } else if (failed(file)) {
                EXPECT_FALSE(image);
                EXPECT_EQ(width, 0);
                EXPECT_EQ(height, 0);
            } else {
                EXPECT_TRUE(image && image.get() != before);
                EXPECT_EQ(width, (c.small ? 49 : 61) * frames);
                EXPECT_EQ(height, (c.small ? 49 : 61) * bands);
            }
        };
        expectSheet(c.figures, "Figs2.jpg", figures, FigureImage, FigureImageWidth, FigureImageHeight, 25, 8);
        expectSheet(c.help, "Help2.jpg", help, HelpImage, HelpImageWidth, HelpImageHeight, 40, 2);
        FreeSkinImages();
    }
}

TEST_F(Skins, BackBufferFollowsTheBoardSizeAndFreeingEmptiesEverything)
{
    CreateBackBuffer(BackBufferSideFor(8), BackBufferSideFor(8));
    EXPECT_EQ(BackBufferWidth, 528);
    ASSERT_TRUE(BackBuffer);
    EXPECT_EQ(BackBuffer->Size(), 528u * 528 * 4);
    CreateBackBuffer(BackBufferSideFor(10), BackBufferSideFor(10));
    EXPECT_EQ(BackBufferHeight, 530);
    EXPECT_EQ(BackBuffer->Size(), 530u * 530 * 4);
    WriteAll();
    LoadFigureImages(Folder.Path(), 0, true);
    FreeSkinImages();
    EXPECT_FALSE(BackBuffer || FigureImage || HelpImage || LinehImage || LinevImage);
    EXPECT_EQ(BackBufferWidth, 0);
    FreeSkinImages(); // nothing left to free
}

} // namespace
