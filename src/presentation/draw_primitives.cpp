#include "presentation/draw_primitives.h"

namespace
{
constexpr std::array<std::uint8_t, 65536> MakeProductTable()
{
    std::array<std::uint8_t, 65536> t{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            t[a * 256 + b] = static_cast<std::uint8_t>((a * b) >> 8);
    return t;
}
} // namespace

constinit const std::array<std::uint8_t, 65536> ProductTable = MakeProductTable();

void SetSourceImageSize(std::int32_t Width, std::int32_t Height)
{
    ImageHeader.biWidth = Width;
    ImageHeader.biHeight = Height;
}
void BlitRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, TMemBlock *)
{
}
void BlendRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, TMemBlock *)
{
}
void BlendHLine(std::int32_t, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}
void BlendVLine(std::int32_t, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}
void BlendFrame(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}
void CopyPixelRect(const TPixelImage &, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   const TConstPixelImage &, std::int32_t, std::int32_t)
{
}
