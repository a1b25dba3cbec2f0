/*
 * Turns the intro's resources into TIntroData. The font strip and both images are checked against
 * their expected sizes first. The mesh is then parsed by a bounds-checked reader and centred. The
 * glyph table is built by scanning the font strip for paper columns (every byte 255), and font and
 * front-image bytes are shifted by one so paper becomes 0. Finally the message is converted to
 * glyph codes and the scroll wrap width is derived from them. The trigonometric tables are built
 * once, on first use, and every failure throws EResourceError.
 */
#include "presentation/intro_data.h"

#include "presentation/resources.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

using namespace std::string_view_literals;

namespace
{
// A character's glyph code is its position here plus 1, so the space gets code 1.
constexpr std::u32string_view Charset =
    U" .,:;!?\"%&*/<>$[]()-0123456789"
    U"qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM"
    U"йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ"sv;
static_assert(Charset.size() == 148);

constexpr std::u32string_view Message =
    U"RESPECTED USERS !  I, author of this program, pleased that you decided to play a party in this game. "
    U"I hope that my realization of game \"Reversi\" you really have liked. If this so or not so, report to "
    U"me your opinion. If will be shown interest from your side, wait other games from me!"
    U"                                               "sv;
static_assert(Message.size() == 332);
} // namespace

const std::u32string_view IntroCharset = Charset;
const std::u32string_view IntroMessage = Message;

namespace
{

// A column counts as paper when every row of it holds 255.
bool IsPaperColumn(std::span<const std::uint8_t> strip, std::int32_t c)
{
    for (int r = 0; r < FontStripHeight; ++r)
        if (strip[static_cast<std::size_t>(r * FontStripWidth + c)] != 255) return false;
    return true;
}

// Reads the little-endian mesh resource, refusing to step past its end.
class TMeshReader
{
  public:
    explicit TMeshReader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::int16_t Int16() { return static_cast<std::int16_t>(Word()); }
    std::uint16_t Word()
    {
        Need(2);
        // The first byte is the low one. For example, bytes 0x34, 0x12 read as 0x1234.
        const auto w = static_cast<std::uint16_t>(bytes[pos] | bytes[pos + 1] << 8);
        pos += 2;
        return w;
    }
    float Float()
    {
        Need(4);
        std::uint32_t bits = 0;
        // Bytes 3 down to 0 are shifted in, so byte 0 ends lowest whatever the host's byte order
        // is.
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | bytes[pos + static_cast<std::size_t>(i)];
        pos += 4;
        const float f = std::bit_cast<float>(bits);
        // Infinities and not-a-number values are rejected as they are read.
        if (!std::isfinite(f)) Fail("a coordinate is not a finite number");
        return f;
    }
    void Skip(std::size_t n)
    {
        Need(n);
        pos += n;
    }
    [[noreturn]] static void Fail(const std::string &why)
    {
        throw EResourceError("Resource INTRO_3DMESH: " + why);
    }

  private:
    void Need(std::size_t n) const
    {
        // Every advance of pos goes through Need first, so pos never passes the size and the
        // subtraction cannot wrap.
        if (bytes.size() - pos < n) Fail("the data ends early");
    }
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// Returns 2550 divided by the length of the cross product of edges a to b and b to c, or 0 for a
// degenerate face. For example, (0,0,0), (1,0,0), (1,1,0) give a normal (0,0,1) of length 1, hence
// 2550.
float FaceNormalizer(const t3DPoint &a, const t3DPoint &b, const t3DPoint &c)
{
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - b.x, e2y = c.y - b.y, e2z = c.z - b.z;
    const float nx = e1y * e2z - e1z * e2y;
    const float ny = e1z * e2x - e1x * e2z;
    const float nz = e1x * e2y - e1y * e2x;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return length > 0 ? 2550.0f / length : 0.0f;
}

// Centres the model on its bounding box, mirrors it through the centre and scales its largest extent to
// 6 units. Throws EResourceError when the box is too large for a float.
void CentreModel(std::vector<t3DPoint> &vertices)
{
    if (vertices.empty()) return;
    float lo[3] = {vertices[0].x, vertices[0].y, vertices[0].z};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (const t3DPoint &v : vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            if (p[k] < lo[k]) lo[k] = p[k];
            if (p[k] > hi[k]) hi[k] = p[k];
        }
    }
    float centre[3];
    float s = 0;
    for (int k = 0; k < 3; ++k) {
        // Finite coordinates far apart can still span more than a float holds; centred on that, every
        // vertex would become not a number.
        if (!std::isfinite(hi[k] - lo[k])) TMeshReader::Fail("the coordinates span more than a float holds");
        // Taking hi minus half the span stays finite whenever the span does, where hi + lo could
        // overflow. For example, lo -2 and hi 10 give 4.
        centre[k] = hi[k] - (hi[k] - lo[k]) / 2;
        // s is the largest span over 6. For example, spans 12, 3 and 6 give s = 2, so the largest
        // span becomes 6.
        s = std::max(s, (hi[k] - lo[k]) / 6);
    }
    // When all vertices coincide, s = 1 avoids 0 / 0, and every coordinate becomes 0.
    if (s == 0) s = 1;
    for (t3DPoint &v : vertices) {
        // Subtracting from the centre mirrors the model. For example, with centre 4 and s 2, x =
        // 10 becomes -3 and x = -2 becomes 3.
        v.x = (centre[0] - v.x) / s;
        v.y = (centre[1] - v.y) / s;
        v.z = (centre[2] - v.z) / s;
    }
}

std::vector<std::uint8_t> Unpacked(const char *name, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    UnpackResource(name, bytes);
    return bytes;
}

void CheckSize(const std::vector<std::uint8_t> &bytes, std::size_t size, const char *what)
{
    if (bytes.size() != size)
        throw EResourceError(std::string(what) + ": " + std::to_string(bytes.size()) + " bytes where " +
                             std::to_string(size) + " are expected");
}

} // namespace

