// The intro's data readers: the input's first byte chooses a mesh resource or the start of a font strip
// (TIntroMode). A mesh is read, may only be refused with EResourceError, and when taken must keep its
// faces inside its vertices and its coordinates finite and within the 6 units it is scaled to; it is then
// drawn at a few angles. A strip's glyph search and glyph table must stay on the strip, and the message is
// drawn with the table as the intro scrolls it.
#include "fuzz_support.h"

#include "presentation/intro_data.h"
#include "presentation/intro_render.h"
#include "presentation/resources.h"

#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace
{

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t Paper = 255;
// A mesh resource of no objects.
const std::vector<std::uint8_t> NoMesh(22, 0);

TIntroData PlainData(std::vector<std::uint8_t> strip)
{
    return IntroPrepareData(NoMesh, std::move(strip), std::vector<std::uint8_t>(FrontImageSize, Paper),
                            std::vector<std::uint8_t>(BackImageSize, 0));
}

bool Finite(float f, float limit)
{
    return std::isfinite(f) && std::fabs(f) <= limit;
}

void CheckMesh(const TIntroMesh &mesh)
{
    const auto &v = mesh.MeshVertices;
    FUZZ_CHECK(mesh.LastVertex + 1 == static_cast<std::int32_t>(v.size()));
    FUZZ_CHECK(mesh.LastFace + 1 == static_cast<std::int32_t>(mesh.MeshFaces.size()));
    // Within 3 units of the centre; up to 4 for a model only a few steps of the smallest float across,
    // whose scale rounds coarsely.
    for (const t3DPoint &p : v)
        FUZZ_CHECK(Finite(p.x, 4) && Finite(p.y, 4) && Finite(p.z, 4));
    for (const tSideDef &f : mesh.MeshFaces)
        FUZZ_CHECK(f.a < v.size() && f.b < v.size() && f.c < v.size() && Finite(f.normalizer, 1e38f) &&
                   f.normalizer >= 0);
}

void ReadAndDrawMesh(Bytes bytes)
{
    static TIntroRenderer renderer(PlainData(std::vector<std::uint8_t>(FontStripSize, Paper)));
    std::optional<TIntroMesh> mesh;
    try {
        mesh = ReadMesh(bytes);
    } catch (const EResourceError &) {
        return;
    }
    CheckMesh(*mesh);
    renderer.Mesh() = std::move(*mesh);
    for (const std::int32_t angle : {0, 300, 1100}) {
        renderer.ClearMeshBuffers();
        renderer.RenderMesh({.alfa = angle, .beta = angle * 2, .gamma = angle * 3});
        // NaN marks an empty entry.
        for (const float d : renderer.Depth())
            FUZZ_CHECK(!std::isinf(d));
    }
}

bool IsPaper(const std::vector<std::uint8_t> &strip, std::int32_t c)
{
    for (int r = 0; r < FontStripHeight; ++r)
        if (strip[static_cast<std::size_t>(r * FontStripWidth + c)] != Paper) return false;
    return true;
}

void SearchAndDrawStrip(Bytes input)
{
    if (input.size() < 2) return;
    const std::int32_t from = static_cast<std::int16_t>(input[0] | input[1] << 8);
    const Bytes start = input.subspan(2, std::min(input.size() - 2, FontStripSize));
    std::vector<std::uint8_t> strip(FontStripSize, Paper);
    std::copy(start.begin(), start.end(), strip.begin());

    // 0 stands for "none" too.
    for (const bool paper : {false, true}) {
        const std::int32_t c = paper ? FindGlyphEnd(strip, from) : FindGlyphStart(strip, from);
        FUZZ_CHECK(c == 0 || (c >= from && c < FontStripWidth && IsPaper(strip, c) == paper));
    }
    const TGlyphTable table = BuildGlyphTable(strip);
    // Entry 0 is the space; the character set's glyphs follow.
    for (std::size_t i = 1; i <= IntroCharset.size(); ++i) {
        const TGlyph &g = table[i];
        FUZZ_CHECK(g.start >= 0 && g.start < FontStripWidth && g.end >= 0 && g.end < FontStripWidth &&
                   g.width == g.end - g.start + 1);
    }

    TIntroRenderer renderer(PlainData(std::move(strip)));
    const TIntroData &data = renderer.Data();
    for (const std::int32_t scroll : {0, data.ScrollWrap / 2, data.ScrollWrap, from})
        renderer.DrawGlyphText(IntroWidth - scroll, 5, data.ScrollGlyphs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    const Bytes rest(data + 1, size - 1);
    if (data[0] % 2 == IntroMesh)
        ReadAndDrawMesh(rest);
    else
        SearchAndDrawStrip(rest);
    return 0;
}
