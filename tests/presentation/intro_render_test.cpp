// The intro renderer, pass by pass on plain data whose every byte is known, then whole frames of the
// built-in intro: determinism, a frame's checksum, and the mesh staying inside its buffer.
#include "presentation/intro.h"
#include "presentation/intro_render.h"
#include "presentation/resources.h"
#include "presentation/support/intro_test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <numeric>
#include <random>

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::uint8_t T(int a, int b)
{
    return IntroProductTable[static_cast<std::size_t>(a * 256 + b)];
}
int Ch(std::uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 255);
}
// The blend toward cream, worked out channel by channel.
std::uint32_t Cream(std::uint32_t pixel, int keep)
{
    const int cream[3] = {0xD1, 0xE5, 0xFD};
    std::uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
        out |= static_cast<std::uint32_t>(T(Ch(pixel, 8 * k), keep) + T(cream[k], 255 - keep)) << (8 * k);
    return out;
}

std::uint64_t Fnv1a(std::span<const std::uint32_t> pixels)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint32_t p : pixels)
        for (int k = 0; k < 4; ++k) {
            h ^= (p >> (8 * k)) & 255;
            h *= 1099511628211ull;
        }
    return h;
}

// With all three mesh angles 0, a vertex (x, y, z) lands at SX = 300 x / (z - 7) + 190.5 and
// SY = 300 y / (z - 7) + 65.5, at depth z - 7. This places one at (SX, SY) with depth Z.
t3DPoint AtScreen(float SX, float SY, float Z)
{
    t3DPoint p;
    p.x = (SX - 190.5f) / 300.0f * Z;
    p.y = (SY - 65.5f) / 300.0f * Z;
    p.z = Z + 7.0f;
    return p;
}
constexpr TIntroVars Straight = {0, 0, 0x1000000, 0, 0, 0, 0, 0};

class IntroRenderTest : public ::testing::Test
{
  protected:
    TIntroRenderer r{PlainIntroData()};

    // Adds a triangle given in screen coordinates; normalizer chosen so that its opacity comes out near
    // `shade` (exactly, for shades the float arithmetic does not round away).
    void Triangle(std::array<std::array<float, 2>, 3> corners, float Z, float normalizer)
    {
        auto &m = r.Mesh();
        const auto base = static_cast<std::uint16_t>(m.MeshVertices.size());
        for (const auto &c : corners)
            m.MeshVertices.push_back(AtScreen(c[0], c[1], Z));
        m.MeshFaces.push_back(
            {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), normalizer});
        m.LastVertex = static_cast<std::int32_t>(m.MeshVertices.size()) - 1;
        m.LastFace = static_cast<std::int32_t>(m.MeshFaces.size()) - 1;
    }
    // A right triangle with corners (100.25, 20.25), (100.25, 80.25) and (200.25, 20.25): its projected
    // cross value is 6000 / 300^2, so this normalizer gives an opacity of `shade` plus a half.
    void RightTriangle(float Z, int shade)
    {
        Triangle({{{100.25f, 20.25f}, {100.25f, 80.25f}, {200.25f, 20.25f}}}, Z, (shade + 0.5f) * 15.0f);
    }
    std::uint8_t ShadeAt(int col, int line) const
    {
        return r.Shade()[static_cast<std::size_t>((MeshRows - line) * IntroWidth + col)];
    }
    int ShadedPixels() const
    {
        return static_cast<int>(
            std::count_if(r.Shade().begin(), r.Shade().end(), [](std::uint8_t s) { return s != 0; }));
    }
    void Mesh()
    {
        r.ClearMeshBuffers();
        r.RenderMesh(Straight);
    }
};

} // namespace

