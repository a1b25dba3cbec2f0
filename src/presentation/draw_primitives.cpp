/*
 * Copies and blends pixel rectangles and lines into the back buffer. A rectangle call goes through
 * BlockRectOp, which locks the back buffer and the source block, treats each as an image holding
 * only the rows its block really has, and hands both to RectOp to clip and walk row by row. A line
 * call clips its ends to the buffer, locks it, and lets LineOp step along the pixels. ProductTable
 * is filled at compile time, so blends work before any window exists.
 */
#include "presentation/draw_primitives.h"

#include <algorithm>
#include <cstring>

#include "presentation/skins.h"

namespace
{

// Entry a * 256 + b is (a * b) >> 8. For example, a = 255 and b = 128 give 32640 >> 8 = 127;
// constexpr lets ProductTable be constinit.
constexpr std::array<std::uint8_t, 65536> MakeProductTable()
{
    std::array<std::uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(a * 256 + b)] = static_cast<std::uint8_t>((a * b) >> 8);
    return t;
}

// Blue, green and red of Src blended over Dst; Dst's fourth byte stays.
inline std::uint32_t BlendPixel(std::uint32_t Dst, std::uint32_t Src, std::int32_t Alpha)
{
    // Shifts 16, 8 and 0 pick red, green and blue. The two products never sum past 255. For
    // example, old 200 and source 100 at Alpha 128 give 100 + 50 = 150.
    const auto byte = [](std::uint32_t p, int shift) { return static_cast<std::uint8_t>(p >> shift); };
    return (Dst & 0xFF000000u) | std::uint32_t(BlendByte(byte(Dst, 16), byte(Src, 16), Alpha)) << 16 |
           std::uint32_t(BlendByte(byte(Dst, 8), byte(Src, 8), Alpha)) << 8 |
           std::uint32_t(BlendByte(byte(Dst, 0), byte(Src, 0), Alpha));
}

// A negative Alpha becomes 0, which means a plain copy, and 300 becomes 255.
inline std::int32_t ClampAlpha(std::int32_t Alpha)
{
    return std::clamp(Alpha, 0, 255);
}

inline std::size_t Offset(std::int32_t X, std::int32_t Y, std::int32_t Width)
{
    // The offset is computed in size_t, so a large Y times Width does not overflow int32. Callers
    // pass coordinates that are already clipped to non-negative values.
    return static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(X);
}

// Rows of Width pixels that a block of PixelCount pixels really holds, at most Height.
std::int32_t RowsHeld(std::size_t PixelCount, std::int32_t Width, std::int32_t Height)
{
    // For example, 1000 pixels with Width 30 and Height 40 hold 1000 / 30 = 33 whole rows. A Width
    // or Height below 1 holds none.
    if (Width < 1 || Height < 1) return 0;
    return static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(Height),
                                                           PixelCount / static_cast<std::size_t>(Width)));
}

// Copies (Alpha 0) or blends the rectangle, first clipping it so that both its source and its destination
// lie inside their images. Rows are walked with running pointers.
void RectOp(const TPixelImage &Dst, std::int32_t DstX, std::int32_t DstY, std::int32_t W, std::int32_t H,
            const TConstPixelImage &Src, std::int32_t SrcX, std::int32_t SrcY, std::int32_t Alpha)
{
    if (Dst.Pixels == nullptr || Src.Pixels == nullptr) return;
    // Both images must start at 0. For example, DstX -3 with SrcX 2 gives dx 3: DstX becomes 0,
    // SrcX becomes 5, and W shrinks by 3.
    const std::int32_t dx = std::max({0, -DstX, -SrcX});
    const std::int32_t dy = std::max({0, -DstY, -SrcY});
    DstX += dx, SrcX += dx, W -= dx;
    DstY += dy, SrcY += dy, H -= dy;
    // The width is then cut to what remains in both images, and likewise the height. A result
    // below 1 in either draws nothing.
    W = std::min({W, Dst.Width - DstX, Src.Width - SrcX});
    H = std::min({H, Dst.Height - DstY, Src.Height - SrcY});
    if (W < 1 || H < 1) return;
    std::uint32_t *d = Dst.Pixels + Offset(DstX, DstY, Dst.Width);
    const std::uint32_t *s = Src.Pixels + Offset(SrcX, SrcY, Src.Width);
    const std::size_t rowBytes = static_cast<std::size_t>(W) * 4;
    for (std::int32_t row = 0; row < H; ++row, d += Dst.Width, s += Src.Width) {
        if (Alpha == 0) {
            // The whole row is copied, all four bytes of every pixel included. memmove also allows
            // the source and destination rows to overlap.
            std::memmove(d, s, rowBytes);
            continue;
        }
        for (std::int32_t x = 0; x < W; ++x)
            d[x] = BlendPixel(d[x], s[x], Alpha);
    }
}

// The back buffer as an image, limited to what its block holds. Valid while locked.
TPixelImage BackBufferImage(const TBlockLock &lock)
{
    // The height can be below BackBufferHeight when the locked block is smaller than the size it
    // claims.
    return {lock.Pixels(), BackBufferWidth, RowsHeld(lock.PixelCount(), BackBufferWidth, BackBufferHeight)};
}

