#include "presentation/intro_render.h"

#include "presentation/draw_primitives.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <utility>

const TBitmapInfoHeader IntroFrameHeader = {40, IntroWidth, IntroHeight, 1, 32, 0, 0, 0, 0, 0, 0};

namespace
{

constexpr int MeshPixels = IntroWidth * MeshRows; // 49400
// The depth buffer's empty entry: every comparison with it fails, so any depth takes its place.
const float EmptyDepth = std::bit_cast<float>(0xFFFFFFFFu);

// Screen positions beyond this are no picture a mesh makes; a face that reaches them is left out.
constexpr float FarOff = 1.0e6f;

// The depth test compares against a NaN and a bad mesh may divide by zero: all of it runs with every
// floating-point exception masked, whatever the caller has set, and the caller's settings come back
// afterwards. (The x86-64 ABI starts every thread with them masked; this keeps it so.) Precision and
// rounding need no setting: the SSE unit rounds every float operation to single precision, to nearest,
// so a frame comes out the same bit for bit on every run.
class TMaskedFloatExceptions
{
  public:
    TMaskedFloatExceptions() { std::feholdexcept(&saved); }
    ~TMaskedFloatExceptions() { std::fesetenv(&saved); }
    TMaskedFloatExceptions(const TMaskedFloatExceptions &) = delete;
    TMaskedFloatExceptions &operator=(const TMaskedFloatExceptions &) = delete;

  private:
    std::fenv_t saved;
};

// Truncation toward zero of a value that is known to be finite and far inside the int32 range.
std::int32_t Trunc(float v)
{
    return static_cast<std::int32_t>(v);
}

// The low 8 bits of trunc(v); a value outside the int32 range (or not a number) counts as fully opaque.
std::uint8_t Low8OfTrunc(float v)
{
    if (!(std::fabs(v) < 2147483648.0f)) return 255;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFF);
}

std::int32_t FixMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 16);
}

std::uint8_t Channel(std::uint32_t pixel, int shift)
{
    return static_cast<std::uint8_t>(pixel >> shift);
}

// Blends each colour byte of pixel toward the cream colour: new = t[old][keep] + t[cream][255 - keep].
std::uint32_t BlendTowardCream(std::uint32_t pixel, std::uint8_t keep)
{
    const auto &t = IntroProductTable;
    const std::size_t give = 255u - keep;
    std::uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::size_t old = Channel(pixel, shift);
        const std::size_t cream = Channel(IntroCream, shift);
        out |= static_cast<std::uint32_t>(t[old * 256 + keep] + t[cream * 256 + give]) << shift;
    }
    return out;
}

// Darkens each colour byte by d, down to 0.
std::uint32_t Darken(std::uint32_t pixel, int d)
{
    std::uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<std::uint32_t>(std::max(Channel(pixel, shift) - d, 0)) << shift;
    return out;
}

// Four bytes from p are all zero.
bool FourZero(const std::uint8_t *p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w == 0;
}

} // namespace

// The intro keeps its own copy, filled by the same rule. (The drawing primitives' table is constant-
// initialised, so it is complete before this copy is made.)
const std::array<std::uint8_t, 65536> IntroProductTable = ProductTable;

TIntroRenderer::TIntroRenderer(TIntroData data)
    : data(std::move(data)), frame(FrontImageSize, 0), depth(MeshPixels, EmptyDepth), shade(MeshPixels, 0)
{
}

void TIntroRenderer::RenderFrame(const TIntroVars &vars)
{
    TMaskedFloatExceptions masked;
    DrawGlyphText(IntroWidth - vars.ScrlPos, 5, data.ScrollGlyphs);
    FadeTextEdges();
    ClearMeshBuffers();
    RenderMesh(vars);
    DrawBackground(vars);
    ComposeMeshLayer();
    ComposeFrontImage();
}

