// gen_intro: draws the About box intro's pictures and mesh and the splash pictures, packs the intro
// pictures, and writes them all as the program's built-in resources.
//
//   gen_intro <source>/generated/presentation/resource_data.cpp [--preview FOLDER]
//
// Resources written (pictures bottom-up, as the program reads them):
//   INTRO_FONTIM        packed  2820 x 20 grey: the glyphs of the intro's character set, positions 2 to 148,
//                               left to right, separated by paper (255); baseline on row 5
//   INTRO_FRONTIM_ENG   packed  380 x 260 grey: title artwork (ink is cream over the animation, 255 paper);
//                               the bottom 32 rows are paper for the scrolling message
//   INTRO_FRONTIM_RUS   packed  the same artwork with Russian lettering (nothing reads it)
//   INTRO_BACKFONE      packed  1024-byte palette (blue, green, red, 0), then a 256 x 256 seamless texture
//   INTRO_3DMESH        plain   a carousel of twelve Reversi discs standing on edge around a ring
//   STARTUP_IMAGE_ENG   JPEG    254 x 127 splash picture
//   STARTUP_IMAGE_RUS   JPEG    the same with Russian lettering (never shown)
//
// All lettering comes from one stroke font defined below: each glyph is a few polylines, arcs and dots on
// a grid whose unit is one pixel of the intro's font, drawn as round-capped strokes and supersampled.
// Everything is computed from formulas, so two runs write identical bytes. --preview writes the pictures
// as PGM/PPM files for a look.

#include "jpeg_files.h"
#include "lzhuf_encoder.h"

#include "presentation/intro_data.h"
#include "presentation/lzh32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
constexpr double Pi = std::numbers::pi;

[[noreturn]] void Fail(const std::string &why)
{
    throw std::runtime_error(why);
}

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double SmoothStep(double e0, double e1, double x)
{
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------------------------------------
// Coverage: shapes drawn into a supersampled mask, read back as the covered fraction of each pixel.
// Coordinates are pixels, x to the right and y up from the bottom edge (the pictures are bottom-up).

struct P2 {
    double x = 0, y = 0;
};

class Coverage
{
  public:
    Coverage(int width, int height, int ss = 6)
        : w(width), h(height), ss(ss),
          bits(static_cast<std::size_t>(width * ss) * static_cast<std::size_t>(height * ss), 0)
    {
    }

    int Width() const { return w; }
    int Height() const { return h; }

    // Every sample whose centre is within r of the segment a-b.
    void Capsule(P2 a, P2 b, double r)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        Samples(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
                std::max(a.y, b.y) + r, [&](double x, double y) {
                    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
                    return ex * ex + ey * ey <= r * r;
                });
    }

    void Disc(P2 c, double r) { Capsule(c, c, r); }

    // The ring between radii r0 and r1.
    void Ring(P2 c, double r0, double r1)
    {
        Samples(c.x - r1, c.y - r1, c.x + r1, c.y + r1, [&](double x, double y) {
            const double d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
            return d2 <= r1 * r1 && d2 >= r0 * r0;
        });
    }

    double At(int px, int py) const
    {
        int n = 0;
        for (int sy = 0; sy < ss; ++sy)
            for (int sx = 0; sx < ss; ++sx)
                n += bits[Index(px * ss + sx, py * ss + sy)];
        return n / double(ss * ss);
    }

    // Covered fractions, row by row from the bottom.
    std::vector<double> Resolve() const
    {
        std::vector<double> out(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<std::size_t>(y * w + x)] = At(x, y);
        return out;
    }

  private:
    std::size_t Index(int sx, int sy) const
    {
        return static_cast<std::size_t>(sy) * static_cast<std::size_t>(w * ss) + static_cast<std::size_t>(sx);
    }

    template <class Inside> void Samples(double x0, double y0, double x1, double y1, Inside inside)
    {
        const int sx0 = std::max(0, static_cast<int>(std::floor(x0 * ss)));
        const int sy0 = std::max(0, static_cast<int>(std::floor(y0 * ss)));
        const int sx1 = std::min(w * ss - 1, static_cast<int>(std::ceil(x1 * ss)));
        const int sy1 = std::min(h * ss - 1, static_cast<int>(std::ceil(y1 * ss)));
        for (int sy = sy0; sy <= sy1; ++sy)
            for (int sx = sx0; sx <= sx1; ++sx)
                if (inside((sx + 0.5) / ss, (sy + 0.5) / ss)) bits[Index(sx, sy)] = 1;
    }

    int w, h, ss;
    std::vector<std::uint8_t> bits;
};

// ---------------------------------------------------------------------------------------------
// The stroke font. Units are pixels of the intro's font: baseline 0, stroke centres from 1 to 9 for
// capitals and digits, 1 to 6 for small letters, down to -3 for descenders; strokes are 2 units wide.
//   M x y            start a line            L x y            continue it
//   A cx cy rx ry a b   an elliptic arc from angle a to angle b (degrees, anticlockwise from +x);
//                       a following L continues from its end
//   O cx cy rx ry    a whole ellipse         D x y            a dot

