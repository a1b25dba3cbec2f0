#include "presentation/skins.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_unit.h"

std::int32_t SqSize = 61;
std::unique_ptr<TMemBlock> LinehImage, LinevImage, FigureImage, HelpImage, BackBuffer;
std::int32_t FigureImageWidth = 0, FigureImageHeight = 0;
std::int32_t HelpImageWidth = 0, HelpImageHeight = 0;
std::int32_t BackBufferWidth = 0, BackBufferHeight = 0;

namespace
{

constexpr std::int32_t LargeSquare = 61;
constexpr std::int32_t SmallSquare = 49;

std::size_t PixelBytes(std::int32_t Width, std::int32_t Height)
{
    return static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4;
}

// Makes a block of Width x Height pixels and loads the picture into it.
std::unique_ptr<TMemBlock> LoadBlock(const std::filesystem::path &FileName, std::int32_t Width,
                                     std::int32_t Height)
{
    auto block = TMemBlock::Create(PixelBytes(Width, Height));
    TBlockLock lock(block.get());
    if (lock.PixelCount() < static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height))
        throw EPictureError("Cannot load the picture \"" + FileName.string() + "\": not enough memory.");
    LoadPictureToBuffer32(FileName, lock.Pixels(), Width, Height);
    return block;
}

[[noreturn]] void UnknownStyle(const char *what, std::int32_t Style)
{
    throw EPictureError(std::string("Cannot load the ") + what + ": there is no style " +
                        std::to_string(Style) + ".");
}

// Loads a sheet of Frames x Bands squares drawn for 61-pixel squares; Small resamples it to 49-pixel
// squares. Image, Width and Height are replaced, or left empty and 0 when anything fails.
void LoadSheet(const std::filesystem::path &FileName, std::int32_t Frames, std::int32_t Bands, bool Small,
               std::unique_ptr<TMemBlock> &Image, std::int32_t &Width, std::int32_t &Height)
{
    Image.reset();
    Width = 0;
    Height = 0;
    const std::int32_t fileW = Frames * LargeSquare, fileH = Bands * LargeSquare;
    auto full = LoadBlock(FileName, fileW, fileH);
    if (!Small) {
        Image = std::move(full);
        Width = fileW;
        Height = fileH;
        return;
    }
    const std::int32_t smallW = Frames * SmallSquare, smallH = Bands * SmallSquare;
    auto resampled = TMemBlock::Create(PixelBytes(smallW, smallH));
    {
        TBlockLock src(full.get());
        TBlockLock dst(resampled.get());
        if (dst.Pixels() == nullptr)
            throw EPictureError("Cannot load the picture \"" + FileName.string() + "\": not enough memory.");
        ResampleImage(src.Pixels(), dst.Pixels(), fileW, fileH, smallW, smallH);
    }
    Image = std::move(resampled);
    Width = smallW;
    Height = smallH;
}

// The border pictures of a style into Lineh and Linev, both left empty when either fails.
void LoadLines(const std::filesystem::path &Folder, std::int32_t Style, std::unique_ptr<TMemBlock> &Lineh,
               std::unique_ptr<TMemBlock> &Linev)
{
    Linev.reset();
    Lineh.reset();
    if (Style != 0 && Style != 1) UnknownStyle("border pictures", Style);
    const std::string n = std::to_string(Style + 1);
    auto h = LoadBlock(Folder / ("Lineh" + n + ".jpg"), LinehWidth, LinehHeight);
    auto v = LoadBlock(Folder / ("Linev" + n + ".jpg"), LinevWidth, LinevHeight);
    Lineh = std::move(h);
    Linev = std::move(v);
}

// The sheet of one of two styles: file names Name1.jpg and Name2.jpg; what names the pictures in a failure.
void LoadStyleSheet(const std::filesystem::path &Folder, const char *Name, const char *What,
                    std::int32_t Style, std::int32_t Frames, std::int32_t Bands, bool Small,
                    std::unique_ptr<TMemBlock> &Image, std::int32_t &Width, std::int32_t &Height)
{
    if (Style != 0 && Style != 1) {
        Image.reset();
        Width = Height = 0;
        UnknownStyle(What, Style);
    }
    LoadSheet(Folder / (Name + std::to_string(Style + 1) + ".jpg"), Frames, Bands, Small, Image, Width,
              Height);
}