TEST_F(IntroRenderTest, GlyphsAreClippedToTheFrameAndAdvanceByTheirWidth)
{
    // Glyph 5 (width 5: 4 columns of ink, then paper), drawn at row 5.
    const struct {
        int x, g;
        std::int32_t advance;
        int firstCol, lastCol; // front columns written
        int firstStripCol;     // strip column of the first written one, relative to the glyph
    } cases[] = {
        {10, 5, 5, 10, 14, 0}, {-2, 5, 5, 0, 2, 2},  {-5, 5, 5, 1, 0, 0}, {378, 5, 5, 378, 379, 0},
        {380, 5, 5, 1, 0, 0},  {0, 256, 0, 1, 0, 0}, {0, -1, 0, 1, 0, 0}, {0, 200, 0, 1, 0, 0},
    };
    for (const auto &c : cases) {
        std::span<std::uint8_t> front = r.FrontImage();
        std::fill(front.begin(), front.end(), 7);
        EXPECT_EQ(r.DrawGlyph(c.x, 5, c.g), c.advance) << "x " << c.x << " glyph " << c.g;
        for (int row = 0; row < IntroHeight; ++row)
            for (int col = 0; col < IntroWidth; ++col) {
                const std::uint8_t got = front[static_cast<std::size_t>(row * IntroWidth + col)];
                const bool written = row >= 5 && row < 25 && col >= c.firstCol && col <= c.lastCol;
                if (!written) {
                    ASSERT_EQ(got, 7) << "x " << c.x << ": row " << row << " col " << col;
                    continue;
                }
                const int stripCol = c.firstStripCol + col - c.firstCol;
                const std::uint8_t want = stripCol < 4 ? static_cast<std::uint8_t>(TestInk(row - 5) + 1) : 0;
                ASSERT_EQ(got, want) << "x " << c.x << ": row " << row << " col " << col;
            }
    }

    // A line of codes: code p is glyph p - 1, the space (code 1) is 6 columns of paper.
    std::span<std::uint8_t> front = r.FrontImage();
    std::fill(front.begin(), front.end(), 7);
    const std::vector<std::uint16_t> codes = {3, 1, 4};
    r.DrawGlyphText(-3, 5, codes);
    const std::uint8_t *row5 = &front[5 * IntroWidth];
    EXPECT_EQ(row5[0], TestInk(0) + 1) << "the first glyph, cut at the left edge";
    EXPECT_EQ(row5[2], 0);
    EXPECT_EQ(row5[7], 0) << "the space clears its cell";
    EXPECT_EQ(row5[8], TestInk(0) + 1) << "the third glyph starts at -3 + 5 + 6";
    EXPECT_EQ(row5[13], 7);
}

TEST_F(IntroRenderTest, EdgeFadeLightensInkUntilItTurnsTransparent)
{
    std::span<std::uint8_t> front = r.FrontImage();
    auto at = [&front](int row, int col) -> std::uint8_t & {
        return front[static_cast<std::size_t>(row * IntroWidth + col)];
    };
    const struct {
        int col;
        std::uint8_t before, after;
    } cases[] = {
        {1, 1, 241},                 // k = 240: the darkest ink becomes light
        {1, 20, 0},                  // lightened past white: transparent
        {15, 200, 230},              // k = 30
        {16, 1, 1},                  // between the two fades
        {363, 9, 9},    {364, 5, 5}, // k = 0
        {379, 20, 245},              // k = 225
        {379, 40, 0},   {200, 0, 0},
    };
    // Case i on row 3 + 3i; outside rows 3..27 the same ink stays as it is.
    for (int row = 0; row < IntroHeight; ++row)
        at(row, 1) = 20;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        at(3 + 3 * static_cast<int>(i), cases[i].col) = cases[i].before;
    for (int row = 3; row <= 27; ++row)
        at(row, 0) = static_cast<std::uint8_t>(row * 9);
    r.FadeTextEdges();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(at(3 + 3 * static_cast<int>(i), cases[i].col), cases[i].after)
            << "col " << cases[i].col << " from " << int(cases[i].before);
    EXPECT_EQ(at(2, 1), 20) << "rows outside 3..27 are not faded";
    EXPECT_EQ(at(28, 1), 20);
    EXPECT_EQ(at(4, 1), 0) << "inside they are";
    for (int row = 3; row <= 27; ++row)
        EXPECT_EQ(at(row, 0), 0) << "column 0 is always transparent";
}