const std::map<char32_t, const char *> &GlyphDefinitions()
{
    static const std::map<char32_t, const char *> defs = {
        {U'.', "D 1 1"},
        {U',', "D 1.2 1.2 M 1.7 1 L 0.6 -1.6"},
        {U':', "D 1 1 D 1 5.5"},
        {U';', "D 1.2 5.5 D 1.2 1.2 M 1.7 1 L 0.6 -1.6"},
        {U'!', "M 1 9 L 1 4 D 1 1"},
        {U'?', "A 3.5 7 2.5 2 160 -50 L 3.5 4.3 L 3.5 3.8 D 3.5 1"},
        {U'"', "M 1 9 L 1 6.5 M 3.5 9 L 3.5 6.5"},
        {U'%', "O 2 7.3 1.5 1.7 O 6 2.7 1.5 1.7 M 7 9 L 1 1"},
        {U'&', "M 7.2 1 L 2.6 6.4 A 3.7 7.5 1.5 1.5 225 -40 L 1.8 3.4 A 3.4 2.8 1.9 1.8 150 350 L 6.6 5"},
        {U'*', "M 3 9 L 3 5 M 1.3 8 L 4.7 6 M 1.3 6 L 4.7 8"},
        {U'/', "M 0.5 -0.5 L 5 10"},
        {U'<', "M 6 7.5 L 1 4.5 L 6 1.5"},
        {U'>', "M 1 7.5 L 6 4.5 L 1 1.5"},
        {U'$', "A 4 6.9 2.8 1.9 25 270 A 4 3.1 2.8 1.9 90 -155 M 4 10.3 L 4 -0.3"},
        {U'[', "M 3.5 10 L 1 10 L 1 -2 L 3.5 -2"},
        {U']', "M 1 10 L 3.5 10 L 3.5 -2 L 1 -2"},
        {U'(', "A 5 4 3.8 6.5 115 245"},
        {U')', "A 1 4 3.8 6.5 65 -65"},
        {U'-', "M 1 4 L 5 4"},

        {U'0', "O 4 5 3 4"},
        {U'1', "M 1.5 7.3 L 4 9 L 4 1"},
        {U'2', "A 4 6.7 2.8 2.3 160 -35 L 1 1 L 7 1"},
        {U'3', "A 4 7 2.6 2 150 -90 A 4 3 2.9 2 90 -150"},
        {U'4', "M 5.5 1 L 5.5 9 L 1 3 L 7.5 3"},
        {U'5', "M 6.5 9 L 1.8 9 L 1.5 5.4 A 4 3.3 2.9 2.3 140 -150"},
        {U'6', "O 4 3.2 2.9 2.2 A 5.2 3.2 4.1 5.8 180 75"},
        {U'7', "M 1 9 L 7 9 L 3 1"},
        {U'8', "O 4 7 2.4 2 O 4 3 2.9 2"},
        {U'9', "O 4 6.8 2.9 2.2 A 2.8 6.8 4.1 5.8 0 -105"},

        {U'a', "O 3.5 3.5 2.5 2.5 M 6 6 L 6 1"},
        {U'b', "M 1 9 L 1 1 O 3.5 3.5 2.5 2.5"},
        {U'c', "A 3.5 3.5 2.5 2.5 45 315"},
        {U'd', "O 3.5 3.5 2.5 2.5 M 6 9 L 6 1"},
        {U'e', "M 1 3.5 L 6 3.5 A 3.5 3.5 2.5 2.5 0 315"},
        {U'f', "M 2.5 1 L 2.5 7.3 A 4.3 7.3 1.8 1.7 180 40 M 1 6 L 4.5 6"},
        {U'g', "O 3.5 3.5 2.5 2.5 M 6 6 L 6 -0.5 A 3.5 -0.5 2.5 2.5 0 -150"},
        {U'h', "M 1 9 L 1 1 A 3.5 3.5 2.5 2.5 180 0 M 6 3.5 L 6 1"},
        {U'i', "M 1 1 L 1 6 D 1 8.6"},
        {U'j', "M 2.5 6 L 2.5 -1 A 1 -1 1.5 2 0 -150 D 2.5 8.6"},
        {U'k', "M 1 9 L 1 1 M 5.5 6 L 1 2.6 M 2.8 4 L 5.8 1"},
        {U'l', "M 1 9 L 1 1"},
        {U'm', "M 1 1 L 1 6 A 3 4.3 2 1.7 180 0 M 5 4.3 L 5 1 A 7 4.3 2 1.7 180 0 M 9 4.3 L 9 1"},
        {U'n', "M 1 1 L 1 6 A 3.5 3.5 2.5 2.5 180 0 M 6 3.5 L 6 1"},
        {U'o', "O 3.5 3.5 2.5 2.5"},
        {U'p', "O 3.5 3.5 2.5 2.5 M 1 6 L 1 -3"},
        {U'q', "O 3.5 3.5 2.5 2.5 M 6 6 L 6 -3"},
        {U'r', "M 1 1 L 1 6 A 3.8 3.5 2.8 2.5 180 70"},
        {U's', "A 3.3 4.75 2.3 1.25 20 270 A 3.3 2.25 2.3 1.25 90 -160"},
        {U't', "M 2.5 8.3 L 2.5 2.5 A 4 2.5 1.5 1.5 180 300 M 1 6 L 5 6"},
        {U'u', "M 1 6 L 1 3.5 A 3.5 3.5 2.5 2.5 180 360 M 6 6 L 6 1"},
        {U'v', "M 0.7 6 L 3.5 1 L 6.3 6"},
        {U'w', "M 0.5 6 L 2.5 1 L 4.5 5 L 6.5 1 L 8.5 6"},
        {U'x', "M 1 6 L 6 1 M 1 1 L 6 6"},
        {U'y', "M 0.7 6 L 3.6 1.2 M 6.3 6 L 2.2 -3"},
        {U'z', "M 1 6 L 6 6 L 1 1 L 6 1"},

        {U'A', "M 1 1 L 4 9 L 7 1 M 2.3 4 L 5.7 4"},
        {U'B', "M 1 1 L 1 9 L 4.5 9 A 4.5 7 2 2 90 -90 M 1 5 L 5 5 A 5 3 2 2 90 -90 M 5 1 L 1 1"},
        {U'C', "A 5 5 4 4 50 310"},
        {U'D', "M 1 1 L 1 9 L 3.5 9 A 3.5 5 3.5 4 90 -90 M 3.5 1 L 1 1"},
        {U'E', "M 7 9 L 1 9 L 1 1 L 7 1 M 1 5 L 5.5 5"},
        {U'F', "M 7 9 L 1 9 L 1 1 M 1 5 L 5.5 5"},
        {U'G', "A 5 5 4 4 50 360 M 5.5 5 L 9 5"},
        {U'H', "M 1 1 L 1 9 M 7 1 L 7 9 M 1 5 L 7 5"},
        {U'I', "M 1 1 L 1 9"},
        {U'J', "M 5 9 L 5 3.5 A 3 3.5 2 2.5 0 -180"},
        {U'K', "M 1 1 L 1 9 M 6.8 9 L 1 3.6 M 3 5.4 L 7 1"},
        {U'L', "M 1 9 L 1 1 L 6.5 1"},
        {U'M', "M 1 1 L 1 9 L 5 4 L 9 9 L 9 1"},
        {U'N', "M 1 1 L 1 9 L 7 1 L 7 9"},
        {U'O', "O 5 5 4 4"},
        {U'P', "M 1 1 L 1 9 L 4.5 9 A 4.5 6.8 2.2 2.2 90 -90 M 4.5 4.6 L 1 4.6"},
        {U'Q', "O 5 5 4 4 M 6 3 L 9 0.3"},
        {U'R', "M 1 1 L 1 9 L 4.5 9 A 4.5 6.8 2.2 2.2 90 -90 M 4.5 4.6 L 1 4.6 M 4 4.6 L 7 1"},
        {U'S', "A 4 7 3 2 15 270 A 4 3 3 2 90 -165"},
        {U'T', "M 0.5 9 L 7.5 9 M 4 9 L 4 1"},
        {U'U', "M 1 9 L 1 4 A 4 4 3 3 180 360 M 7 4 L 7 9"},
        {U'V', "M 0.5 9 L 4 1 L 7.5 9"},
        {U'W', "M 0.5 9 L 2.75 1 L 5 7 L 7.25 1 L 9.5 9"},
        {U'X', "M 1 9 L 7 1 M 1 1 L 7 9"},
        {U'Y', "M 1 9 L 4 5 L 7 9 M 4 5 L 4 1"},
        {U'Z', "M 1 9 L 7 9 L 1 1 L 7 1"},

        {U'й', "M 1 6 L 1 1 L 5.5 6 L 5.5 1 A 3.25 9 1.6 1 190 350"},
        {U'ц', "M 1 6 L 1 1 L 6.8 1 L 6.8 -1.8 M 5.5 6 L 5.5 1"},
        {U'у', "M 0.7 6 L 3.6 1.2 M 6.3 6 L 2.2 -3"},
        {U'к', "M 1 6 L 1 1 M 5.3 6 L 1 3.2 M 2.6 4 L 5.6 1"},
        {U'е', "M 1 3.5 L 6 3.5 A 3.5 3.5 2.5 2.5 0 315"},
        {U'н', "M 1 1 L 1 6 M 5.5 1 L 5.5 6 M 1 3.5 L 5.5 3.5"},
        {U'г', "M 5 6 L 1 6 L 1 1"},
        {U'ш', "M 1 6 L 1 1 L 8 1 L 8 6 M 4.5 6 L 4.5 1"},
        {U'щ', "M 1 6 L 1 1 L 9.3 1 L 9.3 -1.8 M 4.5 6 L 4.5 1 M 8 6 L 8 1"},
        {U'з', "A 3.2 4.8 2.1 1.2 150 -90 A 3.2 2.3 2.3 1.3 90 -150"},
        {U'х', "M 1 6 L 6 1 M 1 1 L 6 6"},
        {U'ъ', "M 0.5 6 L 2 6 L 2 1 L 4.3 1 A 4.3 2.3 1.7 1.3 -90 90 L 2 3.6"},
        {U'ф', "O 4 3.5 3 2.5 M 4 9 L 4 -3"},
        {U'ы', "M 1 6 L 1 1 L 3 1 A 3 2.3 1.7 1.3 -90 90 L 1 3.6 M 7 6 L 7 1"},
        {U'в', "M 1 1 L 1 6 L 3.8 6 A 3.8 4.8 1.4 1.2 90 -90 L 1 3.6 M 3.8 3.6 A 4 2.3 1.7 1.3 90 -90 L 1 1"},
        {U'а', "O 3.5 3.5 2.5 2.5 M 6 6 L 6 1"},
        {U'п', "M 1 1 L 1 6 L 5.5 6 L 5.5 1"},
        {U'р', "O 3.5 3.5 2.5 2.5 M 1 6 L 1 -3"},
        {U'о', "O 3.5 3.5 2.5 2.5"},
        {U'л', "M 0.6 1.2 L 1.5 1.6 L 2.3 6 L 5.8 6 L 5.8 1"},
        {U'д', "M 2.5 6 L 6 6 L 6 1 M 2.5 6 L 1.5 1 M 0 -1.8 L 0 1 L 7.4 1 L 7.4 -1.8"},
        {U'ж', "M 4.5 1 L 4.5 6 M 1 6 L 4 3.5 L 1 1 M 8 6 L 5 3.5 L 8 1 M 2.5 3.5 L 6.5 3.5"},
        {U'э', "A 3 3.5 2.8 2.5 135 -135 M 2.6 3.5 L 5.8 3.5"},
        {U'я', "M 5.5 1 L 5.5 6 L 3 6 A 3 4.8 1.8 1.2 90 270 L 5.5 3.6 M 3.4 3.6 L 1 1"},
        {U'ч', "M 1 6 L 1 4.5 A 2.8 4.5 1.8 1.2 180 270 L 5.5 3.3 M 5.5 6 L 5.5 1"},
        {U'с', "A 3.5 3.5 2.5 2.5 45 315"},
        {U'м', "M 1 1 L 1 6 L 4 2.5 L 7 6 L 7 1"},
        {U'и', "M 1 6 L 1 1 L 5.5 6 L 5.5 1"},
        {U'т', "M 0.5 6 L 6.5 6 M 3.5 6 L 3.5 1"},
        {U'ь', "M 1 6 L 1 1 L 3.2 1 A 3.2 2.3 1.8 1.3 -90 90 L 1 3.6"},
        {U'б', "O 3.5 3.5 2.5 2.5 M 1.2 3.8 L 1.2 6 A 4.3 6 3.1 3 180 75"},
        {U'ю', "M 1 1 L 1 6 M 1 3.5 L 2.8 3.5 O 5.3 3.5 2.5 2.5"},
        {U'ё', "M 1 3.5 L 6 3.5 A 3.5 3.5 2.5 2.5 0 315 D 2 8.6 D 5 8.6"},

        {U'Й', "M 1 9 L 1 1 L 7 9 L 7 1 A 4 12.4 1.9 1.1 190 350"},
        {U'Ц', "M 1 9 L 1 1 L 8.3 1 L 8.3 -2 M 7 9 L 7 1"},
        {U'У', "M 1 9 L 4.3 4 M 7 9 L 3.4 1.6 L 1.5 1"},
        {U'К', "M 1 1 L 1 9 M 6.8 9 L 1 3.6 M 3 5.4 L 7 1"},
        {U'Е', "M 7 9 L 1 9 L 1 1 L 7 1 M 1 5 L 5.5 5"},
        {U'Н', "M 1 1 L 1 9 M 7 1 L 7 9 M 1 5 L 7 5"},
        {U'Г', "M 6.5 9 L 1 9 L 1 1"},
        {U'Ш', "M 1 9 L 1 1 L 9 1 L 9 9 M 5 9 L 5 1"},
        {U'Щ', "M 1 9 L 1 1 L 10.3 1 L 10.3 -2 M 5 9 L 5 1 M 9 9 L 9 1"},
        {U'З', "A 4 7 2.6 2 150 -90 A 4 3 2.9 2 90 -150"},
        {U'Х', "M 1 9 L 7 1 M 1 1 L 7 9"},
        {U'Ъ', "M 0.5 9 L 2.5 9 L 2.5 1 L 5.3 1 A 5.3 3 2 2 -90 90 L 2.5 5"},
        {U'Ф', "O 4.5 5 3.5 2.4 M 4.5 9 L 4.5 1"},
        {U'Ы', "M 1 9 L 1 1 L 3.3 1 A 3.3 3 2 2 -90 90 L 1 5 M 8 9 L 8 1"},
        {U'В', "M 1 1 L 1 9 L 4.5 9 A 4.5 7 2 2 90 -90 M 1 5 L 5 5 A 5 3 2 2 90 -90 M 5 1 L 1 1"},
        {U'А', "M 1 1 L 4 9 L 7 1 M 2.3 4 L 5.7 4"},
        {U'П', "M 1 1 L 1 9 L 7 9 L 7 1"},
        {U'Р', "M 1 1 L 1 9 L 4.5 9 A 4.5 6.8 2.2 2.2 90 -90 M 4.5 4.6 L 1 4.6"},
        {U'О', "O 5 5 4 4"},
        {U'Л', "M 0.6 1.2 L 1.6 1.6 L 3 9 L 7 9 L 7 1"},
        {U'Д', "M 2.8 9 L 7 9 L 7 1 M 2.8 9 L 1.6 1 M 0 -1.8 L 0 1 L 8.6 1 L 8.6 -1.8"},
        {U'Ж', "M 5 1 L 5 9 M 1 9 L 4.5 5 L 1 1 M 9 9 L 5.5 5 L 9 1 M 3 5 L 7 5"},
        {U'Э', "A 3 5 4 4 135 -135 M 2.6 5 L 7 5"},
        {U'Я', "M 7 1 L 7 9 L 3.5 9 A 3.5 6.8 2.2 2.2 90 270 L 7 4.6 M 4 4.6 L 1 1"},
        {U'Ч', "M 1 9 L 1 6.2 A 3.5 6.2 2.5 1.7 180 270 L 7 4.5 M 7 9 L 7 1"},
        {U'С', "A 5 5 4 4 50 310"},
        {U'М', "M 1 1 L 1 9 L 5 4 L 9 9 L 9 1"},
        {U'И', "M 1 9 L 1 1 L 7 9 L 7 1"},
        {U'Т', "M 0.5 9 L 7.5 9 M 4 9 L 4 1"},
        {U'Ь', "M 1 9 L 1 1 L 4 1 A 4 3 2 2 -90 90 L 1 5"},
        {U'Б', "M 6.5 9 L 1 9 L 1 1 L 4.3 1 A 4.3 3 2.2 2 -90 90 L 1 5"},
        {U'Ю', "M 1 1 L 1 9 M 1 5 L 3.3 5 O 6.6 5 3.2 4"},
        {U'Ё', "M 7 9 L 1 9 L 1 1 L 7 1 M 1 5 L 5.5 5 D 2.4 11.6 D 5.6 11.6"},
    };
    return defs;
}

