/*
 * Builds in-memory inputs for the intro tests: the bytes of a mesh file and a complete set of
 * intro data. The two helpers write 16-bit words and floats low byte first. TestMeshFile writes a
 * header, then each object's counts, vertices and faces. PlainIntroData fills a font strip, a
 * palette and a texel table, and passes them, together with a blank front image, to
 * IntroPrepareData.
 */
#include "presentation/support/intro_test_data.h"

#include <bit>

namespace
{

// Only the low 16 bits of v are written, low byte first; any higher bits are dropped.
void Word(std::vector<std::uint8_t> &b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Float(std::vector<std::uint8_t> &b, float f)
{
    // bit_cast keeps the float's exact bits, which are then written low byte first.
    const auto bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

} // namespace

std::vector<std::uint8_t> TestMeshFile(const std::vector<TTestMeshObject> &objects,
                                       std::optional<int> vertexTotal, std::optional<int> faceTotal)
{
    // The totals are summed from the objects unless vertexTotal or faceTotal override them, which
    // lets a test write a header that disagrees with the data after it.
    int nv = 0, nf = 0;
    for (const auto &o : objects) {
        nv += static_cast<int>(o.vertices.size());
        nf += static_cast<int>(o.faces.size());
    }
    std::vector<std::uint8_t> b = {'3', 'D'};
    Word(b, 1);
    Word(b, static_cast<int>(objects.size()));
    Word(b, vertexTotal.value_or(nv));
    Word(b, faceTotal.value_or(nf));
    for (int i = 0; i < 3; ++i)
        Float(b, 0.3f);
    for (const auto &o : objects) {
        Word(b, static_cast<int>(o.vertices.size()));
        Word(b, static_cast<int>(o.faces.size()));
        for (const auto &v : o.vertices)
            for (const float f : v)
                Float(b, f);
        for (const auto &f : o.faces)
            for (const std::uint16_t i : f)
                Word(b, i);
    }
    return b;
}

TIntroData PlainIntroData()
{
    // The strip starts as all 255. On every row, each of the 147 glyphs gets four columns of ink
    // starting at x = 8 + 19g.
    std::vector<std::uint8_t> strip(FontStripSize, 255);
    for (int g = 0; g < 147; ++g)
        for (int r = 0; r < FontStripHeight; ++r)
            for (int c = 0; c < 4; ++c)
                strip[static_cast<std::size_t>(r * FontStripWidth + 8 + 19 * g + c)] = TestInk(r);
    std::vector<std::uint8_t> back(BackImageSize);
    // The first 256 x 4 bytes hold each palette colour, low byte first. The texel table follows at
    // BackPaletteSize and is indexed u x 256 + v.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k)
            back[static_cast<std::size_t>(i * 4 + k)] =
                static_cast<std::uint8_t>(TestPaletteColour(i) >> (8 * k));
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v)
            back[BackPaletteSize + static_cast<std::size_t>(u * 256 + v)] = TestTexel(u, v);
    return IntroPrepareData(TestMeshFile({}), std::move(strip),
                            std::vector<std::uint8_t>(FrontImageSize, 255), std::move(back));
}
