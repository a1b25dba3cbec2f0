#include "presentation/busy_frame.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr std::uint32_t Key = 0xFF00FF; // the icons' transparent colour

TBusyPicture Blank(int width, int height)
{
    TBusyPicture p;
    p.Width = width;
    p.Height = height;
    p.Pixels.assign(static_cast<std::size_t>(width * height), Key);
    return p;
}

// Both corners included.
void Fill(TBusyPicture &p, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    for (int y = std::max(0, y0); y <= std::min(p.Height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(p.Width - 1, x1); ++x)
            p.Pixels[static_cast<std::size_t>(y * p.Width + x)] = colour;
}

void Line(TBusyPicture &p, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Fill(p, x0, y0, x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// A small monitor whose bezel's top-left corner is (x, y): 16 x 17 pixels with its stand.
void Monitor(TBusyPicture &p, int x, int y)
{
    Fill(p, x, y, x + 15, y + 12, 0x2A2A2E);         // bezel
    Fill(p, x + 2, y + 2, x + 13, y + 10, 0x1E5AB4); // screen
    Fill(p, x + 3, y + 3, x + 8, y + 3, 0x8CB4F0);   // glare
    Fill(p, x + 3, y + 4, x + 3, y + 6, 0x8CB4F0);
    Fill(p, x + 6, y + 13, x + 9, y + 14, 0x6E6E74);  // neck
    Fill(p, x + 3, y + 15, x + 12, y + 16, 0x4A4A50); // foot
}

std::uint8_t Channel(std::uint32_t c, int shift)
{
    return static_cast<std::uint8_t>(c >> shift);
}

std::uint32_t Mix(std::uint32_t under, std::uint32_t over, int coverage)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int v =
            (Channel(under, shift) * (255 - coverage) + Channel(over, shift) * coverage + 127) / 255;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}
} // namespace

int NextBusyFrame(int pr)
{
    return pr + 1 > BusyLastFrame ? 0 : pr + 1;
}

bool BusyCaptionShown(int pr)
{
    return pr % 24 < 12;
}

void RenderBusyFrame(const TBusyArt &art, int pr, std::uint32_t *pixels)
{
    const TBusyColours &c = art.Colours;
    auto at = [pixels](int x, int y) -> std::uint32_t & { return pixels[y * BusyPanelWidth + x]; };
    const int r = BusyPanelWidth - 1, b = BusyPanelHeight - 1;
    // The face inside the bevel.
    for (int y = 2; y <= b - 2; ++y)
        for (int x = 2; x <= r - 2; ++x)
            at(x, y) = c.Face;
    // Outer edge: left and top in the shadow colour, right and bottom in the dark shadow.
    for (int y = 0; y < b; ++y)
        at(0, y) = c.Shadow;
    for (int x = 0; x < r; ++x)
        at(x, b) = c.DarkShadow;
    for (int y = 1; y <= b; ++y)
        at(r, y) = c.DarkShadow;
    for (int x = 1; x <= r; ++x)
        at(x, 0) = c.Shadow;
    // Inner edge: left and top highlighted, right and bottom in the shadow colour.
    for (int y = 1; y < b - 1; ++y)
        at(1, y) = c.Highlight;
    for (int x = 1; x < r - 1; ++x)
        at(x, b - 1) = c.Shadow;
    for (int y = 2; y <= b - 1; ++y)
        at(r - 1, y) = c.Shadow;
    for (int x = 2; x <= r - 1; ++x)
        at(x, 1) = c.Highlight;
    // The icon, without the pixels of its lower-left pixel's colour.
    const TBusyPicture &icon = art.Icon;
    if (icon.Width > 0 && icon.Height > 0) {
        const std::uint32_t transparent = icon.At(0, icon.Height - 1);
        for (int y = 0; y < icon.Height && BusyIconTop + y < BusyPanelHeight; ++y)
            for (int x = 0; x < icon.Width && BusyIconLeft + x < BusyPanelWidth; ++x)
                if (icon.At(x, y) != transparent) at(BusyIconLeft + x, BusyIconTop + y) = icon.At(x, y);
    }
    // The caption, centred on the whole panel (halves rounded toward zero).
    const TBusyCaption &cap = art.Caption;
    if (BusyCaptionShown(pr) && cap.Width > 0 && cap.Height > 0) {
        const int left = (BusyPanelWidth - cap.Width) / 2, top = (BusyPanelHeight - cap.Height) / 2;
        for (int y = 0; y < cap.Height; ++y)
            for (int x = 0; x < cap.Width; ++x) {
                const int px = left + x, py = top + y;
                const int coverage = cap.Coverage[static_cast<std::size_t>(y * cap.Width + x)];
                if (px < 0 || py < 0 || px >= BusyPanelWidth || py >= BusyPanelHeight || coverage == 0)
                    continue;
                at(px, py) = Mix(at(px, py), cap.Colour, coverage);
            }
    }
}

TBusyPicture ConnectPicture()
{
    TBusyPicture p = Blank(34, 34);
    Monitor(p, 1, 1);
    Monitor(p, 17, 14);
    // The line between them.
    Fill(p, 8, 18, 9, 31, 0x2E8B3A);
    Fill(p, 8, 30, 25, 31, 0x2E8B3A);
    // Waves of the call, top right.
    for (int i = 0; i < 3; ++i)
        Line(p, 22 + 3 * i, 2, 31, 11 - 3 * i, i == 1 ? 0xF0B020 : 0xE07818);
    return p;
}

TBusyPicture PackPicture()
{
    TBusyPicture p = Blank(44, 34);
    const std::uint32_t front = 0xC8944A, side = 0xA87434, top = 0xE0B470, edge = 0x6A4418, tape = 0xEAD29A;
    // Top face: a parallelogram leaning right, rows 8..13.
    for (int y = 8; y <= 13; ++y)
        Fill(p, 4 + (13 - y), y, 27 + (13 - y), y, top);
    // Front and side faces.
    Fill(p, 4, 14, 27, 32, front);
    for (int x = 28; x <= 32; ++x)
        Fill(p, x, 14 - (x - 27), x, 32 - (x - 27), side);
    // Edges.
    Line(p, 4, 14, 27, 14, edge);
    Line(p, 4, 14, 4, 32, edge);
    Line(p, 4, 32, 27, 32, edge);
    Line(p, 27, 14, 27, 32, edge);
    Line(p, 27, 32, 32, 27, edge);
    Line(p, 32, 27, 32, 9, edge);
    Line(p, 9, 8, 32, 8, edge);
    Line(p, 4, 14, 9, 9, edge);
    Line(p, 27, 14, 32, 9, edge);
    // Tape over the lid and down the front.
    Fill(p, 14, 15, 17, 31, tape);
    for (int y = 9; y <= 13; ++y)
        Fill(p, 14 + (13 - y), y, 17 + (13 - y), y, tape);
    // A green arrow coming out of the parcel.
    Fill(p, 38, 8, 41, 20, 0x2E9A3E);
    for (int i = 0; i <= 3; ++i)
        Fill(p, 39 - i, 4 + i, 40 + i, 4 + i, 0x2E9A3E);
    return p;
}