// A parsed glyph: lines (each a run of points) and dots, in font units.
struct Glyph {
    std::vector<std::vector<P2>> lines;
    std::vector<P2> dots;
    double minX = 0, maxX = 0;
};

std::vector<P2> ArcPoints(double cx, double cy, double rx, double ry, double a0, double a1)
{
    const int steps = std::max(6, static_cast<int>(std::fabs(a1 - a0) / 10));
    std::vector<P2> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * Pi / 180;
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

Glyph ParseGlyph(char32_t ch)
{
    const auto &defs = GlyphDefinitions();
    const auto it = defs.find(ch);
    if (it == defs.end()) Fail("no glyph for character " + std::to_string(static_cast<unsigned>(ch)));
    Glyph g;
    std::istringstream in(it->second);
    char op = 0;
    while (in >> op) {
        double v[6] = {};
        const int n = op == 'A' ? 6 : op == 'O' ? 4 : 2;
        for (int i = 0; i < n; ++i)
            if (!(in >> v[i])) Fail(std::string("bad glyph definition: ") + it->second);
        switch (op) {
        case 'M':
            g.lines.push_back({{v[0], v[1]}});
            break;
        case 'L':
            if (g.lines.empty()) Fail(std::string("L without a start: ") + it->second);
            g.lines.back().push_back({v[0], v[1]});
            break;
        case 'A':
            g.lines.push_back(ArcPoints(v[0], v[1], v[2], v[3], v[4], v[5]));
            break;
        case 'O':
            g.lines.push_back(ArcPoints(v[0], v[1], v[2], v[3], 0, 360));
            break;
        case 'D':
            g.dots.push_back({v[0], v[1]});
            break;
        default:
            Fail(std::string("bad glyph operation: ") + it->second);
        }
    }
    g.minX = 1e9;
    g.maxX = -1e9;
    for (const auto &line : g.lines)
        for (const P2 &p : line) {
            g.minX = std::min(g.minX, p.x);
            g.maxX = std::max(g.maxX, p.x);
        }
    for (const P2 &p : g.dots) {
        g.minX = std::min(g.minX, p.x);
        g.maxX = std::max(g.maxX, p.x);
    }
    return g;
}

// How lettering is drawn: font units to pixels, the stroke's half width in pixels, and the extra space
// between letters.
struct TextStyle {
    double scale = 1;
    double radius = 1;
    double tracking = 2;
    double spaceWidth = 6;
};

// The width of a glyph's ink in pixels.
double InkWidth(const Glyph &g, const TextStyle &s)
{
    return (g.maxX - g.minX) * s.scale + 2 * s.radius;
}

// Draws the glyph with the left edge of its ink at x and its baseline at y.
void DrawGlyphStrokes(Coverage &cov, const Glyph &g, double x, double y, const TextStyle &s)
{
    auto at = [&](P2 p) { return P2{x + s.radius + (p.x - g.minX) * s.scale, y + p.y * s.scale}; };
    for (const auto &line : g.lines) {
        if (line.size() == 1) cov.Disc(at(line[0]), s.radius);
        for (std::size_t i = 1; i < line.size(); ++i)
            cov.Capsule(at(line[i - 1]), at(line[i]), s.radius);
    }
    for (const P2 &d : g.dots)
        cov.Disc(at(d), s.radius * 1.25);
}

double TextWidth(std::u32string_view text, const TextStyle &s)
{
    double w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        w += text[i] == U' ' ? s.spaceWidth : InkWidth(ParseGlyph(text[i]), s);
        if (i + 1 < text.size()) w += s.tracking;
    }
    return w;
}