std::int32_t TIntroRenderer::DrawGlyph(std::int32_t x, std::int32_t y, std::int32_t g)
{
    if (g < 0 || g > 255) return 0;
    const TGlyph &glyph = data.GlyphTable[static_cast<std::size_t>(g)];
    const std::int32_t w = glyph.width;
    if (w <= 0) return 0;
    std::int32_t start = glyph.start;
    std::int32_t visible = w;
    if (x < 0) {
        if (w + x <= 0) return w;
        start -= x;
        visible = w + x;
        x = 0;
    }
    if (x >= IntroWidth) return w;
    if (x + visible >= IntroWidth) visible = IntroWidth - x;
    // A table made from another strip could point past its end: copy only what the strip holds.
    visible = std::min(visible, FontStripWidth - start);
    if (start < 0 || visible <= 0) return w;
    for (std::int32_t r = 0; r < FontStripHeight; ++r) {
        if (y + r < 0 || y + r >= IntroHeight) continue;
        std::memcpy(&data.FrontImage[static_cast<std::size_t>((y + r) * IntroWidth + x)],
                    &data.FontStrip[static_cast<std::size_t>(r * FontStripWidth + start)],
                    static_cast<std::size_t>(visible));
    }
    return w;
}

void TIntroRenderer::DrawGlyphText(std::int32_t x, std::int32_t y, std::span<const std::uint16_t> codes)
{
    for (const std::uint16_t p : codes)
        x += DrawGlyph(x, y, p - 1);
}

void TIntroRenderer::FadeTextEdges()
{
    auto fade = [](std::uint8_t &f, int k) {
        const int d = (f - 1) & 255;
        f = d > 255 - k ? 0 : static_cast<std::uint8_t>(d + k + 1);
    };
    for (int row = 3; row <= 27; ++row) {
        std::uint8_t *line = &data.FrontImage[static_cast<std::size_t>(row * IntroWidth)];
        for (int c = 0; c < 16; ++c) {
            fade(line[c], 255 - 15 * c);
            fade(line[IntroWidth - 16 + c], 15 * c);
        }
    }
}

void TIntroRenderer::ClearMeshBuffers()
{
    std::fill(shade.begin(), shade.end(), 0);
    std::fill(depth.begin(), depth.end(), EmptyDepth);
}

void TIntroRenderer::RenderMesh(const TIntroVars &vars)
{
    const TAngleTables &at = AngleTables();
    const auto angle = [](std::int32_t a) { return static_cast<std::size_t>(a & 2047); };
    const float ca = at.AngleCos[angle(vars.alfa)], sa = at.AngleSin[angle(vars.alfa)];
    const float cb = at.AngleCos[angle(vars.beta)], sb = at.AngleSin[angle(vars.beta)];
    const float cg = at.AngleCos[angle(vars.gamma)], sg = at.AngleSin[angle(vars.gamma)];

    for (t3DPoint &v : data.Mesh.MeshVertices) {
        const float t1 = cb * v.x - sb * v.z;
        const float t2 = sb * v.x + cb * v.z;
        const float X = cg * t1 + sg * v.y;
        const float t3 = cg * v.y - sg * t1;
        v._z = ca * t2 - sa * t3 - 7.0f; // the camera sits 7 units from the centre; nearer is greater
        v._x = X / v._z;
        v._y = (sa * t2 + ca * t3) / v._z;
    }
    for (const tSideDef &face : data.Mesh.MeshFaces)
        FillFace(face);
}

