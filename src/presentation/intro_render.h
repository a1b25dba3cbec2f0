// Drawing the intro's frames in software: a rotating and zooming texture fills the frame, a flat-shaded,
// depth-buffered mesh is blended over it in cream, the front image is blended over everything with a soft
// drop shadow, and a message scrolls through the front image's bottom band, fading out at its ends.
//
// The frame is 380 x 260 pixels of 0x00RRGGBB, bottom-up (pixel i is row i / 380 from the bottom, column
// i % 380). A frame is a function of the animation values and of the message band the earlier frames
// left in the front image.
#pragma once

#include "presentation/intro_data.h"
#include "presentation/mem_block.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The animation values the renderer reads, in the intro thread's order.
struct TIntroVars {
    std::int32_t rot = 0;     // background rotation, a full turn being 32768
    std::int32_t ScrlPos = 0; // message scroll position in pixels
    std::int32_t dist = 0;    // background zoom: texels per pixel, 8.24 fixed point
    std::int32_t x = 0;       // texture point at the centre of rotation, 8.24 fixed point in texels
    std::int32_t y = 0;
    std::int32_t alfa = 0; // mesh rotation angles, a full turn being 2048
    std::int32_t beta = 0;
    std::int32_t gamma = 0;
    friend bool operator==(const TIntroVars &, const TIntroVars &) = default;
};

// The frame described as a 32-bit bottom-up bitmap.
extern const TBitmapInfoHeader IntroFrameHeader;
// Entry a * 256 + b holds (a * b) >> 8: the blends look their products up here.
extern const std::array<std::uint8_t, 65536> IntroProductTable;
// The mesh's and the front image's colour.
constexpr std::uint32_t IntroCream = 0xFDE5D1;
// The mesh covers frame rows MeshBottom to MeshBottom + MeshRows - 1.
constexpr int MeshBottom = 95;
constexpr int MeshRows = 130;

class TIntroRenderer
{
  public:
    explicit TIntroRenderer(TIntroData data);

    // One new frame from the values: the message into the front image, the edge fade, the mesh, the
    // background and the two compositions. Floating-point exceptions stay masked while it runs.
    void RenderFrame(const TIntroVars &vars);

    // The passes, in the order RenderFrame runs them.
    //
    // Copies glyph g of the font strip into the front image at column x, rows y to y + 19, and returns its
    // full advance; the part outside columns 0 to 379 is cut off. Paper is copied too, so a glyph clears
    // its own cell.
    std::int32_t DrawGlyph(std::int32_t x, std::int32_t y, std::int32_t g);
    // Draws code p with glyph p - 1, each at x plus the advances so far.
    void DrawGlyphText(std::int32_t x, std::int32_t y, std::span<const std::uint16_t> codes);
    // Lightens the message band's ink toward transparent over its first and last 16 columns.
    void FadeTextEdges();
    void ClearMeshBuffers();
    void RenderMesh(const TIntroVars &vars);
    void DrawBackground(const TIntroVars &vars);
    void ComposeMeshLayer();
    void ComposeFrontImage();

    std::span<const std::uint32_t> Frame() const { return frame; }
    // Per mesh pixel (row r is frame row MeshBottom + r): the nearest face's opacity (0: none) and depth.
    std::span<const std::uint8_t> Shade() const { return shade; }
    std::span<const float> Depth() const { return depth; }
    std::span<std::uint8_t> FrontImage() { return data.FrontImage; }
    const TIntroData &Data() const { return data; }
    TIntroMesh &Mesh() { return data.Mesh; }

  private:
    struct TCorner {
        float SX, SY, Z;
    };
    void FillFace(const tSideDef &face);
    // An edge starts from corner `from`, f of a line below it, and steps `slope` per line; the left edge
    // carries the depth along.
    void StartLeftEdge(float slope, const TCorner &from, float f);
    void StartRightEdge(float slope, const TCorner &from, float f);
    void FillSpans(std::int32_t ya, std::int32_t yb);

    TIntroData data;
    std::vector<std::uint32_t> frame;
    std::vector<float> depth;
    std::vector<std::uint8_t> shade;

    // The triangle being filled.
    std::uint8_t FaceShade = 0;
    float xl = 0, xr = 0, zl = 0, dzl = 0, dzdx = 0, dzdy = 0, leftSlope = 0, rightSlope = 0;
};
