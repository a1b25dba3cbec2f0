/*
 * Draws the cursor into the back buffer over one square and takes it out again. DrawCursorEffect
 * saves the square's pixels in SavedCursorCell, then blends a one-pixel frame and either a second
 * inner frame or, in the fire style, four flame bands read from a heat field. RestoreCursorCell
 * writes the saved pixels back and must be given the same position. FireStep advances the heat
 * field from random seeds in its bottom row. SetCursorStyle(1) must run before fire drawing,
 * because only it fills the two palettes.
 */
#include "presentation/cursor_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "engine/engine_unit.h"
#include "presentation/draw_primitives.h"
#include "presentation/skins.h"

// Heat per field cell, row by row; the last row is overwritten with seeds on every step.
std::array<std::uint16_t, FireRows * FireColumns> FireField{};
std::array<std::uint32_t, 256> FirePaletteEven{};
std::array<std::uint32_t, 256> FirePaletteOdd{};
std::uint32_t CursorColour1 = 0xF0C459;
std::uint32_t CursorColour2 = 0xD09449;
bool FireCursor = false;
// Sized for the larger 61-pixel square; a 49-pixel square uses its front part, with rows packed at
// stride n.
std::array<std::uint32_t, 61 * 61> SavedCursorCell{};

namespace
{

constexpr std::int32_t FireSeedRow = FireRows - 1;
// Seeds are drawn in the range 0..319.
constexpr std::uint32_t FireSeedRange = 320;
// The flame bands are 25 field rows deep.
constexpr std::int32_t FlameDepth = 25;

// A fixed seed makes the fire repeat from run to run until SetFireSeed reseeds it.
std::mt19937 FireRandom(20240601u);
// Side of the square in SavedCursorCell, 0 while nothing is saved.
std::int32_t SavedCursorSize = 0;

std::int32_t CursorSquareSize()
{
    // Follows the same rule as the board's square size: 61 only for BoardSize 8, 49 for anything
    // else.
    return BoardSize == 8 ? 61 : 49;
}

std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r << 16 | g << 8 | b;
}

std::uint32_t RoundToByte(double v)
{
    return static_cast<std::uint32_t>(std::nearbyint(v));
}

void FillFirePalettes()
{
    // For i = 255 the odd palette gives (255, 127 + 125 = 252, 85) and the even one gives (204,
    // 138, 61).
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t evenGreen = i / 2 + (i > 90 ? (i - 90) / 3 : 0);
        FirePaletteEven[i] =
            Rgb(RoundToByte(i * 0.8), RoundToByte(evenGreen * 0.76), RoundToByte((i / 3) * 0.72));
        FirePaletteOdd[i] = Rgb(i, i / 2 + (i > 130 ? i - 130 : 0), i / 3);
    }
}

std::uint16_t &Cell(std::int32_t r, std::int32_t c)
{
    return FireField[static_cast<std::size_t>(r * FireColumns + c)];
}

// True when the n x n square at (X, Y) lies wholly inside the back buffer's block.
bool SquareInsideBuffer(std::int32_t X, std::int32_t Y, std::int32_t n, std::size_t PixelCount)
{
    if (X < 0 || Y < 0 || X + n > BackBufferWidth || Y + n > BackBufferHeight) return false;
    // Also requires the block itself to hold every row up to Y + n, since the buffer's stated
    // height may exceed what was allocated.
    return static_cast<std::size_t>(Y + n) * static_cast<std::size_t>(BackBufferWidth) <= PixelCount;
}

// Copies the n x n square at (X, Y) of the back buffer to or from SavedCursorCell.
void TransferSquare(std::uint32_t *Buffer, std::int32_t X, std::int32_t Y, std::int32_t n, bool Save)
{
    for (std::int32_t row = 0; row < n; ++row) {
        std::uint32_t *b = Buffer +
                           static_cast<std::size_t>(Y + row) * static_cast<std::size_t>(BackBufferWidth) +
                           static_cast<std::size_t>(X);
        std::uint32_t *s = SavedCursorCell.data() + static_cast<std::size_t>(row * n);
        if (Save)
            std::memcpy(s, b, static_cast<std::size_t>(n) * 4);
        else
            std::memcpy(b, s, static_cast<std::size_t>(n) * 4);
    }
}

// The four flame bands of the n x n square at (X, Y): the top band reads the field forwards, the bottom,
// left and right bands read it backwards from linear position 1450, so every band is hottest at the
// square's edge and fades towards its middle.
void DrawFlames(std::uint32_t *Buffer, std::int32_t X, std::int32_t Y, std::int32_t n,
                const std::array<std::uint32_t, 256> &Palette)
{
    const std::int32_t w = n - 3;
    auto heat = [&](std::int32_t px, std::int32_t py, std::uint32_t v) {
        std::uint32_t &p = Buffer[static_cast<std::size_t>(py) * static_cast<std::size_t>(BackBufferWidth) +
                                  static_cast<std::size_t>(px)];
        p = AddHeat(p, v, Palette);
    };
    // Rows are bottom-up, so for n = 61 the top band covers buffer rows Y+35 to Y+59.
    for (std::int32_t r = 0; r < FlameDepth; ++r)
        for (std::int32_t c = 0; c < w; ++c)
            heat(X + 2 + c, Y + n - 26 + r, Cell(r, c));
    auto backward = [](std::int32_t k, std::int32_t j) {
        return FireField[static_cast<std::size_t>(FlameDepth * FireColumns - FireColumns * k - j)];
    };
    for (std::int32_t k = 0; k < FlameDepth; ++k)
        for (std::int32_t j = 0; j < w; ++j)
            heat(X + 2 + j, Y + 2 + k, backward(k, j));
    // The left band uses the same values transposed: k steps across columns and j steps down the
    // rows.
    for (std::int32_t k = 0; k < FlameDepth; ++k)
        for (std::int32_t j = 0; j < w; ++j)
            heat(X + 2 + k, Y + 2 + j, backward(k, j));
    // The right band mirrors the left one, stepping inward from column X+n-2.
    for (std::int32_t k = 0; k < FlameDepth; ++k)
        for (std::int32_t j = 0; j < w; ++j)
            heat(X + n - 2 - k, Y + 2 + j, backward(k, j));
}

} // namespace