// Draws a line of text centred on cx, baseline at y.
void DrawTextCentred(Coverage &cov, std::u32string_view text, double cx, double y, const TextStyle &s)
{
    double x = std::round(cx - TextWidth(text, s) / 2);
    for (const char32_t ch : text) {
        if (ch == U' ') {
            x += s.spaceWidth + s.tracking;
            continue;
        }
        const Glyph g = ParseGlyph(ch);
        DrawGlyphStrokes(cov, g, x, y, s);
        x += InkWidth(g, s) + s.tracking;
    }
}

// ---------------------------------------------------------------------------------------------
// The font strip.

constexpr int StripBaseline = 5;
constexpr int StripPitch = 19;

Bytes MakeFontStrip()
{
    Coverage cov(FontStripWidth, FontStripHeight, 8);
    const TextStyle style{1.0, 1.0, 0, 0};
    std::vector<std::pair<int, int>> cells; // first column and ink width of each glyph
    int x = 8;                              // columns 0 to 5 are the space's glyph: paper
    for (std::size_t pos = 1; pos < IntroCharset.size(); ++pos) {
        const Glyph g = ParseGlyph(IntroCharset[pos]);
        DrawGlyphStrokes(cov, g, x, StripBaseline, style);
        cells.emplace_back(x, static_cast<int>(std::ceil(InkWidth(g, style))));
        x += StripPitch;
    }
    const std::vector<double> c = cov.Resolve();
    Bytes strip(FontStripSize);
    for (std::size_t i = 0; i < strip.size(); ++i)
        strip[i] = static_cast<std::uint8_t>(255 - std::lround(255 * c[i]));

    // A glyph is the run of columns that hold ink. Columns inside a glyph that its strokes leave empty
    // (between the two marks of a quotation mark, say) get one byte of 254 on the baseline, and so does
    // the column after each glyph: the reader then keeps the glyph whole and gives it two columns of
    // spacing. 254 is one step from paper; blended, it changes a pixel by less than one level.
    auto paper = [&strip](int col) {
        for (int r = 0; r < FontStripHeight; ++r)
            if (strip[static_cast<std::size_t>(r * FontStripWidth + col)] != 255) return false;
        return true;
    };
    for (const auto &[first, width] : cells) {
        int lo = first, hi = first + width;
        while (lo < hi && paper(lo))
            ++lo;
        while (hi > lo && paper(hi))
            --hi;
        if (lo >= hi && paper(lo)) Fail("a glyph without ink");
        for (int col = lo; col <= hi + 1; ++col)
            if (paper(col)) strip[static_cast<std::size_t>(StripBaseline * FontStripWidth + col)] = 254;
        if (!paper(hi + 2)) Fail("glyphs touch in the strip");
    }
    return strip;
}

