#include "presentation/mem_block.h"

#include <cstdlib>

TBitmapInfoHeader ImageHeader = {40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};

TMemBlock::TMemBlock(std::size_t Size) : FSize(Size)
{
    FHandle = Size > 0 ? std::malloc(Size) : nullptr;
    FAllocated = FHandle != nullptr;
}

TMemBlock::~TMemBlock()
{
    TMemBlock::Destroy();
}

void *TMemBlock::Lock()
{
    if (!FAllocated) return nullptr;
    if (!FLocked) {
        FPtr = FHandle;
        FLocked = FPtr != nullptr;
    }
    return FLocked ? FPtr : nullptr;
}

void TMemBlock::Unlock()
{
    if (FLocked) FLocked = false;
}

void TMemBlock::Destroy()
{
    if (!FAllocated) return;
    Unlock();
    std::free(FHandle);
    FHandle = nullptr;
    FPtr = nullptr;
    FAllocated = false;
}

void LoadPictureToBuffer32(const std::filesystem::path &FileName, std::uint32_t *, std::int32_t, std::int32_t)
{
    throw EPictureError("Cannot load the picture \"" + FileName.string() + "\": not yet available.");
}

void ConvertRow24To32(const std::uint8_t *Src, std::uint32_t *Dest, std::int32_t Row, std::int32_t Width)
{
    std::uint32_t *d = Dest + static_cast<std::size_t>(Row) * static_cast<std::size_t>(Width);
    for (std::int32_t x = 0; x < Width; ++x, Src += 3)
        d[x] = std::uint32_t(Src[0]) | std::uint32_t(Src[1]) << 8 | std::uint32_t(Src[2]) << 16;
}
