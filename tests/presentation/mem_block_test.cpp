/*
 * Checks the memory block, the row conversion from 24 to 32 bits and the JPEG loader against the
 * behaviour they promise. The block tests show that Lock is not counted: one Unlock ends every
 * earlier Lock, and Destroy unlocks before it frees. The loader tests write JPEGs into a temporary
 * folder with WriteTestJpeg. Each picture is loaded into a vector of width times height words
 * followed by a guard tail, and the tests check both the pixels, which are placed bottom-up, and
 * that no guard word changed. Each refusal is expected as an EPictureError whose text names the
 * file and gives the reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "presentation/mem_block.h"
#include "presentation/support/test_jpeg.h"

namespace
{

TEST(MemBlock, LockIsNotCountedAndDestroyUnlocksFirst)
{
    TMemBlock block(64);
    ASSERT_TRUE(block.Allocated());
    void *first = block.Lock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(block.Lock(), first);
    block.Unlock();
    EXPECT_FALSE(block.Locked()) << "one Unlock ends any number of Locks";
    // While unlocked, Ptr is null, yet the next Lock returns the same address, so the memory does
    // not move across an Unlock.
    EXPECT_EQ(block.Ptr(), nullptr);
    EXPECT_EQ(block.Lock(), first);
    EXPECT_TRUE(block.Locked());
    block.Destroy();
    EXPECT_FALSE(block.Locked());
    EXPECT_FALSE(block.Allocated());
    // After Destroy, Lock yields null, just as it does for a block that was never allocated.
    EXPECT_EQ(block.Lock(), nullptr);
    block.Destroy(); // a second Destroy does nothing
}

TEST(MemBlock, UnallocatedBlockLocksToNothing)
{
    // A size of zero allocates nothing, yet a TBlockLock over such a block still constructs and
    // reports null pixels and a count of zero.
    TMemBlock block(0);
    EXPECT_FALSE(block.Allocated());
    EXPECT_EQ(block.Lock(), nullptr);
    EXPECT_FALSE(block.Locked());
    EXPECT_EQ(block.Size(), 0u);
    TBlockLock lock(&block);
    EXPECT_EQ(lock.Pixels(), nullptr);
    EXPECT_EQ(lock.PixelCount(), 0u);
}

TEST(ConvertRow, WritesBgrAsWordsIntoItsRowOnly)
{
    const std::uint8_t src[6] = {0x56, 0x34, 0x12, 0xFF, 0x00, 0x80};
    std::uint32_t image[3 * 2];
    std::fill(std::begin(image), std::end(image), 0xDEADBEEF);
    // Row 1 of an image 2 pixels wide starts at word 1 x 2 = 2, so the two pixels land in words 2
    // and 3. The source bytes come as blue, green, red, so 56 34 12 becomes 0x00123456 with a zero
    // top byte.
    ConvertRow24To32(src, image, 1, 2);
    EXPECT_EQ(image[2], 0x00123456u);
    EXPECT_EQ(image[3], 0x008000FFu);
    std::uint8_t bytes[4];
    // Copying the word out byte by byte checks its memory order; these expectations hold only
    // where words are stored little-endian.
    std::memcpy(bytes, &image[2], 4);
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 0x00);
    for (int i : {0, 1, 4, 5})
        EXPECT_EQ(image[i], 0xDEADBEEFu) << i;
}

// Each channel within a small distance of the wanted colour (JPEG is lossy at sharp edges).
::testing::AssertionResult Near(std::uint32_t got, std::uint32_t want, int tolerance = 3)
{
    // Steps through all four bytes, low byte first, so the top byte is compared too. With
    // tolerance 3, 0x02FC00 is near 0x00FF00, since each channel differs by at most 3.
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int(got >> shift & 0xFF) - int(want >> shift & 0xFF);
        if (d > tolerance || d < -tolerance)
            return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
    }
    return ::testing::AssertionSuccess();
}

class PictureLoad : public ::testing::Test
{
  protected:
    TTempFolder Folder;
    std::filesystem::path File(const char *name) const { return Folder.Path() / name; }
    // Width x Height pixels, then a guard that must never be written.
    static constexpr std::uint32_t Guard = 0xA5A5A5A5;
    std::vector<std::uint32_t> Target(int width, int height, int guard = 64) const
    {
        // For 530 x 80 and the default guard this is 42400 + 64 = 42464 words, all set to Guard.
        // The product is taken in int before the cast.
        return std::vector<std::uint32_t>(static_cast<std::size_t>(width * height + guard), Guard);
    }
    static bool GuardIntact(const std::vector<std::uint32_t> &v, std::size_t from)
    {
        // Scans from the first word past the picture to the end, so any write beyond width x
        // height shows up as a changed guard word.
        for (std::size_t i = from; i < v.size(); ++i)
            if (v[i] != Guard) return false;
        return true;
    }
};

// Top 40 rows red, bottom 40 rows blue, with a green top-left block: the border picture's size.
TEST_F(PictureLoad, FillsTheBlockBottomUp)
{
    WriteTestJpeg(File("Lineh1.jpg"), 530, 80, [](int x, int y) -> std::uint32_t {
        if (x < 16 && y < 16) return 0x00FF00;
        return y < 40 ? 0xFF0000 : 0x0000FF;
    });
    auto pixels = Target(530, 80);
    LoadPictureToBuffer32(File("Lineh1.jpg"), pixels.data(), 530, 80);
    EXPECT_TRUE(GuardIntact(pixels, 530 * 80));
    // Rows are stored bottom-up: picture row 0, the top, goes to memory row 79, which starts at
    // word 530 x 79 = 41870.
    EXPECT_TRUE(Near(pixels[530 * 79], 0x00FF00)) << "top-left pixel lands at byte 4 x 530 x 79";
    EXPECT_TRUE(Near(pixels[0], 0x0000FF)) << "bottom-left pixel lands at byte 0";
    // Memory row 60 is picture row 80 - 1 - 60 = 19, in the red top half; memory row 20 is picture
    // row 59, in the blue half.
    EXPECT_TRUE(Near(pixels[530 * 60 + 300], 0xFF0000));
    EXPECT_TRUE(Near(pixels[530 * 20 + 300], 0x0000FF));
    // Every pixel's top byte must be zero, the same as the row conversion leaves it.
    for (std::size_t i = 0; i < 530 * 80; ++i)
        ASSERT_EQ(pixels[i] >> 24, 0u) << "fourth byte of pixel " << i;
}

TEST_F(PictureLoad, GrayscaleBecomesGreyPixels)
{
    WriteTestJpeg(
        File("grey.jpg"), 16, 16, [](int, int) { return 0x808080u; }, TJpegKind::Grayscale);
    auto pixels = Target(16, 16);
    LoadPictureToBuffer32(File("grey.jpg"), pixels.data(), 16, 16);
    EXPECT_TRUE(Near(pixels[0], 0x808080, 1));
    EXPECT_TRUE(Near(pixels[255], 0x808080, 1));
    EXPECT_TRUE(GuardIntact(pixels, 256));
}

// Three stray bytes before a marker make libjpeg warn, but the picture decodes whole from its data: it is
// taken, pixel for pixel as without them. A file cut short is padded by libjpeg, also with only a
// warning: it stays refused.
TEST_F(PictureLoad, HarmlessWarningsAreAcceptedButTruncationIsNot)
{
    // Red is 4x and blue is 4y, reaching 252 at 63, so the picture varies along both axes and a
    // misplaced row or column would change it.
    WriteTestJpeg(File("whole.jpg"), 64, 64, [](int x, int y) { return std::uint32_t(x * 4 << 16 | y * 4); });
    std::ifstream in(File("whole.jpg"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finds the first place the two-byte marker occurs, so that the stray bytes go just in front
    // of a marker; the test stops if the marker is absent.
    const std::size_t quantTables = bytes.find("\xFF\xDB");
    ASSERT_NE(quantTables, std::string::npos);
    std::string stray = bytes;
    stray.insert(quantTables, "\x01\x02\x03");
    std::ofstream(File("stray.jpg"), std::ios::binary) << stray;
    // Only the marker that ends the file is missing: every row has been decoded, yet the file is cut.
    std::ofstream(File("no-end.jpg"), std::ios::binary) << bytes.substr(0, bytes.size() - 2);

    auto whole = Target(64, 64);
    LoadPictureToBuffer32(File("whole.jpg"), whole.data(), 64, 64);
    auto pixels = Target(64, 64);
    ASSERT_NO_THROW(LoadPictureToBuffer32(File("stray.jpg"), pixels.data(), 64, 64));
    // Equal vectors, guard tail included, mean the stray bytes changed no pixel and caused no
    // write past the block.
    EXPECT_EQ(pixels, whole);

    try {
        LoadPictureToBuffer32(File("no-end.jpg"), pixels.data(), 64, 64);
        ADD_FAILURE() << "loaded";
    } catch (const EPictureError &e) {
        // The message must carry both the loader's own "truncated" wording and libjpeg's warning
        // text.
        EXPECT_NE(std::string(e.what()).find("truncated (Premature end of JPEG file)"), std::string::npos)
            << e.what();
    }
}

// Every refusal names the file and says why, and writes nothing past the block.
TEST_F(PictureLoad, RefusesWhatItCannotLoadNamingTheFile)
{
    WriteTestJpeg(File("big.jpg"), 64, 48, [](int, int) { return 0x123456u; });
    WriteTestJpeg(
        File("cmyk.jpg"), 16, 16, [](int, int) { return 0x123456u; }, TJpegKind::Cmyk);
    WriteTestJpeg(File("whole.jpg"), 64, 64, [](int x, int y) { return std::uint32_t(x * 4 << 16 | y * 4); });
    {
        std::ifstream in(File("whole.jpg"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(File("cut.jpg"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    std::ofstream(File("text.jpg")) << "not a picture at all\n";
    std::ofstream(File("empty.jpg")).close();

    struct Case {
        const char *file;
        int width, height;
        const char *reason;
    };
    // big.jpg is listed twice, so a size mismatch is refused whether the file is larger or smaller
    // than the block. The reason "mpty" matches either capitalisation of the word.
    const Case cases[] = {
        {"missing.jpg", 32, 32, "No such file"},
        {"big.jpg", 32, 32, "64 x 48"}, // larger than the block
        {"big.jpg", 64, 64, "64 x 48"}, // smaller than the block
        {"cmyk.jpg", 16, 16, "CMYK"},
        {"cut.jpg", 64, 64, "damaged or truncated"},
        {"text.jpg", 32, 32, "JPEG"},
        {"empty.jpg", 32, 32, "mpty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto pixels = Target(c.width, c.height);
        try {
            LoadPictureToBuffer32(File(c.file), pixels.data(), c.width, c.height);
            ADD_FAILURE() << "loaded";
        } catch (const EPictureError &e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(File(c.file).string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
        // This is checked after a refusal too: a load that fails part way must not have written
        // beyond the block.
        EXPECT_TRUE(GuardIntact(pixels, static_cast<std::size_t>(c.width * c.height)));
    }
    // A null target is refused even when the size matches the file.
    EXPECT_THROW(LoadPictureToBuffer32(File("big.jpg"), nullptr, 64, 48), EPictureError);
}

} // namespace
