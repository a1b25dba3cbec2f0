#include "presentation/skins.h"

std::int32_t SqSize = 61;
std::unique_ptr<TMemBlock> LinehImage, LinevImage, FigureImage, HelpImage, BackBuffer;
std::int32_t FigureImageWidth = 0, FigureImageHeight = 0;
std::int32_t HelpImageWidth = 0, HelpImageHeight = 0;
std::int32_t BackBufferWidth = 0, BackBufferHeight = 0;

void LoadLineImages(const std::filesystem::path &, std::int32_t) {}
void LoadFigureImages(const std::filesystem::path &, std::int32_t, bool) {}
void LoadHelpImage(const std::filesystem::path &, std::int32_t, bool) {}
void SetFigureColourNames(std::int32_t) {}
void CreateBackBuffer(std::int32_t, std::int32_t) {}
void FreeSkinImages() {}
void ResampleImage(const std::uint32_t *, std::uint32_t *, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t)
{
}
