// The intro's data: message codes, the glyph table read from a font strip, the mesh reader, the sine and
// cosine tables, and the built-in resources themselves.
#include "presentation/intro_data.h"
#include "presentation/lzh32.h"
#include "presentation/resources.h"
#include "presentation/support/intro_test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// A strip of paper with ink over the columns [first, first + width) in rows 3 to 12.
void Ink(Bytes &strip, int first, int width)
{
    for (int r = 3; r < 13; ++r)
        for (int c = first; c < first + width; ++c)
            strip[static_cast<std::size_t>(r * FontStripWidth + c)] = 40;
}

} // namespace

TEST(IntroData, CharactersBecomeTheirPositionInTheCharacterSet)
{
    EXPECT_EQ(IntroCharset.size(), 148u);
    const struct {
        char32_t ch;
        std::uint16_t code;
    } cases[] = {{U' ', 1},   {U'.', 2},  {U'-', 20}, {U'0', 21}, {U'9', 30},  {U'q', 31},
                 {U'm', 56},  {U'Q', 57}, {U'M', 82}, {U'й', 83}, {U'ё', 115}, {U'Й', 116},
                 {U'Ё', 148}, {U'#', 1},  {U'@', 1},  {U'\n', 1}, {U'é', 1}};
    for (const auto &c : cases)
        EXPECT_EQ(TextToGlyphCodes(std::u32string(1, c.ch)), std::vector<std::uint16_t>{c.code})
            << static_cast<unsigned>(c.ch);

    // The message: 285 characters of text, then 47 blanks; only blanks get code 1.
    const std::vector<std::uint16_t> codes = TextToGlyphCodes(IntroMessage);
    ASSERT_EQ(codes.size(), 332u);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i] == 1, IntroMessage[i] == U' ') << i;
    }
    EXPECT_EQ(IntroMessage.substr(285), std::u32string(47, U' '));
}

