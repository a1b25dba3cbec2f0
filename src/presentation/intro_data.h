// The intro animation's data: the character set and the scrolling message, the font strip and its glyph
// table, the front image, the background texture, the 3D mesh and the sine and cosine tables.
//
// Pictures are 8-bit (the background: palette indices) and stored bottom-up like the frame: row 0 is the
// bottom line. In the font strip and the front image 255 is paper and lower values are ink; once loaded,
// every byte is raised by one (modulo 256), so paper becomes 0, which the composition skips.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

constexpr int IntroWidth = 380;
constexpr int IntroHeight = 260;
constexpr int FontStripWidth = 2820;
constexpr int FontStripHeight = 20;
constexpr std::size_t FontStripSize = std::size_t{FontStripWidth} * FontStripHeight; // 56400
constexpr std::size_t FrontImageSize = std::size_t{IntroWidth} * IntroHeight;        // 98800
constexpr std::size_t BackPaletteSize = 1024;                                        // 256 x (B, G, R, 0)
constexpr std::size_t BackImageSize = BackPaletteSize + 256 * 256;                   // 66560

// The characters the font strip has glyphs for: the space, 19 punctuation marks, the digits, then the
// Latin and Cyrillic letters in keyboard order, small before capital. 148 characters.
extern const std::u32string_view IntroCharset;
// The message that scrolls along the bottom: the text, then 47 blanks that clear the band behind it.
extern const std::u32string_view IntroMessage;

// One code per character: its position in IntroCharset counted from 1, or 1 (the space) when it is not
// there. Code p is drawn with glyph-table entry p - 1.
std::vector<std::uint16_t> TextToGlyphCodes(std::u32string_view text);

// Columns of the font strip: [start, end) is the glyph and its first paper column; width = end - start + 1
// is the advance, one pixel of spacing included. Entry 0 is the 6-pixel space.
struct TGlyph {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t width = 0;
};
using TGlyphTable = std::array<TGlyph, 256>;

// The first column from c on with ink in any row, or 0 when there is none (also for c beyond the strip).
std::int32_t FindGlyphStart(std::span<const std::uint8_t> strip, std::int32_t c);
// The first column from c on that is paper in every row, or 0 when there is none.
std::int32_t FindGlyphEnd(std::span<const std::uint8_t> strip, std::int32_t c);
// The glyph table of a strip as unpacked (before its bytes are raised): the glyphs of the character set's
// positions 2 to 148 stand in order from left to right, separated by paper. The strip must hold
// FontStripSize bytes.
TGlyphTable BuildGlyphTable(std::span<const std::uint8_t> strip);
// The sum of the advances of the codes.
std::int32_t GlyphTextWidth(const TGlyphTable &table, std::span<const std::uint16_t> codes);

// A mesh vertex: the prepared model coordinates, and the projected x and y and the depth that the
// renderer writes every frame.
struct t3DPoint {
    float x = 0, y = 0, z = 0;
    float _x = 0, _y = 0, _z = 0;
};
// A triangle: three vertex indices and the factor that turns its projected area into an opacity.
struct tSideDef {
    std::uint16_t a = 0, b = 0, c = 0;
    float normalizer = 0;
};
struct TIntroMesh {
    std::vector<t3DPoint> MeshVertices;
    std::vector<tSideDef> MeshFaces;
    std::int32_t LastVertex = -1;
    std::int32_t LastFace = -1;
};

// Reads a mesh resource: a 22-byte header ("3D", a version word, the object, vertex and face counts, three
// unused floats), then each object's vertex and face counts, vertices (x, y, z floats) and faces (three
// 16-bit indices from the object's first vertex), all little-endian. z is scaled by 0.8; each face gets
// its normalizer; then the model is centred, mirrored through its centre and scaled so that it spans 6
// units in its largest direction. Throws EResourceError when the counts do not add up, an index leaves its
// object, the bytes run out, a coordinate is not a finite number or the coordinates span more than a float
// holds. A face of no area gets normalizer 0.
TIntroMesh ReadMesh(std::span<const std::uint8_t> bytes);

// AngleSin[i] = sin(i x pi / 1024) and AngleCos likewise: the mesh angles, a full turn being 2048.
struct TAngleTables {
    std::array<float, 2048> AngleSin;
    std::array<float, 2048> AngleCos;
};
const TAngleTables &AngleTables();

// FixSin[i] and FixCos[i] in 16.16 fixed point, of the angle i x pi / 16384 (rounded to a float first);
// a full turn of the background is 32768.
struct TFixTables {
    std::array<std::int32_t, 32768> FixSin;
    std::array<std::int32_t, 32768> FixCos;
};
const TFixTables &FixTables();

// Everything an opening of the About box draws from.
struct TIntroData {
    std::vector<std::uint8_t> FontStrip;  // FontStripSize bytes, raised by one
    std::vector<std::uint8_t> FrontImage; // FrontImageSize bytes, raised by one
    std::vector<std::uint8_t> BackImage;  // BackImageSize bytes: palette, then the texture
    TGlyphTable GlyphTable{};
    TIntroMesh Mesh;
    std::vector<std::uint16_t> ScrollGlyphs; // the message's codes
    std::int32_t ScrollWrap = 0;             // the message's width + 380 + 60
};

// Prepares the data from the pictures as unpacked and the mesh resource's bytes: the glyph table, the
// raised bytes, the message codes and ScrollWrap. Throws EResourceError when a picture has the wrong
// size or the mesh cannot be read.
TIntroData IntroPrepareData(std::span<const std::uint8_t> meshBytes, std::vector<std::uint8_t> fontStrip,
                            std::vector<std::uint8_t> frontImage, std::vector<std::uint8_t> backImage);

// The intro's data from the program's resources "INTRO_3DMESH", "INTRO_FONTIM", "INTRO_FRONTIM_ENG" and
// "INTRO_BACKFONE". Throws EResourceError.
TIntroData IntroLoadData();