// ---------------------------------------------------------------------------------------------
// Grey pictures of ink over paper: opacity 0..1 per pixel, stored as 255 - 255 x opacity.

std::vector<double> BoxBlur(const std::vector<double> &src, int w, int h, int radius)
{
    std::vector<double> tmp(src.size()), out(src.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int k = -radius; k <= radius; ++k)
                s += src[static_cast<std::size_t>(y * w + std::clamp(x + k, 0, w - 1))];
            tmp[static_cast<std::size_t>(y * w + x)] = s / (2 * radius + 1);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0;
            for (int k = -radius; k <= radius; ++k)
                s += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, h - 1) * w + x)];
            out[static_cast<std::size_t>(y * w + x)] = s / (2 * radius + 1);
        }
    return out;
}

// Lettering for one language.
struct Lettering {
    std::u32string_view maker;   // small spaced capitals over the title
    std::u32string_view title;   // the large title
    std::u32string_view version; // under the mesh
};
constexpr Lettering English = {U"VELTO", U"REVERSI", U"version 4.50"};
constexpr Lettering Russian = {U"ВЕЛТО", U"РЕВЕРСИ", U"версия 4.50"};

// The front image: the maker's name between two rules, the title with a soft halo, and under the mesh's
// band the version and a row of eight discs, alternately filled and hollow. Rows from the top are
// 260 - y.
Bytes MakeFrontImage(const Lettering &text)
{
    const int W = IntroWidth, H = IntroHeight;
    const double cx = W / 2.0;

    Coverage title(W, H);
    const TextStyle big{3.3, 2.4, 6, 14};
    DrawTextCentred(title, text.title, cx, H - 66, big);

    Coverage small(W, H);
    const TextStyle maker{1.45, 1.05, 9, 8};
    DrawTextCentred(small, text.maker, cx, H - 24, maker);
    const double half = TextWidth(text.maker, maker) / 2;
    small.Capsule({cx - half - 70, H - 18.5}, {cx - half - 14, H - 18.5}, 0.7);
    small.Capsule({cx + half + 14, H - 18.5}, {cx + half + 70, H - 18.5}, 0.7);
    const TextStyle version{1.2, 0.9, 2.5, 6};
    DrawTextCentred(small, text.version, cx, H - 190, version);
    for (int i = 0; i < 8; ++i) {
        const P2 c{cx + (i - 3.5) * 22, H - 212.0};
        if (i % 2 == 0)
            small.Disc(c, 6.5);
        else
            small.Ring(c, 4.6, 6.5);
    }

    const std::vector<double> t = title.Resolve();
    const std::vector<double> s = small.Resolve();
    const std::vector<double> halo = BoxBlur(BoxBlur(t, W, H, 5), W, H, 5);
    Bytes image(FrontImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) {
        const double a = std::max({t[i], s[i] * 0.92, std::min(halo[i] * 0.55, 0.22)});
        image[i] = static_cast<std::uint8_t>(255 - std::lround(255 * Clamp01(a)));
    }
    for (std::size_t i = 0; i < std::size_t{32} * W; ++i)
        if (image[i] != 255) Fail("the front image's message band is not paper");
    return image;
}