void SetCursorStyle(std::int32_t Style)
{
    // Any other style leaves the colours and the fire setting unchanged.
    if (Style != 0 && Style != 1) return;
    CursorColour1 = 0xF0C459;
    CursorColour2 = 0xD09449;
    FireCursor = Style == 1;
    if (FireCursor) FillFirePalettes();
}

void FireStepWithSeeds(const std::array<std::uint16_t, FireColumns> &Seeds)
{
    for (std::int32_t c = 0; c < FireColumns; ++c)
        Cell(FireSeedRow, c) = Seeds[static_cast<std::size_t>(c)];
    // In place: each row reads the row below as already updated in this step.
    for (std::int32_t r = FireSeedRow - 1; r >= 0; --r)
        for (std::int32_t c = 1; c < FireColumns - 1; ++c) {
            // A cell becomes the sum of itself and its three lower neighbours, less 40 when above
            // 40, divided by 4; for example 100+200+300+0 gives 560/4 = 140. Columns 0 and
            // FireColumns-1 are never updated above the seed row.
            auto v = static_cast<std::uint16_t>(Cell(r, c) + Cell(r + 1, c - 1) + Cell(r + 1, c) +
                                                Cell(r + 1, c + 1));
            if (v > 40) v = static_cast<std::uint16_t>(v - 40);
            Cell(r, c) = static_cast<std::uint16_t>(v / 4);
        }
}

void FireStep()
{
    std::array<std::uint16_t, FireColumns> seeds;
    for (auto &s : seeds)
        s = static_cast<std::uint16_t>((static_cast<std::uint64_t>(FireRandom()) * FireSeedRange) >> 32);
    FireStepWithSeeds(seeds);
}

void SetFireSeed(std::uint32_t Seed)
{
    FireRandom.seed(Seed);
}

std::uint32_t AddHeat(std::uint32_t Pixel, std::uint32_t Heat, const std::array<std::uint32_t, 256> &Palette)
{
    // Each palette channel is reduced by Heat/4 and then added to the pixel, saturating at 255,
    // while the top byte is kept. For example, heat 200 with a palette channel of 160 adds 110, so
    // a pixel channel of 180 becomes 255.
    const std::uint32_t p = Palette[std::min<std::uint32_t>(Heat, 255)];
    const auto s = static_cast<std::int32_t>(Heat / 4);
    std::uint32_t out = Pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::int32_t add = std::max(0, static_cast<std::int32_t>(p >> shift & 0xFF) - s);
        const std::int32_t sum = std::min(255, static_cast<std::int32_t>(Pixel >> shift & 0xFF) + add);
        out |= static_cast<std::uint32_t>(sum) << shift;
    }
    return out;
}

void DrawCursorEffect(std::int32_t X, std::int32_t Y, bool Even)
{
    if (!BackBuffer) return;
    const std::int32_t n = CursorSquareSize();
    {
        TBlockLock lock(BackBuffer.get());
        // When the square does not fit, nothing is saved or drawn and SavedCursorSize keeps its
        // earlier value.
        if (lock.Pixels() == nullptr || !SquareInsideBuffer(X, Y, n, lock.PixelCount())) return;
        TransferSquare(lock.Pixels(), X, Y, n, true);
        SavedCursorSize = n;
    }
    // Even squares get colour 1 outside and colour 2 inside; odd squares swap them.
    const std::uint32_t outer = Even ? CursorColour1 : CursorColour2;
    const std::uint32_t inner = Even ? CursorColour2 : CursorColour1;
    BlendFrame(X + 1, Y + 1, X + n - 1, Y + n - 1, outer, 1);
    if (!FireCursor) {
        BlendFrame(X + 2, Y + 2, X + n - 2, Y + n - 2, inner, 1);
        return;
    }
    // The flames are added over the outer frame that was already blended.
    TBlockLock lock(BackBuffer.get());
    if (lock.Pixels() != nullptr) DrawFlames(lock.Pixels(), X, Y, n, Even ? FirePaletteEven : FirePaletteOdd);
}

void RestoreCursorCell(std::int32_t X, std::int32_t Y)
{
    // Nothing is restored until a square has been saved; the size is not reset afterwards, so a
    // repeated restore writes the same pixels again.
    if (!BackBuffer || SavedCursorSize == 0) return;
    TBlockLock lock(BackBuffer.get());
    if (lock.Pixels() == nullptr || !SquareInsideBuffer(X, Y, SavedCursorSize, lock.PixelCount())) return;
    TransferSquare(lock.Pixels(), X, Y, SavedCursorSize, false);
}

std::uint32_t GetCursorFrameColour()
{
    // Returns colour 1 in either style.
    return CursorColour1;
}