void TIntroRenderer::FillFace(const tSideDef &face)
{
    const auto &v = data.Mesh.MeshVertices;
    if (face.a >= v.size() || face.b >= v.size() || face.c >= v.size()) return;
    const t3DPoint &A = v[face.a], &B = v[face.b], &C = v[face.c];

    // Faces turned away (or seen edge-on) are not drawn; the others are as opaque as their projected
    // area is large against their true area.
    const float cross = (C._x - A._x) * (B._y - A._y) - (B._x - A._x) * (C._y - A._y);
    if (!(cross > 0)) return;
    FaceShade = Low8OfTrunc(cross * face.normalizer);

    TCorner p[3];
    const t3DPoint *corners[3] = {&A, &B, &C};
    for (int k = 0; k < 3; ++k) {
        p[k] = {corners[k]->_x * 300.0f + 190.0f + 0.5f, corners[k]->_y * 300.0f + 65.0f + 0.5f,
                corners[k]->_z};
        if (!(std::fabs(p[k].SX) < FarOff && std::fabs(p[k].SY) < FarOff)) return;
    }
    auto order = [&p](int i, int j) {
        if (p[i].SY > p[j].SY) std::swap(p[i], p[j]);
    };
    order(0, 1);
    order(0, 2);
    order(1, 2);

    const std::int32_t Y0 = Trunc(p[0].SY), Y1 = Trunc(p[1].SY), Y2 = Trunc(p[2].SY);
    if (Y0 == Y1 && Y1 == Y2) return;

    const float area = (p[2].SX - p[0].SX) * (p[1].SY - p[0].SY) - (p[1].SX - p[0].SX) * (p[2].SY - p[0].SY);
    if (area == 0) return;
    dzdx = ((p[2].Z - p[0].Z) * (p[1].SY - p[0].SY) - (p[1].Z - p[0].Z) * (p[2].SY - p[0].SY)) / area;
    dzdy = ((p[1].Z - p[0].Z) * (p[2].SX - p[0].SX) - (p[2].Z - p[0].Z) * (p[1].SX - p[0].SX)) / area;

    auto slope = [&p](int i, int j) {
        return p[j].SY > p[i].SY ? (p[j].SX - p[i].SX) / (p[j].SY - p[i].SY) : 1.0f;
    };
    const float s01 = slope(0, 1), s02 = slope(0, 2), s12 = slope(1, 2);

    bool longRight = s02 > s01;
    if (p[0].SY == p[1].SY) longRight = p[0].SX > p[1].SX;
    if (p[1].SY == p[2].SY) longRight = p[2].SX > p[1].SX;

    const float f0 = 1.0f - (p[0].SY - static_cast<float>(Y0));
    const float f1 = 1.0f - (p[1].SY - static_cast<float>(Y1));
    // The long edge runs through both halves; the short edges each through one.
    const auto shortEdge = longRight ? &TIntroRenderer::StartLeftEdge : &TIntroRenderer::StartRightEdge;
    (this->*(longRight ? &TIntroRenderer::StartRightEdge : &TIntroRenderer::StartLeftEdge))(s02, p[0], f0);
    if (Y0 < Y1) {
        (this->*shortEdge)(s01, p[0], f0);
        FillSpans(Y0, Y1);
    }
    if (Y1 < Y2) {
        (this->*shortEdge)(s12, p[1], f1);
        FillSpans(Y1, Y2);
    }
}

void TIntroRenderer::StartLeftEdge(float slope, const TCorner &from, float f)
{
    leftSlope = slope;
    dzl = slope * dzdx + dzdy;
    xl = f * slope + from.SX;
    zl = f * dzl + from.Z;
}

void TIntroRenderer::StartRightEdge(float slope, const TCorner &from, float f)
{
    rightSlope = slope;
    xr = f * slope + from.SX;
}

