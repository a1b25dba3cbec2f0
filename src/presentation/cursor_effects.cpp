#include "presentation/cursor_effects.h"

std::array<std::uint16_t, FireRows * FireColumns> FireField{};
std::array<std::uint32_t, 256> FirePaletteEven{};
std::array<std::uint32_t, 256> FirePaletteOdd{};
std::uint32_t CursorColour1 = 0xF0C459;
std::uint32_t CursorColour2 = 0xD09449;
bool FireCursor = false;
std::array<std::uint32_t, 61 * 61> SavedCursorCell{};

void SetCursorStyle(std::int32_t) {}
void FireStep() {}
void FireStepWithSeeds(const std::array<std::uint16_t, FireColumns> &) {}
void SetFireSeed(std::uint32_t) {}
void DrawCursorEffect(std::int32_t, std::int32_t, bool) {}
void RestoreCursorCell(std::int32_t, std::int32_t) {}
std::uint32_t GetCursorFrameColour()
{
    return CursorColour1;
}
std::uint32_t AddHeat(std::uint32_t Pixel, std::uint32_t, const std::array<std::uint32_t, 256> &)
{
    return Pixel;
}