TEST_F(IntroRenderTest, BackgroundSamplesTheRotatedAndZoomedTexture)
{
    const struct {
        std::int32_t rot, dist, x, y;
    } cases[] = {
        {0, 0x1000000, 0, 0},      {0, 0x1000000, 5 << 24, 7 << 24},    {8192, 0x1000000, 0, 0},
        {0, 0x800000, 3 << 23, 0}, {12345, 0x1800000, -77777, 1 << 30}, {32767, 0x2000000, 0, 0},
    };
    const TFixTables &f = FixTables();
    for (const auto &c : cases) {
        r.DrawBackground({c.rot, 0, c.dist, c.x, c.y, 0, 0, 0});
        // Every pixel from the formula: column col of row row samples the texture at
        // (x, y) + (col + 1 - 190) x (du_x, dv_x) + (row - 130) x (du_y, dv_y), modulo 2^32.
        auto mul = [](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>((std::int64_t{a} * b) >> 16);
        };
        const std::size_t across = static_cast<std::size_t>((c.rot + 8192) & 32767);
        const std::int64_t du_x = mul(f.FixCos[static_cast<std::size_t>(c.rot)], c.dist);
        const std::int64_t dv_x = mul(f.FixSin[static_cast<std::size_t>(c.rot)], c.dist);
        const std::int64_t du_y = mul(f.FixCos[across], c.dist), dv_y = mul(f.FixSin[across], c.dist);
        for (int row = 0; row < IntroHeight; ++row)
            for (int col = 0; col < IntroWidth; ++col) {
                const auto u = static_cast<std::uint32_t>(c.x + (col + 1 - 190) * du_x + (row - 130) * du_y);
                const auto v = static_cast<std::uint32_t>(c.y + (col + 1 - 190) * dv_x + (row - 130) * dv_y);
                const std::uint32_t want =
                    TestPaletteColour(TestTexel(static_cast<int>(u >> 24), static_cast<int>(v >> 24)));
                ASSERT_EQ(r.Frame()[static_cast<std::size_t>(row * IntroWidth + col)], want)
                    << "rot " << c.rot << " row " << row << " col " << col;
            }
    }
    // The centre of rotation: row 130, column 189 shows the texel at (x, y).
    r.DrawBackground({5000, 0, 0x1400000, 9 << 24, 4 << 24, 0, 0, 0});
    EXPECT_EQ(r.Frame()[130 * IntroWidth + 189], TestPaletteColour(TestTexel(9, 4)));
}

TEST_F(IntroRenderTest, FacesTowardTheViewerAreFilledWithTheirOpacity)
{
    RightTriangle(-5.0f, 300); // the opacity keeps the low 8 bits: 300 -> 44
    Mesh();
    EXPECT_EQ(ShadeAt(101, 21), 44);
    EXPECT_EQ(ShadeAt(150, 30), 44);
    EXPECT_EQ(ShadeAt(101, 78), 44);
    EXPECT_EQ(ShadeAt(99, 30), 0) << "left of the triangle";
    EXPECT_EQ(ShadeAt(150, 70), 0) << "beyond the long edge";
    EXPECT_EQ(ShadeAt(150, 19), 0) << "above the first line";
    EXPECT_NEAR(ShadedPixels(), 100 * 60 / 2, 120);
    EXPECT_EQ(r.Depth()[static_cast<std::size_t>((MeshRows - 30) * IntroWidth + 150)], -5.0f);
    EXPECT_TRUE(std::isnan(r.Depth()[0])) << "untouched entries stay empty";

    // The same corners in the other order face away and are not drawn, however near.
    r.Mesh() = {};
    Triangle({{{100.25f, 20.25f}, {200.25f, 20.25f}, {100.25f, 80.25f}}}, -2.0f, 4000);
    Mesh();
    EXPECT_EQ(ShadedPixels(), 0);

    // Corners that all truncate to one line draw nothing.
    r.Mesh() = {};
    Triangle({{{100.25f, 20.1f}, {100.25f, 20.9f}, {200.25f, 20.5f}}}, -5.0f, 4000);
    Mesh();
    EXPECT_EQ(ShadedPixels(), 0);
}

TEST_F(IntroRenderTest, NearerFaceWinsAndTheFirstKeepsATie)
{
    for (const bool nearFirst : {true, false}) {
        r.Mesh() = {};
        if (nearFirst) RightTriangle(-5.0f, 90);
        RightTriangle(-6.0f, 200);
        if (!nearFirst) RightTriangle(-5.0f, 90);
        Mesh();
        EXPECT_EQ(ShadeAt(150, 30), 90) << (nearFirst ? "near face first" : "near face last");
    }
    r.Mesh() = {};
    RightTriangle(-5.0f, 70);
    RightTriangle(-5.0f, 200);
    Mesh();
    EXPECT_EQ(ShadeAt(150, 30), 70) << "on equal depth the first one drawn stays";
}

TEST_F(IntroRenderTest, MeshBeyondItsBufferIsCutOff)
{
    // A face far larger than the buffer covers all of it and nothing outside it.
    Triangle({{{-500.25f, -300.25f}, {-500.25f, 2000.25f}, {3000.25f, -300.25f}}}, -5.0f, 1.0f);
    Mesh();
    EXPECT_EQ(ShadedPixels(), IntroWidth * MeshRows);

    // A vertex at the camera projects to infinity: its faces are left out.
    r.Mesh() = {};
    RightTriangle(-5.0f, 80);
    r.Mesh().MeshVertices[1].z = 7.0f;
    Mesh();
    EXPECT_EQ(ShadedPixels(), 0);
}

