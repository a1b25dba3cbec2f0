// Copying and blending rectangles and lines of 32-bit pixels into the back buffer (BackBuffer,
// BackBufferWidth x BackBufferHeight). All positions are memory coordinates of bottom-up images: x from
// the left, row from the bottom, both from 0.
//
// Blend rule, per blue, green and red byte, Alpha 1..255 being the weight kept from the back buffer:
//   new = ProductTable[old][Alpha] + ProductTable[src][(256 - Alpha) & 255]
// The fourth byte of a back-buffer pixel is never changed by a blend; plain copies carry the source's.
#pragma once

#include <array>
#include <cstdint>

#include "presentation/mem_block.h"

// Entry a * 256 + b holds a * b / 256 rounded down. Built before any window exists.
extern const std::array<std::uint8_t, 65536> ProductTable;

// Blends one byte by the rule above (Alpha 1..255).
inline std::uint8_t BlendByte(std::uint8_t old, std::uint8_t src, std::int32_t Alpha)
{
    return static_cast<std::uint8_t>(ProductTable[old * 256 + Alpha] +
                                     ProductTable[src * 256 + ((256 - Alpha) & 255)]);
}

// Stores Width and Height as ImageHeader.biWidth and biHeight: the source size for the next rectangle
// copies, or the back buffer's size before the header describes it to the window copy.
void SetSourceImageSize(std::int32_t Width, std::int32_t Height);

// Copies the W x H rectangle whose lower-left pixel is (SrcX, SrcY) in Src (row length ImageHeader.biWidth)
// to (DstX, DstY) in the back buffer, all four bytes per pixel. The part of a rectangle that lies outside
// either image (or outside the blocks themselves) is clipped away; nothing outside them is read or
// written. A missing Src or back buffer draws nothing.
void BlitRect(std::int32_t DstX, std::int32_t DstY, std::int32_t W, std::int32_t H, std::int32_t SrcX,
              std::int32_t SrcY, TMemBlock *Src);
// As BlitRect for Alpha 0; Alpha 1..255 blends by the rule (values outside 0..255 are clamped).
void BlendRect(std::int32_t DstX, std::int32_t DstY, std::int32_t W, std::int32_t H, std::int32_t SrcX,
               std::int32_t SrcY, std::int32_t Alpha, TMemBlock *Src);

// Blend Colour (0x00RRGGBB) into back-buffer row Y from min(X1, X2) to max(X1, X2), both included, clipped
// to the buffer. Alpha 0 paints the colour itself.
void BlendHLine(std::int32_t X1, std::int32_t X2, std::int32_t Y, std::uint32_t Colour, std::int32_t Alpha);
// The same for column X from row min(Y1, Y2) to max(Y1, Y2).
void BlendVLine(std::int32_t X, std::int32_t Y1, std::int32_t Y2, std::uint32_t Colour, std::int32_t Alpha);
// The outline from (X1, Y1) to (X2, Y2): two horizontal lines holding the corners, then the two sides
// between them.
void BlendFrame(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::uint32_t Colour,
                std::int32_t Alpha);

// Plain pixel images outside the blocks (a window surface, a test picture).
struct TPixelImage {
    std::uint32_t *Pixels = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
struct TConstPixelImage {
    const std::uint32_t *Pixels = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
// Copies the W x H rectangle at (SrcX, SrcY) of Src to (DstX, DstY) of Dst, clipped to both images.
void CopyPixelRect(const TPixelImage &Dst, std::int32_t DstX, std::int32_t DstY, std::int32_t W,
                   std::int32_t H, const TConstPixelImage &Src, std::int32_t SrcX, std::int32_t SrcY);