std::vector<std::uint16_t> TextToGlyphCodes(std::u32string_view text)
{
    std::vector<std::uint16_t> codes;
    codes.reserve(text.size());
    for (const char32_t ch : text) {
        // A character missing from the charset gets code 1, the space.
        const std::size_t at = IntroCharset.find(ch);
        codes.push_back(static_cast<std::uint16_t>(at == std::u32string_view::npos ? 1 : at + 1));
    }
    return codes;
}

std::int32_t FindGlyphStart(std::span<const std::uint8_t> strip, std::int32_t c)
{
    // Returns the first non-paper column at or after c, or 0 when the strip has none.
    for (c = std::max(c, 0); c < FontStripWidth; ++c)
        if (!IsPaperColumn(strip, c)) return c;
    return 0;
}

std::int32_t FindGlyphEnd(std::span<const std::uint8_t> strip, std::int32_t c)
{
    // Returns the first paper column at or after c, or 0 when none is left.
    for (c = std::max(c, 0); c < FontStripWidth; ++c)
        if (IsPaperColumn(strip, c)) return c;
    return 0;
}

TGlyphTable BuildGlyphTable(std::span<const std::uint8_t> strip)
{
    TGlyphTable table{};
    // Entry 0 is a fixed space six columns wide. Each later entry is the next glyph scanned from
    // left to right.
    table[0] = {0, 6, 6};
    std::int32_t end = 0;
    for (std::size_t i = 1; i <= IntroCharset.size(); ++i) {
        const std::int32_t start = FindGlyphStart(strip, end + 1);
        end = FindGlyphEnd(strip, start + 1);
        // The width counts the trailing paper column. For example, ink in columns 10 to 14 with
        // paper at 15 gives start 10, end 15 and width 6.
        table[i] = {start, end, end - start + 1};
    }
    return table;
}

std::int32_t GlyphTextWidth(const TGlyphTable &table, std::span<const std::uint16_t> codes)
{
    std::int32_t width = 0;
    for (const std::uint16_t p : codes)
        if (p >= 1 && p <= table.size()) width += table[p - 1u].width;
    return width;
}