TEST_F(IntroRenderTest, CompositionBlendsMeshAndFrontImageTowardCream)
{
    RightTriangle(-5.0f, 100);
    Mesh();
    r.DrawBackground(Straight);
    const std::vector<std::uint32_t> before(r.Frame().begin(), r.Frame().end());
    r.ComposeMeshLayer();
    for (std::size_t i = 0; i < before.size(); ++i) {
        const int row = static_cast<int>(i) / IntroWidth;
        const bool inBand = row >= MeshBottom && row < MeshBottom + MeshRows;
        const std::uint8_t shade = inBand ? r.Shade()[i - MeshBottom * IntroWidth] : 0;
        ASSERT_EQ(r.Frame()[i], shade ? Cream(before[i], 255 - shade) : before[i]) << i;
    }

    // Front ink: the pixel two rows lower and two columns right is darkened by (255 - f) / 4, then the
    // pixel itself turns toward cream by 255 - f. Ink in the bottom three rows is ignored.
    std::span<std::uint8_t> front = r.FrontImage();
    auto at = [](int row, int col) { return static_cast<std::size_t>(row * IntroWidth + col); };
    front[at(100, 50)] = 1;
    front[at(102, 48)] = 200; // its shadow falls on (100, 50)
    front[at(150, 379)] = 61; // its shadow wraps to the row above's first columns: (149, 1)
    front[at(2, 10)] = 1;
    r.DrawBackground(Straight);
    const std::vector<std::uint32_t> bg(r.Frame().begin(), r.Frame().end());
    r.ComposeFrontImage();
    auto darken = [](std::uint32_t p, int d) {
        std::uint32_t out = 0;
        for (int k = 0; k < 3; ++k)
            out |= static_cast<std::uint32_t>(std::max(Ch(p, 8 * k) - d, 0)) << (8 * k);
        return out;
    };
    EXPECT_EQ(r.Frame()[at(100, 50)], Cream(darken(bg[at(100, 50)], (255 - 200) >> 2), 1));
    EXPECT_EQ(r.Frame()[at(102, 48)], Cream(bg[at(102, 48)], 200));
    EXPECT_EQ(r.Frame()[at(98, 52)], darken(bg[at(98, 52)], 254 >> 2));
    EXPECT_EQ(r.Frame()[at(149, 1)], darken(bg[at(149, 1)], (255 - 61) >> 2));
    EXPECT_EQ(r.Frame()[at(2, 10)], bg[at(2, 10)]);
    EXPECT_EQ(r.Frame()[at(0, 12)], bg[at(0, 12)]);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bg.size(); ++i)
        changed += r.Frame()[i] != bg[i];
    EXPECT_EQ(changed, 5u);
}

TEST(IntroFrames, BuiltInIntroRendersTheSameFramesEveryTime)
{
    auto play = [](int ticks) {
        TIntroRenderer r(IntroLoadData());
        TIntroMotion m;
        std::minstd_rand random(1);
        for (int t = 1; t <= ticks; ++t) {
            m.Tick(r.Data().ScrollWrap, [&random] { return static_cast<std::int32_t>(random() % 100); });
            r.RenderFrame(m.Vars());
        }
        return std::vector<std::uint32_t>(r.Frame().begin(), r.Frame().end());
    };
    const std::vector<std::uint32_t> a = play(240), b = play(240);
    EXPECT_EQ(a, b);
    // Changing the pictures, the mesh or any pass changes this; compare the frame with intro_frames.
    EXPECT_EQ(Fnv1a(a), 0x5a32911ef084089aull);
}

TEST(IntroFrames, FloatingPointTrapsDoNotFireWhileRendering)
{
    TIntroRenderer r(IntroLoadData());
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    r.RenderFrame({100, 10, 0x1000000, 0, 0, 1536, 40, 300});
    r.Mesh().MeshVertices[0].z = 1e30f; // a vertex that overflows and divides badly
    r.RenderFrame({100, 11, 0x1000000, 0, 0, 1536, 40, 300});
    const int stillEnabled = fegetexcept();
    fedisableexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(stillEnabled, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) << "the caller's settings come back";
}