// ---------------------------------------------------------------------------------------------
// The background: a seamless tile of 2 x 2 board squares, light and dark green, each with a bevelled
// edge and an embossed disc, shaded from a light at the top left. Two ramps of 128 palette entries.

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Bytes MakeBackground()
{
    Bytes out(BackImageSize, 0);
    // Ramps from shadow to highlight.
    const Rgb ramps[2][3] = {
        {{0.040, 0.125, 0.095}, {0.105, 0.300, 0.215}, {0.300, 0.560, 0.420}}, // light squares
        {{0.025, 0.080, 0.065}, {0.070, 0.205, 0.155}, {0.210, 0.420, 0.320}}, // dark squares
    };
    for (int ramp = 0; ramp < 2; ++ramp)
        for (int level = 0; level < 128; ++level) {
            const double t = level / 127.0;
            const Rgb c = t < 0.5 ? Mix(ramps[ramp][0], ramps[ramp][1], t * 2)
                                  : Mix(ramps[ramp][1], ramps[ramp][2], t * 2 - 1);
            std::uint8_t *p = &out[static_cast<std::size_t>((ramp * 128 + level) * 4)];
            p[0] = static_cast<std::uint8_t>(std::lround(255 * c.b));
            p[1] = static_cast<std::uint8_t>(std::lround(255 * c.g));
            p[2] = static_cast<std::uint8_t>(std::lround(255 * c.r));
            p[3] = 0;
        }

    // The height of the surface in a square (a, b from 0 to 128): a bevel at the edges and a low
    // dome-topped disc in the middle.
    auto height = [](double a, double b) {
        const double edge = std::min({a, b, 128 - a, 128 - b});
        double hgt = SmoothStep(0, 7, edge) * 0.6;
        const double r = std::hypot(a - 64, b - 64);
        hgt += SmoothStep(40, 37, r) * (0.25 + 0.12 * std::sqrt(Clamp01(1 - (r / 38) * (r / 38))));
        hgt -= SmoothStep(43, 40, r) * SmoothStep(36, 40, r) * 0.08; // a fine groove around it
        return hgt;
    };
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v) {
            const double a = (u % 128) + 0.5, b = (v % 128) + 0.5;
            const int ramp = ((u / 128) ^ (v / 128)) & 1;
            // Light from the top left: the slope along the light's direction brightens or darkens.
            const double slope = (height(a - 1, b - 1) - height(a + 1, b + 1)) * 1.5;
            double level = 0.42 + slope + 0.05 * std::cos(a / 128 * 2 * Pi) * std::cos(b / 128 * 2 * Pi);
            level = Clamp01(level);
            out[BackPaletteSize + static_cast<std::size_t>(u * 256 + v)] =
                static_cast<std::uint8_t>(ramp * 128 + std::lround(level * 127));
        }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The mesh: ten discs standing on edge around a ring, each facing outward, with a domed and grooved
// front, a rounded rim and a flat back. Raw z is divided by 0.8 here because the reader multiplies it
// by 0.8. The raw model spans 6 x RawScale units; the reader scales it to 6, which makes every face's
// opacity 1 / RawScale^2 times what it would be at scale 1.

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct MeshObject {
    std::vector<V3> vertices;
    std::vector<std::array<int, 3>> faces;
};

constexpr int DiscCount = 10;
constexpr int DiscSegments = 24;
constexpr double DiscRadius = 0.4;
constexpr double DiscHalfThickness = 0.15;
constexpr double RingRadius = 3.0 - DiscHalfThickness - 0.06; // the domed front reaches out to 3
constexpr double RawScale = 0.85;

MeshObject MakeDisc(double angle)
{
    const V3 axis{std::cos(angle), std::sin(angle), 0};
    const V3 tangent{-std::sin(angle), std::cos(angle), 0};
    const V3 up{0, 0, 1};
    const V3 centre = axis * RingRadius;
    const double h = DiscHalfThickness;
    // (along the axis, from the axis) from the front to the back, centres excluded; 0.49 is the rim.
    const std::array<std::pair<double, double>, 9> profile = {{{h + 0.045, 0.12},
                                                               {h + 0.02, 0.24},
                                                               {h - 0.025, 0.28},
                                                               {h - 0.025, 0.31},
                                                               {h + 0.005, 0.35},
                                                               {h, 0.41},
                                                               {h - 0.06, 0.49},
                                                               {-h + 0.06, 0.49},
                                                               {-h, 0.41}}};
    MeshObject o;
    auto point = [&](double along, double out, double phi) {
        const V3 p = centre + axis * along +
                     (tangent * std::cos(phi) + up * std::sin(phi)) * (out * DiscRadius / 0.49);
        return V3{p.x * RawScale, p.y * RawScale, p.z * RawScale / 0.8};
    };
    o.vertices.push_back(point(h + 0.06, 0, 0)); // front centre
    for (const auto &[along, out] : profile)
        for (int k = 0; k < DiscSegments; ++k)
            o.vertices.push_back(point(along, out, 2 * Pi * k / DiscSegments));
    o.vertices.push_back(point(-h, 0, 0)); // back centre
    const int back = static_cast<int>(o.vertices.size()) - 1;
    auto ring = [](int j, int k) { return 1 + j * DiscSegments + (k % DiscSegments); };
    for (int k = 0; k < DiscSegments; ++k) {
        o.faces.push_back({0, ring(0, k), ring(0, k + 1)});
        for (int j = 0; j + 1 < static_cast<int>(profile.size()); ++j) {
            o.faces.push_back({ring(j, k), ring(j + 1, k), ring(j + 1, k + 1)});
            o.faces.push_back({ring(j, k), ring(j + 1, k + 1), ring(j, k + 1)});
        }
        o.faces.push_back({back, ring(static_cast<int>(profile.size()) - 1, k + 1),
                           ring(static_cast<int>(profile.size()) - 1, k)});
    }
    // Every face wound the same way about its outward normal (away from the disc's centre).
    for (auto &f : o.faces) {
        const V3 a = o.vertices[static_cast<std::size_t>(f[0])],
                 b = o.vertices[static_cast<std::size_t>(f[1])],
                 c = o.vertices[static_cast<std::size_t>(f[2])];
        const V3 mid = (a + b + c) * (1.0 / 3);
        const V3 centreRaw{centre.x * RawScale, centre.y * RawScale, centre.z * RawScale / 0.8};
        if (Dot(Cross(b - a, c - a), mid - centreRaw) < 0) std::swap(f[1], f[2]);
    }
    return o;
}

