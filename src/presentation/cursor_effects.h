// The board cursor: a plain two-colour frame (style 0) or the same square edged with flames burning
// inward from all four sides (style 1). Every animation tick advances the flame field, draws the effect
// on the cursor's square, copies that square to the window and restores it, so between ticks the back
// buffer holds the plain board.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::int32_t FireRows = 28;
inline constexpr std::int32_t FireColumns = 58;
// Heat values, row by row, row 0 first; row 27 is seeded on every step. Columns 0 and 57 of rows 0..26
// stay 0.
extern std::array<std::uint16_t, FireRows * FireColumns> FireField;

// 0x00RRGGBB per heat value 0..255; a heat value above 255 takes entry 255.
extern std::array<std::uint32_t, 256> FirePaletteEven;
extern std::array<std::uint32_t, 256> FirePaletteOdd;

// Outer frame on even squares and inner frame on odd ones, and the other way round.
extern std::uint32_t CursorColour1; // 0xF0C459
extern std::uint32_t CursorColour2; // 0xD09449
// True while the flaming style is chosen.
extern bool FireCursor;

// The square saved by the last DrawCursorEffect (n rows of n pixels, n = 61 or 49).
extern std::array<std::uint32_t, 61 * 61> SavedCursorCell;

// Style 0: plain frames. Style 1: flames (fills both palettes). Any other value changes nothing.
void SetCursorStyle(std::int32_t Style);
// Advances the flame field one step with 58 new random seeds from 0 to 319.
void FireStep();
// The same step with the given seeds for row 27, left to right.
void FireStepWithSeeds(const std::array<std::uint16_t, FireColumns> &Seeds);
// Restarts the flames' random generator, for repeatable pictures.
void SetFireSeed(std::uint32_t Seed);
// Saves the n x n square whose lower-left back-buffer pixel is (X, Y), n = 61 on 8 x 8 and 49 on 10 x 10
// (by BoardSize), then draws the cursor effect on it. Even picks the colour order and the palette. Does
// nothing without a back buffer or when the square does not lie wholly inside it.
void DrawCursorEffect(std::int32_t X, std::int32_t Y, bool Even);
// Puts the saved square back at (X, Y). Does nothing when nothing was saved, without a back buffer, or
// when the square does not lie wholly inside it.
void RestoreCursorCell(std::int32_t X, std::int32_t Y);
// The colour of the changed-square outlines of the help marks.
std::uint32_t GetCursorFrameColour();

// Adds heat v to one pixel through Palette: each of blue, green and red gains max(0, entry byte - v / 4),
// saturating at 255; the fourth byte is kept. Exposed for the flame bands and their tests.
std::uint32_t AddHeat(std::uint32_t Pixel, std::uint32_t Heat, const std::array<std::uint32_t, 256> &Palette);