void TIntroRenderer::FillSpans(std::int32_t ya, std::int32_t yb)
{
    for (std::int32_t y = ya; y < yb; ++y) {
        // Screen line y = 1 is buffer row 129, y = 130 is row 0. Lines and columns beyond the buffer are
        // cut off, the edges still stepping through them.
        const std::int32_t row = MeshRows - y;
        if (row >= 0 && row < MeshRows && std::fabs(xl) < FarOff && std::fabs(xr) < FarOff) {
            std::int32_t x = Trunc(xl);
            float z = (1.0f - (xl - static_cast<float>(x))) * dzdx + zl;
            const std::int32_t xe = std::min(Trunc(xr), IntroWidth);
            if (x < 0 && x < xe) {
                z += dzdx * static_cast<float>(-x);
                x = 0;
            }
            float *d = &depth[static_cast<std::size_t>(row * IntroWidth)];
            std::uint8_t *s = &shade[static_cast<std::size_t>(row * IntroWidth)];
            for (; x < xe; ++x) {
                // Nearer is greater; an empty (NaN) entry fails the test and takes the write.
                if (!(d[x] >= z)) {
                    d[x] = z;
                    s[x] = FaceShade;
                }
                z += dzdx;
            }
        }
        xl += leftSlope;
        xr += rightSlope;
        zl += dzl;
    }
}

void TIntroRenderer::DrawBackground(const TIntroVars &vars)
{
    const TFixTables &ft = FixTables();
    const auto rot = static_cast<std::size_t>(vars.rot & 32767);
    const auto across = static_cast<std::size_t>((vars.rot + 8192) & 32767);
    const std::int32_t du_x = FixMul(ft.FixCos[rot], vars.dist), dv_x = FixMul(ft.FixSin[rot], vars.dist);
    const std::int32_t du_y = FixMul(ft.FixCos[across], vars.dist),
                       dv_y = FixMul(ft.FixSin[across], vars.dist);

    // All in 32-bit wrapping arithmetic: the texture repeats every 256 texels.
    const auto wrap = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    std::uint32_t u0 = wrap(std::int64_t{vars.x} - 190 * std::int64_t{du_x} - 130 * std::int64_t{du_y});
    std::uint32_t v0 = wrap(std::int64_t{vars.y} - 190 * std::int64_t{dv_x} - 130 * std::int64_t{dv_y});

    std::uint32_t palette[256];
    std::memcpy(palette, data.BackImage.data(), sizeof palette); // blue, green, red, 0: the pixel itself
    const std::uint8_t *texture = data.BackImage.data() + BackPaletteSize;
    std::uint32_t *out = frame.data();
    for (int row = 0; row < IntroHeight; ++row) {
        std::uint32_t u = u0, v = v0;
        for (int col = 0; col < IntroWidth; ++col) {
            u += static_cast<std::uint32_t>(du_x);
            v += static_cast<std::uint32_t>(dv_x);
            *out++ = palette[texture[(u >> 24) << 8 | (v >> 24)]];
        }
        u0 += static_cast<std::uint32_t>(du_y);
        v0 += static_cast<std::uint32_t>(dv_y);
    }
}

void TIntroRenderer::ComposeMeshLayer()
{
    std::uint32_t *band = &frame[MeshBottom * IntroWidth];
    for (int i = 0; i < MeshPixels; ++i) {
        if ((i & 3) == 0 && FourZero(&shade[static_cast<std::size_t>(i)])) {
            i += 3;
            continue;
        }
        if (const std::uint8_t s = shade[static_cast<std::size_t>(i)])
            band[i] = BlendTowardCream(band[i], 255 - s);
    }
}

void TIntroRenderer::ComposeFrontImage()
{
    // From the top down, so that a pixel's shadow (two rows lower, two columns to the right) is cast
    // before that pixel's own front value is applied. The bottom three rows are not visited.
    const std::uint8_t *front = data.FrontImage.data();
    for (int i = static_cast<int>(FrontImageSize) - 1; i >= 3 * IntroWidth; --i) {
        if ((i & 3) == 3 && FourZero(&front[i - 3])) {
            i -= 3;
            continue;
        }
        const std::uint8_t f = front[i];
        if (f == 0) continue;
        std::uint32_t &shadow = frame[static_cast<std::size_t>(i - 2 * IntroWidth + 2)];
        shadow = Darken(shadow, (255 - f) >> 2);
        frame[static_cast<std::size_t>(i)] = BlendTowardCream(frame[static_cast<std::size_t>(i)], f);
    }
}