TIntroMesh ReadMesh(std::span<const std::uint8_t> bytes)
{
    TMeshReader in(bytes);
    in.Skip(4); // "3D" and a version word
    const int objects = in.Int16();
    const int vertexTotal = in.Int16();
    const int faceTotal = in.Int16();
    in.Skip(12);
    // The counts are read as signed 16-bit values, so each total is at most 32767.
    if (objects < 0 || vertexTotal < 0 || faceTotal < 0) TMeshReader::Fail("a negative count");

    TIntroMesh mesh;
    mesh.MeshVertices.resize(static_cast<std::size_t>(vertexTotal));
    mesh.MeshFaces.resize(static_cast<std::size_t>(faceTotal));
    mesh.LastVertex = vertexTotal - 1;
    mesh.LastFace = faceTotal - 1;
    int base = 0, faces = 0;
    for (int o = 0; o < objects; ++o) {
        const int nv = in.Int16();
        const int nf = in.Int16();
        // Each object's counts must fit in what is left of the totals, which keeps every index
        // inside the resized vectors.
        if (nv < 0 || nf < 0 || nv > vertexTotal - base || nf > faceTotal - faces)
            TMeshReader::Fail("the objects' counts exceed the totals");
        for (int i = 0; i < nv; ++i) {
            t3DPoint &v = mesh.MeshVertices[static_cast<std::size_t>(base + i)];
            v.x = in.Float();
            v.y = in.Float();
            // Depth is scaled by 0.8 as it is read, before centring.
            v.z = in.Float() * 0.8f;
        }
        for (int i = 0; i < nf; ++i) {
            tSideDef &f = mesh.MeshFaces[static_cast<std::size_t>(faces + i)];
            std::uint16_t *corners[3] = {&f.a, &f.b, &f.c};
            for (std::uint16_t *corner : corners) {
                const std::uint16_t index = in.Word();
                // Corner indexes are relative to their object and are shifted by base. For
                // example, base 100 with index 5 gives vertex 105. The sum stays below 32767, so
                // it fits 16 bits.
                if (index >= nv) TMeshReader::Fail("a face leaves its object");
                *corner = static_cast<std::uint16_t>(index + base);
            }
            const auto &v = mesh.MeshVertices;
            // The normalizer comes from the coordinates as read, z scaled, since centring happens
            // only after all objects.
            f.normalizer = FaceNormalizer(v[f.a], v[f.b], v[f.c]);
        }
        base += nv;
        faces += nf;
    }
    // The objects together must use up exactly the declared totals.
    if (base != vertexTotal || faces != faceTotal)
        TMeshReader::Fail("the objects' counts fall short of the totals");
    CentreModel(mesh.MeshVertices);
    return mesh;
}

const TAngleTables &AngleTables()
{
    // The function-local static is built once, on the first call. Index i is i * pi / 1024
    // radians, 2048 steps per turn. For example, index 512 is pi / 2, whose sine is 1.
    static const std::unique_ptr<const TAngleTables> tables = [] {
        auto t = std::make_unique<TAngleTables>();
        for (int i = 0; i < 2048; ++i) {
            const double angle = i * std::numbers::pi / 1024;
            t->AngleSin[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(angle));
            t->AngleCos[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(angle));
        }
        return t;
    }();
    return *tables;
}

const TFixTables &FixTables()
{
    static const std::unique_ptr<const TFixTables> tables = [] {
        auto t = std::make_unique<TFixTables>();
        for (int i = 0; i < 32768; ++i) {
            // The angle is rounded to float first, then widened. Entries are 16.16 fixed point
            // over 32768 steps per turn. For example, FixSin[8192] is 65536.
            const double angle = static_cast<float>(i * std::numbers::pi / 16384);
            // nearbyint rounds to nearest, ties to even, in the default rounding mode.
            t->FixSin[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(std::nearbyint(std::sin(angle) * 65536));
            t->FixCos[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(std::nearbyint(std::cos(angle) * 65536));
        }
        return t;
    }();
    return *tables;
}

TIntroData IntroPrepareData(std::span<const std::uint8_t> meshBytes, std::vector<std::uint8_t> fontStrip,
                            std::vector<std::uint8_t> frontImage, std::vector<std::uint8_t> backImage)
{
    // Sizes are checked before anything is parsed or changed.
    CheckSize(fontStrip, FontStripSize, "Resource INTRO_FONTIM");
    CheckSize(frontImage, FrontImageSize, "Resource INTRO_FRONTIM_ENG");
    CheckSize(backImage, BackImageSize, "Resource INTRO_BACKFONE");
    TIntroData d;
    d.Mesh = ReadMesh(meshBytes);
    // The glyph table is built before the shift below, since the scan looks for paper as 255.
    d.GlyphTable = BuildGlyphTable(fontStrip);
    // Paper becomes 0, which the composition skips.
    for (std::uint8_t &b : fontStrip)
        b = static_cast<std::uint8_t>(b + 1);
    // The front image's paper bytes, 255, also become 0 here, and every other byte goes up by one.
    for (std::uint8_t &b : frontImage)
        b = static_cast<std::uint8_t>(b + 1);
    d.FontStrip = std::move(fontStrip);
    d.FrontImage = std::move(frontImage);
    d.BackImage = std::move(backImage);
    d.ScrollGlyphs = TextToGlyphCodes(IntroMessage);
    // The wrap is the message's width in pixels plus IntroWidth plus 60.
    d.ScrollWrap = GlyphTextWidth(d.GlyphTable, d.ScrollGlyphs) + IntroWidth + 60;
    return d;
}

TIntroData IntroLoadData()
{
    // The mesh is read straight from the program's resources. The other three resources are
    // unpacked into buffers of their expected sizes.
    return IntroPrepareData(FindProgramResource("INTRO_3DMESH"), Unpacked("INTRO_FONTIM", FontStripSize),
                            Unpacked("INTRO_FRONTIM_ENG", FrontImageSize),
                            Unpacked("INTRO_BACKFONE", BackImageSize));
}
