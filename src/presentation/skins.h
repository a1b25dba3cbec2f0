// The skin pictures (border strips, disc sheet, help mark sheet), their box resampling for the
// 49-pixel squares of the 10 x 10 board, and the back buffer the board is composed in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "presentation/mem_block.h"

// Square size in pixels: 61 on 8 x 8, 49 on 10 x 10. Set by the window code with the board size.
extern std::int32_t SqSize;
constexpr std::int32_t SquareSizeFor(std::int32_t boardSize)
{
    return boardSize == 8 ? 61 : 49;
}
// Side of the (square) back buffer: squares plus a 20-pixel border all round (528 or 530).
constexpr std::int32_t BackBufferSideFor(std::int32_t boardSize)
{
    return SquareSizeFor(boardSize) * boardSize + 40;
}

// Fixed sizes of the border pictures.
inline constexpr std::int32_t LinehWidth = 530, LinehHeight = 80;
inline constexpr std::int32_t LinevWidth = 80, LinevHeight = 490;
// Frame columns of the sheets: the disc sheet has animfrms + 1 (15 or 25), the help sheet 40.
constexpr std::int32_t FigureFrameCount(std::int32_t figureStyle)
{
    return figureStyle == 1 ? 25 : 15;
}
inline constexpr std::int32_t FigureBandCount = 8;
inline constexpr std::int32_t HelpFrameCount = 40;
inline constexpr std::int32_t HelpBandCount = 2;

// The skin images. Empty (nullptr) until loaded, and after FreeSkinImages or a failed load.
extern std::unique_ptr<TMemBlock> LinehImage;  // 530 x 80: four horizontal strips of 20 rows
extern std::unique_ptr<TMemBlock> LinevImage;  // 80 x 490: four vertical strips of 20 columns
extern std::unique_ptr<TMemBlock> FigureImage; // disc sheet
extern std::unique_ptr<TMemBlock> HelpImage;   // help mark sheet
extern std::unique_ptr<TMemBlock> BackBuffer;  // the composed board
extern std::int32_t FigureImageWidth, FigureImageHeight;
extern std::int32_t HelpImageWidth, HelpImageHeight;
extern std::int32_t BackBufferWidth, BackBufferHeight;

// The loaders read from Folder (the program's own folder + "/DATA"). Each replaces its images: the old
// ones are destroyed first. On any failure (a missing, damaged or wrongly sized file, a style other than
// 0 or 1) the images being loaded are left empty with their sizes 0, and EPictureError names the file
// and the reason.
void LoadLineImages(const std::filesystem::path &Folder, std::int32_t Style);
// Sets the colour names first, then loads "Figs1.jpg" (style 0, 915 x 488) or "Figs2.jpg" (style 1,
// 1525 x 488); Small resamples the sheet to 49-pixel squares (735 x 392 or 1225 x 392).
void LoadFigureImages(const std::filesystem::path &Folder, std::int32_t FigureStyle, bool Small);
// "Help1.jpg" (style 0) or "Help2.jpg" (style 1), 2440 x 122; Small gives 1960 x 98.
void LoadHelpImage(const std::filesystem::path &Folder, std::int32_t HelpStyle, bool Small);

// A set of skin pictures loaded apart from the ones above, by a reload on a thread of its own: the loading
// thread fills its own set while the window keeps drawing from the pictures it has, and the main thread
// swaps the set in once the thread has ended. Each kind that was loaded is there as its loader left it
// (empty with its sizes 0 after a failure); a kind not loaded is absent and stays as it is.
struct TSkinSheet {
    std::unique_ptr<TMemBlock> Image;
    std::int32_t Width = 0, Height = 0;
};
struct TSkinBorder {
    std::unique_ptr<TMemBlock> Lineh, Linev;
};
struct TSkinSet {
    std::optional<TSkinBorder> Lines;
    std::optional<TSkinSheet> Figures, Help;
};
// The loaders above, into Set; they fail as those do. The figure sheet comes without the colour names,
// which are the main thread's.
void LoadLineImages(TSkinSet &Set, const std::filesystem::path &Folder, std::int32_t Style);
void LoadFigureSheet(TSkinSet &Set, const std::filesystem::path &Folder, std::int32_t FigureStyle,
                     bool Small);
void LoadHelpImage(TSkinSet &Set, const std::filesystem::path &Folder, std::int32_t HelpStyle, bool Small);
// Replaces the pictures above with those of Set that were loaded (main thread); Set gives them up.
void SwapInSkins(TSkinSet &Set);
// Style 0: "Yellow" and "Green"; style 1: "Bright" and "Dark"; any other value changes nothing.
void SetFigureColourNames(std::int32_t FigureStyle);
// Replaces the back buffer with one of Width x Height pixels (contents undefined until drawn).
void CreateBackBuffer(std::int32_t Width, std::int32_t Height);
// Frees the border images, the disc sheet, the back buffer and the help sheet, in this order.
void FreeSkinImages();

// Box-resamples a bottom-up SrcW x SrcH image into DstW x DstH. Exact to the rules the sheets were made
// for; every destination pixel's blue, green and red are written, its fourth byte is left alone.
void ResampleImage(const std::uint32_t *Src, std::uint32_t *Dst, std::int32_t SrcW, std::int32_t SrcH,
                   std::int32_t DstW, std::int32_t DstH);