TEST(IntroData, GlyphTableFollowsTheInkInTheStrip)
{
    Bytes strip(FontStripSize, 255);
    // 147 glyphs: glyph i has ink over 1 + i % 9 columns, 19 columns apart from column 8 on.
    for (int i = 0; i < 147; ++i)
        Ink(strip, 8 + 19 * i, 1 + i % 9);
    const TGlyphTable t = BuildGlyphTable(strip);
    EXPECT_EQ(t[0].start, 0);
    EXPECT_EQ(t[0].end, 6);
    EXPECT_EQ(t[0].width, 6);
    for (int i = 0; i < 147; ++i) {
        const TGlyph &g = t[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(g.start, 8 + 19 * i) << i;
        EXPECT_EQ(g.end, g.start + 1 + i % 9) << i;
        EXPECT_EQ(g.width, 2 + i % 9) << "one paper column of spacing, glyph " << i;
    }
    // Entry 148 finds no more ink: the search restarts at column 0, and column 1 is paper.
    EXPECT_EQ(t[148].start, 0);
    EXPECT_EQ(t[148].end, 1);
    EXPECT_EQ(t[148].width, 2);
    for (std::size_t i = 149; i < 256; ++i)
        EXPECT_EQ(t[i].width, 0) << i;

    EXPECT_EQ(FindGlyphStart(strip, 2820), 0);
    Bytes solid(FontStripSize, 0);
    EXPECT_EQ(FindGlyphEnd(solid, 5), 0) << "no paper column";

    const std::vector<std::uint16_t> codes = {1, 1, 2, 3, 149};
    EXPECT_EQ(GlyphTextWidth(t, codes), 6 + 6 + 2 + 3 + 2);
}

TEST(IntroData, MeshIsScaledCentredAndMirrored)
{
    // One object: a right triangle in the plane z = 1, and a vertex that widens the box.
    TTestMeshObject o;
    o.vertices = {{0, 0, 1}, {12, 0, 1}, {0, 6, 1}, {4, 3, -4}};
    o.faces = {{0, 1, 2}, {0, 1, 3}};
    const TIntroMesh m = ReadMesh(TestMeshFile({o}));
    ASSERT_EQ(m.LastVertex, 3);
    ASSERT_EQ(m.LastFace, 1);

    // Normalizers from the coordinates with z scaled by 0.8, before centring: |e1 x e2| = 72.
    EXPECT_FLOAT_EQ(m.MeshFaces[0].normalizer, 2550.0f / 72.0f);
    // Box: x 0..12, y 0..6, z -3.2..0.8; centre (6, 3, -1.2); scale 12 / 6 = 2.
    const float want[4][3] = {{3, 1.5f, -1.0f}, {-3, 1.5f, -1.0f}, {3, -1.5f, -1.0f}, {1, 0, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(m.MeshVertices[static_cast<std::size_t>(i)].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(m.MeshVertices[static_cast<std::size_t>(i)].y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(m.MeshVertices[static_cast<std::size_t>(i)].z, want[i][2]) << i;
    }

    // A second object's faces count from its own first vertex.
    TTestMeshObject p;
    p.vertices = {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}};
    p.faces = {{2, 1, 0}};
    const TIntroMesh two = ReadMesh(TestMeshFile({o, p}));
    EXPECT_EQ(two.MeshFaces[2].a, 6);
    EXPECT_EQ(two.MeshFaces[2].c, 4);

    // A face of no area is transparent rather than infinitely opaque.
    TTestMeshObject flat;
    flat.vertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    flat.faces = {{0, 1, 2}};
    EXPECT_EQ(ReadMesh(TestMeshFile({flat})).MeshFaces[0].normalizer, 0.0f);
}

TEST(IntroData, BadMeshesAreRefused)
{
    TTestMeshObject o;
    o.vertices = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    o.faces = {{0, 1, 2}};
    const Bytes good = TestMeshFile({o});
    TTestMeshObject outside = o;
    outside.faces = {{0, 1, 3}};
    TTestMeshObject notANumber = o;
    notANumber.vertices[1][2] = std::nanf("");
    TTestMeshObject vast = o;
    vast.vertices[0][0] = -3e38f;
    vast.vertices[1][0] = 3e38f;

    const struct {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 20)},
        {"last face cut short", Bytes(good.begin(), good.end() - 1)},
        {"objects hold more vertices than the total", TestMeshFile({o}, 2, 1)},
        {"objects hold fewer faces than the total", TestMeshFile({o}, 3, 2)},
        {"negative total", TestMeshFile({o}, -3, 1)},
        {"an index beyond its object", TestMeshFile({outside})},
        {"a coordinate that is not a number", TestMeshFile({notANumber})},
        {"coordinates spanning more than a float holds", TestMeshFile({vast})},
    };
    for (const auto &c : cases)
        EXPECT_THROW(ReadMesh(c.bytes), EResourceError) << c.name;
    EXPECT_NO_THROW(ReadMesh(good));
}

TEST(IntroData, SineAndCosineTables)
{
    const TAngleTables &a = AngleTables();
    EXPECT_EQ(a.AngleSin[0], 0.0f);
    EXPECT_EQ(a.AngleSin[512], 1.0f);
    EXPECT_EQ(a.AngleCos[1024], -1.0f);
    EXPECT_NEAR(a.AngleSin[1536], -1.0f, 1e-7);
    EXPECT_FLOAT_EQ(a.AngleSin[40], static_cast<float>(std::sin(40 * std::numbers::pi / 1024)));

    const TFixTables &f = FixTables();
    EXPECT_EQ(f.FixCos[0], 65536);
    EXPECT_EQ(f.FixSin[0], 0);
    EXPECT_EQ(f.FixSin[8192], 65536);
    EXPECT_EQ(f.FixCos[8192], 0);
    EXPECT_EQ(f.FixCos[16384], -65536);
    EXPECT_EQ(f.FixSin[4096], 46341); // 46340.95
    EXPECT_EQ(f.FixSin[24576], -65536);
}

TEST(IntroData, BuiltInResourcesHaveTheirLayouts)
{
    const struct {
        const char *name;
        std::size_t size;
    } packed[] = {{"INTRO_FONTIM", 56400},
                  {"INTRO_FRONTIM_ENG", 98800},
                  {"INTRO_FRONTIM_RUS", 98800},
                  {"INTRO_BACKFONE", 66560}};
    for (const auto &p : packed) {
        Bytes out(p.size);
        EXPECT_EQ(PackedUnpackedSize(FindProgramResource(p.name)), p.size) << p.name;
        EXPECT_NO_THROW(UnpackResource(p.name, out)) << p.name << ": decodes to its size, using every byte";
        Bytes wrong(p.size - 1);
        EXPECT_THROW(UnpackResource(p.name, wrong), EResourceError) << p.name;
    }
    EXPECT_THROW(FindProgramResource("INTRO_NOTHING"), EResourceError);
    EXPECT_FALSE(FindProgramResource("STARTUP_IMAGE_ENG").empty());
    EXPECT_FALSE(FindProgramResource("STARTUP_IMAGE_RUS").empty());

    const TIntroData d = IntroLoadData();
    // Glyphs 1 to 147 hold the character set's positions 2 to 148; entry 148 finds nothing.
    for (std::size_t i = 1; i <= 147; ++i) {
        EXPECT_GT(d.GlyphTable[i].width, 2) << i;
        EXPECT_GT(d.GlyphTable[i].start, d.GlyphTable[i - 1].start) << i;
    }
    EXPECT_EQ(d.GlyphTable[148].start, 0);
    EXPECT_EQ(d.GlyphTable[148].width, 2);
    // The raised pictures: paper is 0, and the front image's bottom 32 rows are all paper.
    for (std::size_t i = 0; i < std::size_t{32} * IntroWidth; ++i)
        ASSERT_EQ(d.FrontImage[i], 0) << i;
    EXPECT_EQ(d.FontStrip[0], 0);
    EXPECT_EQ(d.ScrollWrap, GlyphTextWidth(d.GlyphTable, d.ScrollGlyphs) + 380 + 60);
    EXPECT_EQ(GlyphTextWidth(d.GlyphTable, std::vector<std::uint16_t>(47, 1)), 282);
    EXPECT_GT(d.Mesh.LastFace, 100);
}