TEST(IntroFrames, BuiltInMeshStaysInItsBufferAndShowsItsFrontFaces)
{
    // The objects' vertex counts, from the resource itself.
    const std::span<const std::uint8_t> raw = FindProgramResource("INTRO_3DMESH");
    auto word = [&raw](std::size_t at) { return static_cast<int>(raw[at] | raw[at + 1] << 8); };
    std::vector<int> objectOf;
    for (std::size_t at = 22, o = 0; at < raw.size(); ++o) {
        const int nv = word(at), nf = word(at + 2);
        objectOf.insert(objectOf.end(), static_cast<std::size_t>(nv), static_cast<int>(o));
        at += 4 + static_cast<std::size_t>(nv) * 12 + static_cast<std::size_t>(nf) * 6;
    }

    TIntroRenderer r(IntroLoadData());
    int drawn = 0, facingAway = 0, maxShade = 0;
    for (int gamma = 0; gamma < 2048; gamma += 7) {
        r.RenderMesh({0, 0, 0x1000000, 0, 0, 1536, 40, gamma});
        const auto &v = r.Mesh().MeshVertices;
        ASSERT_EQ(objectOf.size(), v.size());
        for (const t3DPoint &p : v) {
            ASSERT_GE(p._x * 300 + 190.5f, 0.0f) << "gamma " << gamma;
            ASSERT_LT(p._x * 300 + 190.5f, 380.0f) << "gamma " << gamma;
            ASSERT_GE(p._y * 300 + 65.5f, 1.0f) << "gamma " << gamma;
            ASSERT_LT(p._y * 300 + 65.5f, 131.0f) << "gamma " << gamma;
        }
        // Camera space: (x, y, depth) = (_x, _y, 1) x depth, the camera at the origin.
        std::vector<std::array<float, 3>> cam;
        for (const t3DPoint &p : v)
            cam.push_back({p._x * p._z, p._y * p._z, p._z});
        std::vector<std::array<float, 3>> centre(static_cast<std::size_t>(objectOf.back() + 1), {0, 0, 0});
        std::vector<int> count(centre.size(), 0);
        for (std::size_t i = 0; i < v.size(); ++i) {
            for (int k = 0; k < 3; ++k)
                centre[static_cast<std::size_t>(objectOf[i])][static_cast<std::size_t>(k)] +=
                    cam[i][static_cast<std::size_t>(k)];
            ++count[static_cast<std::size_t>(objectOf[i])];
        }
        for (std::size_t o = 0; o < centre.size(); ++o)
            for (float &c : centre[o])
                c /= static_cast<float>(count[o]);
        for (const tSideDef &f : r.Mesh().MeshFaces) {
            const t3DPoint &A = v[f.a], &B = v[f.b], &C = v[f.c];
            const float cross = (C._x - A._x) * (B._y - A._y) - (B._x - A._x) * (C._y - A._y);
            if (cross <= 0) continue;
            ++drawn;
            maxShade = std::max(maxShade, static_cast<int>(cross * f.normalizer));
            // Its outward normal (away from its object's centre) must point toward the camera.
            const auto &pa = cam[f.a], &pb = cam[f.b], &pc = cam[f.c];
            const float e1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
            const float e2[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const auto &oc = centre[static_cast<std::size_t>(objectOf[f.a])];
            float mid[3], out = 0, toward = 0;
            for (int k = 0; k < 3; ++k) {
                mid[k] = (pa[static_cast<std::size_t>(k)] + pb[static_cast<std::size_t>(k)] +
                          pc[static_cast<std::size_t>(k)]) /
                         3;
                out += n[k] * (mid[k] - oc[static_cast<std::size_t>(k)]);
            }
            for (int k = 0; k < 3; ++k)
                toward += (out > 0 ? n[k] : -n[k]) * -mid[k];
            facingAway += toward < 0;
        }
    }
    EXPECT_GT(drawn, 1000);
    EXPECT_LE(facingAway, drawn / 200) << "only faces seen nearly edge-on may disagree";
    EXPECT_LE(maxShade, 255) << "opacities never wrap";
    EXPECT_GE(maxShade, 150) << "the nearest faces are clearly visible";
}

TEST(IntroFrames, APaintWithoutChangeKeepsTheFrame)
{
    TIntro intro(IntroLoadData(), 3);
    intro.Thread().Terminate(); // hold the values still
    EXPECT_TRUE(intro.UpdateFrame()) << "the first paint always renders";
    const std::vector<std::uint32_t> first(intro.Frame().begin(), intro.Frame().end());
    const TIntroVars vars = intro.IntroRenderVars();
    EXPECT_FALSE(intro.UpdateFrame());
    EXPECT_EQ(std::vector<std::uint32_t>(intro.Frame().begin(), intro.Frame().end()), first);
    EXPECT_EQ(intro.IntroRenderVars(), vars);
}