void PutWord(Bytes &out, int v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutFloat(Bytes &out, double v)
{
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(v));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Faces go out anticlockwise about their outward normals. The reader mirrors the model through its
// centre, after which the renderer draws exactly the faces whose outward side looks at the camera.
Bytes MeshBytes(const std::vector<MeshObject> &objects)
{
    int vertices = 0, faces = 0;
    for (const auto &o : objects) {
        vertices += static_cast<int>(o.vertices.size());
        faces += static_cast<int>(o.faces.size());
    }
    Bytes out = {'3', 'D'};
    PutWord(out, 1);
    PutWord(out, static_cast<int>(objects.size()));
    PutWord(out, vertices);
    PutWord(out, faces);
    for (int i = 0; i < 3; ++i)
        PutFloat(out, 0.3);
    for (const auto &o : objects) {
        PutWord(out, static_cast<int>(o.vertices.size()));
        PutWord(out, static_cast<int>(o.faces.size()));
        for (const V3 &v : o.vertices) {
            PutFloat(out, v.x);
            PutFloat(out, v.y);
            PutFloat(out, v.z);
        }
        for (const auto &f : o.faces) {
            for (const int corner : f)
                PutWord(out, corner);
        }
    }
    return out;
}

Bytes MakeMesh()
{
    std::vector<MeshObject> objects;
    for (int i = 0; i < DiscCount; ++i)
        objects.push_back(MakeDisc(2 * Pi * (i + 0.5) / DiscCount));
    return MeshBytes(objects);
}

// ---------------------------------------------------------------------------------------------
// The splash pictures: a green board corner with two discs and the title, 254 x 127.

constexpr int SplashW = 254, SplashH = 127;

struct RgbImage {
    int w, h;
    std::vector<Rgb> px; // bottom-up
    Rgb &At(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
};

void Paint(RgbImage &img, const std::vector<double> &cov, Rgb colour, double alpha = 1)
{
    for (std::size_t i = 0; i < img.px.size(); ++i)
        img.px[i] = Mix(img.px[i], colour, Clamp01(cov[i] * alpha));
}

std::vector<double> Shifted(const std::vector<double> &cov, int w, int h, int dx, int dy)
{
    std::vector<double> out(cov.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                out[static_cast<std::size_t>(y * w + x)] = cov[static_cast<std::size_t>(sy * w + sx)];
        }
    return out;
}

// A shaded disc: base colour, lit from the top left, with a soft rim and a highlight.
void PaintDisc(RgbImage &img, P2 c, double r, Rgb base, Rgb light, double shine)
{
    Coverage shape(img.w, img.h, 6);
    shape.Disc(c, r);
    const std::vector<double> cov = shape.Resolve();
    // Its shadow first.
    Coverage shadow(img.w, img.h, 2);
    shadow.Disc({c.x + 4, c.y - 5}, r);
    Paint(img, BoxBlur(shadow.Resolve(), img.w, img.h, 3), {0, 0.02, 0.01}, 0.55);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const double a = cov[static_cast<std::size_t>(y * img.w + x)];
            if (a <= 0) continue;
            const double dx = (x + 0.5 - c.x) / r, dy = (y + 0.5 - c.y) / r;
            const double d = std::hypot(dx, dy);
            const double lit = Clamp01(0.55 - 0.45 * (dx - dy) / 1.4);
            Rgb col = Mix(base, light, lit * 0.6);
            col = Mix(col, {0, 0, 0}, SmoothStep(0.80, 1.0, d) * 0.35); // the rim falls away
            const double spot = std::exp(-((dx + 0.38) * (dx + 0.38) + (dy - 0.42) * (dy - 0.42)) / 0.05);
            col = Mix(col, {1, 1, 1}, spot * shine);
            img.At(x, y) = Mix(img.At(x, y), col, a);
        }
}

RgbImage MakeSplash(const Lettering &text)
{
    RgbImage img{SplashW, SplashH, std::vector<Rgb>(static_cast<std::size_t>(SplashW * SplashH))};
    // Board squares with fine grooves, darker toward the corners.
    for (int y = 0; y < SplashH; ++y)
        for (int x = 0; x < SplashW; ++x) {
            const int sq = ((x + 9) / 42 + (y + 20) / 42) % 2;
            Rgb c = sq ? Rgb{0.085, 0.255, 0.185} : Rgb{0.070, 0.215, 0.160};
            const double gx = std::fabs(std::fmod(x + 9 + 0.5, 42.0) - 21),
                         gy = std::fabs(std::fmod(y + 20 + 0.5, 42.0) - 21);
            if (gx > 20.2 || gy > 20.2) c = Mix(c, {0.02, 0.07, 0.05}, 0.6);
            const double vx = (x + 0.5) / SplashW - 0.5, vy = (y + 0.5) / SplashH - 0.5;
            img.At(x, y) = Mix(c, {0.01, 0.03, 0.02}, Clamp01((vx * vx + vy * vy * 2.2) * 1.3));
        }
    PaintDisc(img, {49, 69}, 31, {0.10, 0.11, 0.12}, {0.34, 0.36, 0.38}, 0.35); // dark disc behind
    PaintDisc(img, {77, 55}, 31, {0.86, 0.80, 0.70}, {1.0, 0.97, 0.90}, 0.55);  // light disc in front

    const Rgb cream{0xFD / 255.0, 0xE5 / 255.0, 0xD1 / 255.0};
    Coverage letters(SplashW, SplashH, 6);
    const double cx = 176;
    DrawTextCentred(letters, text.maker, cx, 84, {1.05, 0.8, 6, 6});
    TextStyle title{2.15, 1.55, 3.5, 8};
    while (TextWidth(text.title, title) > 124)
        title.scale *= 0.97; // clear of the discs
    DrawTextCentred(letters, text.title, cx, 50, title);
    DrawTextCentred(letters, text.version, cx, 27, {1.0, 0.72, 2, 5});
    const std::vector<double> lc = letters.Resolve();
    Paint(img, BoxBlur(Shifted(lc, SplashW, SplashH, 1, -2), SplashW, SplashH, 1), {0, 0.02, 0.01}, 0.8);
    Paint(img, lc, cream);

    // A thin cream frame just inside the edge the window cuts off.
    Coverage frame(SplashW, SplashH, 4);
    const double e = 3.5;
    frame.Capsule({e, e}, {SplashW - e, e}, 0.5);
    frame.Capsule({SplashW - e, e}, {SplashW - e, SplashH - e}, 0.5);
    frame.Capsule({SplashW - e, SplashH - e}, {e, SplashH - e}, 0.5);
    frame.Capsule({e, SplashH - e}, {e, e}, 0.5);
    Paint(img, frame.Resolve(), cream, 0.55);
    return img;
}

Bytes EncodeJpeg(const RgbImage &img)
{
    const auto level = [](double v) { return static_cast<std::uint8_t>(std::lround(255 * Clamp01(v))); };
    // Full colour resolution; JPEG rows run top-down, the image's bottom-up.
    return JpegBytes(img.w, img.h, TJpegColours::Rgb, {.quality = 93, .fullColourDetail = true},
                     [&](int top, unsigned char *row) {
                         const Rgb *p = &img.px[static_cast<std::size_t>((img.h - 1 - top) * img.w)];
                         for (int x = 0; x < img.w; ++x, ++p)
                             for (const double c : {p->r, p->g, p->b})
                                 *row++ = level(c);
                     });
}

// ---------------------------------------------------------------------------------------------
// Output.

struct Resource {
    std::string name;
    Bytes bytes;
};

Bytes Packed(const Bytes &data)
{
    Bytes packed = PackBytes(data);
    Bytes check(data.size());
    UnpackBytes(packed, check);
    if (check != data) Fail("a packed picture does not unpack to itself");
    return packed;
}

void WriteSource(const std::filesystem::path &file, const std::vector<Resource> &resources)
{
    std::ostringstream s;
    s << "// The program's built-in resources: the intro's packed pictures and mesh, and the splash "
         "pictures.\n"
         "// Written by tools/gen_intro; do not edit.\n"
         "#include \"presentation/resources.h\"\n\n"
         "#include <array>\n\n"
         "namespace\n{\n\n"
         "// clang-format off\n";
    for (const Resource &r : resources) {
        s << "constexpr std::array<std::uint8_t, " << r.bytes.size() << "> " << r.name << " = {\n";
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            s << static_cast<int>(r.bytes[i]) << (i + 1 < r.bytes.size() ? "," : "");
            if (i % 24 == 23 || i + 1 == r.bytes.size()) s << "\n";
        }
        s << "};\n";
    }
    s << "// clang-format on\n\n"
         "constexpr TProgramResource Table[] = {\n";
    for (const Resource &r : resources)
        s << "    {\"" << r.name << "\", " << r.name << "},\n";
    s << "};\n\n"
         "} // namespace\n\n"
         "const std::span<const TProgramResource> ProgramResources(Table);\n";
    std::ofstream out(file, std::ios::binary);
    out << s.str();
    if (!out) Fail("cannot write " + file.string());
}