void LoadFigures(const std::filesystem::path &Folder, std::int32_t FigureStyle, bool Small,
                 std::unique_ptr<TMemBlock> &Image, std::int32_t &Width, std::int32_t &Height)
{
    // The frame count of a style that names no file does not matter: it fails first.
    LoadStyleSheet(Folder, "Figs", "disc pictures", FigureStyle, FigureFrameCount(FigureStyle),
                   FigureBandCount, Small, Image, Width, Height);
}

void LoadHelp(const std::filesystem::path &Folder, std::int32_t HelpStyle, bool Small,
              std::unique_ptr<TMemBlock> &Image, std::int32_t &Width, std::int32_t &Height)
{
    LoadStyleSheet(Folder, "Help", "help pictures", HelpStyle, HelpFrameCount, HelpBandCount, Small, Image,
                   Width, Height);
}

} // namespace

void LoadLineImages(const std::filesystem::path &Folder, std::int32_t Style)
{
    LoadLines(Folder, Style, LinehImage, LinevImage);
}

void LoadFigureImages(const std::filesystem::path &Folder, std::int32_t FigureStyle, bool Small)
{
    SetFigureColourNames(FigureStyle);
    LoadFigures(Folder, FigureStyle, Small, FigureImage, FigureImageWidth, FigureImageHeight);
}

void LoadHelpImage(const std::filesystem::path &Folder, std::int32_t HelpStyle, bool Small)
{
    LoadHelp(Folder, HelpStyle, Small, HelpImage, HelpImageWidth, HelpImageHeight);
}

void LoadLineImages(TSkinSet &Set, const std::filesystem::path &Folder, std::int32_t Style)
{
    TSkinBorder &lines = Set.Lines.emplace();
    LoadLines(Folder, Style, lines.Lineh, lines.Linev);
}

void LoadFigureSheet(TSkinSet &Set, const std::filesystem::path &Folder, std::int32_t FigureStyle, bool Small)
{
    TSkinSheet &sheet = Set.Figures.emplace();
    LoadFigures(Folder, FigureStyle, Small, sheet.Image, sheet.Width, sheet.Height);
}

void LoadHelpImage(TSkinSet &Set, const std::filesystem::path &Folder, std::int32_t HelpStyle, bool Small)
{
    TSkinSheet &sheet = Set.Help.emplace();
    LoadHelp(Folder, HelpStyle, Small, sheet.Image, sheet.Width, sheet.Height);
}

void SwapInSkins(TSkinSet &Set)
{
    if (Set.Lines) {
        LinehImage = std::move(Set.Lines->Lineh);
        LinevImage = std::move(Set.Lines->Linev);
    }
    if (Set.Figures) {
        FigureImage = std::move(Set.Figures->Image);
        FigureImageWidth = Set.Figures->Width;
        FigureImageHeight = Set.Figures->Height;
    }
    if (Set.Help) {
        HelpImage = std::move(Set.Help->Image);
        HelpImageWidth = Set.Help->Width;
        HelpImageHeight = Set.Help->Height;
    }
    Set = {};
}

void SetFigureColourNames(std::int32_t FigureStyle)
{
    if (FigureStyle == 0)
        SetPlayerNames("Yellow", "Green");
    else if (FigureStyle == 1)
        SetPlayerNames("Bright", "Dark");
}

void CreateBackBuffer(std::int32_t Width, std::int32_t Height)
{
    BackBuffer.reset();
    BackBufferWidth = BackBufferHeight = 0;
    if (Width < 1 || Height < 1) return;
    auto block = TMemBlock::Create(PixelBytes(Width, Height));
    if (!block->Allocated()) return;
    BackBuffer = std::move(block);
    BackBufferWidth = Width;
    BackBufferHeight = Height;
}

void FreeSkinImages()
{
    LinehImage.reset();
    LinevImage.reset();
    FigureImage.reset();
    FigureImageWidth = FigureImageHeight = 0;
    BackBuffer.reset();
    BackBufferWidth = BackBufferHeight = 0;
    HelpImage.reset();
    HelpImageWidth = HelpImageHeight = 0;
}

