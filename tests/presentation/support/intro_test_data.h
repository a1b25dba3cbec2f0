// Small intro data for the renderer's and the data's tests: mesh files written in the resource's format,
// and a plain set of pictures whose every byte is known.
#pragma once

#include "presentation/intro_data.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One object of a mesh file: its vertices and its faces (indices from the object's first vertex).
struct TTestMeshObject {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint16_t, 3>> faces;
};

// The bytes of a mesh resource holding the objects; the header's totals are the objects' sums unless
// given.
std::vector<std::uint8_t> TestMeshFile(const std::vector<TTestMeshObject> &objects,
                                       std::optional<int> vertexTotal = {},
                                       std::optional<int> faceTotal = {});

// Plain data, as prepared for drawing:
// - font strip: glyph entry g (1..147) starts at column 8 + 19 (g - 1) and has 4 columns of ink, value
//   TestInk(row) before raising, then paper; so its width is 5;
// - front image: all paper (0 once raised);
// - palette entry i is TestPaletteColour(i); texture line u, byte v holds TestTexel(u, v);
// - no mesh.
TIntroData PlainIntroData();
inline std::uint8_t TestInk(int row)
{
    return static_cast<std::uint8_t>(100 + row);
}
inline std::uint32_t TestPaletteColour(int i)
{
    return static_cast<std::uint32_t>(i | (255 - i) << 8 | ((i * 7) & 255) << 16);
}
inline std::uint8_t TestTexel(int u, int v)
{
    return static_cast<std::uint8_t>(u * 3 + v * 5);
}