void BlockRectOp(std::int32_t DstX, std::int32_t DstY, std::int32_t W, std::int32_t H, std::int32_t SrcX,
                 std::int32_t SrcY, std::int32_t Alpha, TMemBlock *Src)
{
    // The source's row length comes from ImageHeader.biWidth, as set by SetSourceImageSize. A
    // biHeight of 0 or below makes the block's pixel count the only limit on rows. Both locks stay
    // held until RectOp returns.
    if (Src == nullptr || !BackBuffer) return;
    TBlockLock dst(BackBuffer.get());
    TBlockLock src(Src);
    const std::int32_t srcW = ImageHeader.biWidth;
    const std::int32_t srcH =
        RowsHeld(src.PixelCount(), srcW, ImageHeader.biHeight > 0 ? ImageHeader.biHeight : INT32_MAX);
    RectOp(BackBufferImage(dst), DstX, DstY, W, H, {src.Pixels(), srcW, srcH}, SrcX, SrcY, Alpha);
}

// Blends Count pixels from First on, Step pixels apart, with Colour.
void LineOp(std::uint32_t *First, std::int32_t Count, std::int32_t Step, std::uint32_t Colour,
            std::int32_t Alpha)
{
    // With Alpha 0, the destination keeps its fourth byte and takes Colour's red, green and blue.
    for (std::int32_t i = 0; i < Count; ++i, First += Step)
        *First =
            Alpha == 0 ? (*First & 0xFF000000u) | (Colour & 0x00FFFFFFu) : BlendPixel(*First, Colour, Alpha);
}

} // namespace

// constinit guarantees the table is built at compile time, not during dynamic initialisation.
constinit const std::array<std::uint8_t, 65536> ProductTable = MakeProductTable();

void SetSourceImageSize(std::int32_t Width, std::int32_t Height)
{
    ImageHeader.biWidth = Width;
    ImageHeader.biHeight = Height;
}

void BlitRect(std::int32_t DstX, std::int32_t DstY, std::int32_t W, std::int32_t H, std::int32_t SrcX,
              std::int32_t SrcY, TMemBlock *Src)
{
    BlockRectOp(DstX, DstY, W, H, SrcX, SrcY, 0, Src);
}

void BlendRect(std::int32_t DstX, std::int32_t DstY, std::int32_t W, std::int32_t H, std::int32_t SrcX,
               std::int32_t SrcY, std::int32_t Alpha, TMemBlock *Src)
{
    BlockRectOp(DstX, DstY, W, H, SrcX, SrcY, ClampAlpha(Alpha), Src);
}

void BlendHLine(std::int32_t X1, std::int32_t X2, std::int32_t Y, std::uint32_t Colour, std::int32_t Alpha)
{
    // The ends are clipped before locking. For example, X1 = -5 and X2 = 10 on a 640-pixel-wide
    // buffer give lo 0 and hi 10, which is 11 pixels.
    if (!BackBuffer || Y < 0 || Y >= BackBufferHeight) return;
    std::int32_t lo = std::min(X1, X2), hi = std::max(X1, X2);
    if (hi < 0 || lo >= BackBufferWidth) return;
    lo = std::max(lo, 0);
    hi = std::min(hi, BackBufferWidth - 1);
    TBlockLock lock(BackBuffer.get());
    const TPixelImage image = BackBufferImage(lock);
    // The locked block can hold fewer rows than BackBufferHeight, so Y is checked again against
    // the image.
    if (Y >= image.Height) return;
    LineOp(image.Pixels + Offset(lo, Y, image.Width), hi - lo + 1, 1, Colour, ClampAlpha(Alpha));
}

void BlendVLine(std::int32_t X, std::int32_t Y1, std::int32_t Y2, std::uint32_t Colour, std::int32_t Alpha)
{
    if (!BackBuffer || X < 0 || X >= BackBufferWidth) return;
    std::int32_t lo = std::min(Y1, Y2), hi = std::max(Y1, Y2);
    if (hi < 0 || lo >= BackBufferHeight) return;
    TBlockLock lock(BackBuffer.get());
    const TPixelImage image = BackBufferImage(lock);
    // The bottom end is clipped to the rows the block holds. If none of the range is held, hi
    // falls below lo and nothing is drawn. The step of image.Width moves one row up each pixel.
    lo = std::max(lo, 0);
    hi = std::min(hi, image.Height - 1);
    if (hi < lo) return;
    LineOp(image.Pixels + Offset(X, lo, image.Width), hi - lo + 1, image.Width, Colour, ClampAlpha(Alpha));
}

void BlendFrame(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::uint32_t Colour,
                std::int32_t Alpha)
{
    // When Y2 is at least Y1 + 2, the sides stop one row short of each horizontal line, so each
    // corner pixel is blended only once.
    BlendHLine(X1, X2, Y1, Colour, Alpha);
    BlendHLine(X1, X2, Y2, Colour, Alpha);
    BlendVLine(X1, Y1 + 1, Y2 - 1, Colour, Alpha);
    BlendVLine(X2, Y1 + 1, Y2 - 1, Colour, Alpha);
}

void CopyPixelRect(const TPixelImage &Dst, std::int32_t DstX, std::int32_t DstY, std::int32_t W,
                   std::int32_t H, const TConstPixelImage &Src, std::int32_t SrcX, std::int32_t SrcY)
{
    // Alpha 0 is a plain clipped copy, needing neither of the blocks.
    RectOp(Dst, DstX, DstY, W, H, Src, SrcX, SrcY, 0);
}