void WriteGrey(const std::filesystem::path &file, const Bytes &grey, int w, int h)
{
    std::ofstream out(file, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    for (int y = h - 1; y >= 0; --y)
        out.write(reinterpret_cast<const char *>(&grey[static_cast<std::size_t>(y * w)]), w);
}

void WriteBackgroundPreview(const std::filesystem::path &file, const Bytes &back)
{
    std::ofstream out(file, std::ios::binary);
    out << "P6\n256 256\n255\n";
    for (int u = 0; u < 256; ++u)
        for (int v = 0; v < 256; ++v) {
            const std::uint8_t *p =
                &back[std::size_t{back[BackPaletteSize + static_cast<std::size_t>(u * 256 + v)]} * 4];
            const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
            out.write(rgb, 3);
        }
}

void WriteFile(const std::filesystem::path &file, const Bytes &bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
        std::fprintf(
            stderr,
            "usage: gen_intro <source>/generated/presentation/resource_data.cpp [--preview FOLDER]\n");
        return 2;
    }
    try {
        const Bytes strip = MakeFontStrip();
        const TGlyphTable table = BuildGlyphTable(strip);
        for (std::size_t i = 1; i < IntroCharset.size(); ++i)
            if (table[i].width < 3 || table[i].width > StripPitch)
                Fail("glyph " + std::to_string(i) + " is cut apart");
        if (table[IntroCharset.size()].start != 0 || table[IntroCharset.size()].width != 2)
            Fail("the strip holds more glyphs than the character set");

        const Bytes frontEng = MakeFrontImage(English), frontRus = MakeFrontImage(Russian);
        const Bytes back = MakeBackground();
        const Bytes mesh = MakeMesh();
        const RgbImage splashEng = MakeSplash(English), splashRus = MakeSplash(Russian);

        const std::vector<Resource> resources = {
            {"INTRO_FONTIM", Packed(strip)},
            {"INTRO_FRONTIM_ENG", Packed(frontEng)},
            {"INTRO_FRONTIM_RUS", Packed(frontRus)},
            {"INTRO_BACKFONE", Packed(back)},
            {"INTRO_3DMESH", mesh},
            {"STARTUP_IMAGE_ENG", EncodeJpeg(splashEng)},
            {"STARTUP_IMAGE_RUS", EncodeJpeg(splashRus)},
        };
        WriteSource(argv[1], resources);
        for (const Resource &r : resources)
            std::printf("%-18s %6zu bytes\n", r.name.c_str(), r.bytes.size());
        const std::vector<std::uint16_t> codes = TextToGlyphCodes(IntroMessage);
        std::printf("message width %d pixels\n", GlyphTextWidth(table, codes));

        if (argc == 4) {
            const std::filesystem::path dir = argv[3];
            std::filesystem::create_directories(dir);
            WriteGrey(dir / "font_strip.pgm", strip, FontStripWidth, FontStripHeight);
            WriteGrey(dir / "front_eng.pgm", frontEng, IntroWidth, IntroHeight);
            WriteGrey(dir / "front_rus.pgm", frontRus, IntroWidth, IntroHeight);
            WriteBackgroundPreview(dir / "background.ppm", back);
            WriteFile(dir / "splash_eng.jpg", resources[5].bytes);
            WriteFile(dir / "splash_rus.jpg", resources[6].bytes);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gen_intro: %s\n", e.what());
        return 1;
    }
    return 0;
}