namespace
{

// Where each source column (or row) adds its weight: the near cell Round(F) and the far cell
// Round(F + Half), F growing by repeated single-precision addition of the ratio. Round is half to even
// (the default rounding mode); F + Half is rounded as an exact sum, never stored as a float first.
void BoxSpans(std::int32_t SrcLen, std::int32_t DstLen, std::vector<std::int32_t> &Near,
              std::vector<std::int32_t> &Far)
{
    const float ratio =
        static_cast<float>(static_cast<long double>(DstLen) / static_cast<long double>(SrcLen));
    const float half = ratio / 2;
    Near.resize(static_cast<std::size_t>(SrcLen));
    Far.resize(static_cast<std::size_t>(SrcLen));
    float f = 0;
    for (std::int32_t i = 0; i < SrcLen; ++i) {
        Near[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(f)));
        Far[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(std::nearbyint(static_cast<double>(f) + static_cast<double>(half)));
        f = f + ratio;
    }
}

struct TBoxCell {
    std::uint32_t Blue = 0, Green = 0, Red = 0, Weight = 0;
};

} // namespace

void ResampleImage(const std::uint32_t *Src, std::uint32_t *Dst, std::int32_t SrcW, std::int32_t SrcH,
                   std::int32_t DstW, std::int32_t DstH)
{
    if (Src == nullptr || Dst == nullptr || SrcW < 1 || SrcH < 1 || DstW < 1 || DstH < 1) return;
    std::vector<std::int32_t> x0, x1, y0, y1;
    BoxSpans(SrcW, DstW, x0, x1);
    BoxSpans(SrcH, DstH, y0, y1);
    // Cell (X, Y) is entry Y x DstW + X, so a far column X = DstW spills into the first cell of the next
    // row; the spare row and column make room for the far cells of the last source row and column.
    std::vector<TBoxCell> cells(static_cast<std::size_t>(DstW + 1) * static_cast<std::size_t>(DstH + 1));
    const std::size_t cellCount = cells.size();
    auto add = [&](std::int32_t X, std::int32_t Y, std::uint32_t p, std::uint32_t w) {
        const std::size_t k =
            static_cast<std::size_t>(Y) * static_cast<std::size_t>(DstW) + static_cast<std::size_t>(X);
        if (X < 0 || Y < 0 || k >= cellCount) return;
        TBoxCell &c = cells[k];
        c.Blue += (p & 0xFF) * w;
        c.Green += (p >> 8 & 0xFF) * w;
        c.Red += (p >> 16 & 0xFF) * w;
        c.Weight += w;
    };
    // The sums do not depend on the order the source pixels are visited in: walk memory order.
    for (std::int32_t sy = 0; sy < SrcH; ++sy) {
        const std::int32_t Y0 = y0[static_cast<std::size_t>(sy)], Y1 = y1[static_cast<std::size_t>(sy)];
        const std::uint32_t *row = Src + static_cast<std::size_t>(sy) * static_cast<std::size_t>(SrcW);
        for (std::int32_t sx = 0; sx < SrcW; ++sx) {
            const std::int32_t X0 = x0[static_cast<std::size_t>(sx)], X1 = x1[static_cast<std::size_t>(sx)];
            const std::uint32_t p = row[sx];
            add(X0, Y0, p, 4);
            add(X1, Y1, p, 1);
            add(X0, Y1, p, 1);
            add(X1, Y0, p, 1);
        }
    }
    const std::size_t dstCount = static_cast<std::size_t>(DstW) * static_cast<std::size_t>(DstH);
    for (std::size_t k = 0; k < dstCount; ++k) {
        const TBoxCell &c = cells[k];
        // A cell no source pixel reached (only when enlarging) becomes black.
        const std::uint32_t b = c.Weight ? c.Blue / c.Weight : 0;
        const std::uint32_t g = c.Weight ? c.Green / c.Weight : 0;
        const std::uint32_t r = c.Weight ? c.Red / c.Weight : 0;
        Dst[k] = (Dst[k] & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}
