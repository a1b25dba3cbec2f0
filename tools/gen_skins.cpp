// gen_skins: draws the board's skin pictures and writes them as JPEG files.
//
//   gen_skins [DATA-folder] [--preview FOLDER]
//
// Pictures written (sizes in pixels, rows and columns counted from the top left):
//   Lineh1.jpg, Lineh2.jpg   530 x 80   horizontal border strips: "Hidden Power", "Dark Place"
//                                       rows 0-19 top and 20-39 bottom of the 8 x 8 board (528 columns used),
//                                       rows 40-59 top and 60-79 bottom of the 10 x 10 board
//   Linev1.jpg, Linev2.jpg    80 x 490  vertical border strips: columns 0-19 left and 20-39 right of the
//                                       8 x 8 board (488 rows used), 40-59 left and 60-79 right of 10 x 10
//   Figs1.jpg                915 x 488  "Velto Amber" discs: 15 frames x 8 bands of 61-pixel squares
//   Figs2.jpg               1525 x 488  "Classic" discs: 25 frames x 8 bands
//   Help1.jpg, Help2.jpg    2440 x 122  "Velto Help", "Flower Help": 40 frames x 2 bands (even, odd squares)
//
// Disc sheet bands, with n the last frame column (14 or 24):
//   0, 1  a colour 2 disc turning over to colour 3, on an even and an odd square (frames 0 to n - 1)
//   2, 3  a colour 3 disc turning over to colour 2, even and odd
//   4, 5  a colour 3 disc arriving on an empty square, even and odd: frame 0 empty, frame n at rest
//   6, 7  the same for colour 2
// A square is even when column + row is even; the two kinds of square differ a little in their surface.
//
// Everything is drawn from formulas and fixed-seed noise, so two runs write identical bytes. Lighting
// works in linear light, with the light above the top left of the board, and every edge is supersampled.
// --preview also writes a few composed boards as PPM pictures for a quick look.

#include "jpeg_files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kSq = 61; // square size of the sheets
constexpr double kPi = 3.14159265358979323846;
constexpr int kJpegQuality = 94;

// ---------------------------------------------------------------------------------------------
// Colour and images

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, double s)
{
    return {a.r * s, a.g * s, a.b * s};
}
Rgb operator*(Rgb a, Rgb b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
Rgb mix(Rgb a, Rgb b, double t)
{
    return a * (1 - t) + b * t;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}
double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double linearToSrgb(double c)
{
    c = clamp01(c);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
// A colour given as 8-bit sRGB, turned to linear light.
Rgb srgb(int r, int g, int b)
{
    return {srgbToLinear(r / 255.0), srgbToLinear(g / 255.0), srgbToLinear(b / 255.0)};
}

// Linear-light picture, rows top-down.
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;

    Image() = default;
    Image(int width, int height, Rgb fill = {}) : w(width), h(height), px(std::size_t(width) * height, fill)
    {
    }
    Rgb &at(int x, int y) { return px[std::size_t(y) * w + x]; }
    const Rgb &at(int x, int y) const { return px[std::size_t(y) * w + x]; }

    void paste(const Image &src, int dx, int dy)
    {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x)
                at(dx + x, dy + y) = src.at(x, y);
    }
    Image crop(int x0, int y0, int cw, int ch) const
    {
        Image out(cw, ch);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                out.at(x, y) = at(std::min(x0 + x, w - 1), std::min(y0 + y, h - 1));
        return out;
    }
};

// One value per pixel (coverage, shadow strength), zero outside.
struct Mask {
    int w = 0, h = 0;
    std::vector<double> v;

    Mask() = default;
    Mask(int width, int height) : w(width), h(height), v(std::size_t(width) * height, 0.0) {}
    double &at(int x, int y) { return v[std::size_t(y) * w + x]; }
    double get(int x, int y) const
    {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : v[std::size_t(y) * w + x];
    }
    double sample(double x, double y) const // bilinear, at pixel-centre coordinates
    {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        return (get(x0, y0) * (1 - fx) + get(x0 + 1, y0) * fx) * (1 - fy) +
               (get(x0, y0 + 1) * (1 - fx) + get(x0 + 1, y0 + 1) * fx) * fy;
    }
};

Mask shifted(const Mask &m, double dx, double dy)
{
    Mask out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            out.at(x, y) = m.sample(x - dx, y - dy);
    return out;
}

Mask blurred(const Mask &m, double sigma)
{
    const int radius = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double &k : kernel)
        k /= sum;
    Mask tmp(m.w, m.h), out(m.w, m.h);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            double acc = 0;
            for (int i = -radius; i <= radius; ++i)
                acc += m.get(x + i, y) * kernel[std::size_t(i + radius)];
            tmp.at(x, y) = acc;
        }
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            double acc = 0;
            for (int i = -radius; i <= radius; ++i)
                acc += tmp.get(x, y + i) * kernel[std::size_t(i + radius)];
            out.at(x, y) = acc;
        }
    return out;
}

// Runs body(y) for every row on all cores. Rows are independent, so the result never depends on the
// number of threads.
template <class Body> void forRows(int rows, Body &&body)
{
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            for (int y; (y = next++) < rows;)
                body(y);
        });
    for (std::thread &t : pool)
        t.join();
}

// Averages shade(x, y) over ss x ss points of every pixel; coordinates are continuous, pixel (i, j)
// covering [i, i + 1] x [j, j + 1].
template <class Shade> Image supersample(int w, int h, int ss, Shade &&shade)
{
    Image img(w, h);
    forRows(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            Rgb sum;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx)
                    sum = sum + shade(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss);
            img.at(x, y) = sum * (1.0 / (ss * ss));
        }
    });
    return img;
}

// ---------------------------------------------------------------------------------------------
// Fixed-seed noise

std::uint32_t hashCell(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B1u ^ std::uint32_t(x) * 0x85EBCA77u ^ std::uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double valueNoise(double x, double y, std::uint32_t seed)
{
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    double fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto v = [&](int dx, int dy) { return hashCell(xi + dx, yi + dy, seed) / 4294967295.0; };
    return (v(0, 0) * (1 - fx) + v(1, 0) * fx) * (1 - fy) + (v(0, 1) * (1 - fx) + v(1, 1) * fx) * fy;
}

// Fractal noise in 0..1.
double fbm(double x, double y, std::uint32_t seed, int octaves = 4)
{
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + std::uint32_t(i) * 131u);
        norm += amp;
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 9.7;
        amp *= 0.5;
    }
    return sum / norm;
}

// splitmix64: the fixed-seed generator for scattered details.
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) / 9007199254740992.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

// ---------------------------------------------------------------------------------------------
// Vectors and the light

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalize(Vec3 v)
{
    return v * (1.0 / std::sqrt(dot(v, v)));
}
// Rotates v about the unit axis k by angle a (right-handed).
Vec3 rotateAbout(Vec3 v, Vec3 k, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

// Screen space: x to the right, y down the screen, z towards the viewer. The light stands above the top
// left of the board.
const Vec3 kLight = normalize({-0.48, -0.62, 0.62});
const Vec3 kView = {0, 0, 1};
// A broad soft light overhead, seen in glossy surfaces.
const Vec3 kSoftbox = normalize({-0.30, -0.40, 0.87});
const Rgb kKeyColour = {1.00, 0.96, 0.90};
const Rgb kSkyColour = {0.46, 0.49, 0.56};
// Where shadows fall: away from the light, along the board.
const double kShadowDirX = -kLight.x / std::hypot(kLight.x, kLight.y);
const double kShadowDirY = -kLight.y / std::hypot(kLight.x, kLight.y);

// ---------------------------------------------------------------------------------------------
// Board squares

// Seats a square in the board: a dark joint along its edges and a faint bevel lit from the top left.
Rgb seatInBoard(Rgb c, double x, double y, Rgb joint)
{
    const double left = x, top = y, right = kSq - x, bottom = kSq - y;
    const double edge = std::min(std::min(left, top), std::min(right, bottom));
    if (edge < 1.0) return joint;
    if (edge >= 3.0) return c;
    const double ramp = 1 - (edge - 1.0) / 2.0;
    const bool litSide = std::min(left, top) <= std::min(right, bottom);
    return c * (litSide ? 1 + 0.16 * ramp : 1 - 0.20 * ramp);
}

// "Velto Amber": a parquet of polished walnut. Even squares run their grain across the board, odd
// squares along it and a shade darker.
Rgb woodSquare(double x, double y, bool even)
{
    const double u = even ? x : y, v = even ? y : x;
    const std::uint32_t seed = even ? 11u : 23u;
    const Rgb light = even ? srgb(126, 80, 46) : srgb(103, 62, 36);
    const Rgb dark = even ? srgb(80, 46, 25) : srgb(64, 36, 20);
    // Growth rings, bent by slow noise and spaced unevenly, with fine dark lines between them.
    const double warp = 9.0 * fbm(u * 0.008, v * 0.035, seed, 3);
    const double phase = (v + warp) * 0.42 + 1.6 * std::sin(v * 0.11 + seed);
    const double streak = std::pow(0.5 + 0.5 * std::sin(phase), 4.0);
    const double lines = std::pow(0.5 + 0.5 * std::sin((v + 1.3 * warp) * 1.7), 14.0);
    const double fibre = valueNoise(u * 0.05, v * 1.4, seed + 1);
    const double pores = smoothstep(0.78, 0.95, valueNoise(u * 0.22, v * 2.2, seed + 3));
    const double tone = fbm(u * 0.018, v * 0.05, seed + 2, 3);
    Rgb c = mix(light, dark,
                clamp01(0.45 * streak + 0.22 * lines + 0.25 * fibre * fibre + 0.35 * (1 - tone) +
                        0.25 * pores - 0.08));
    // The varnish: a broad sheen from the light across each square.
    const double sheen = std::exp(-std::pow((x + y - 34.0) / 30.0, 2.0));
    c = c * (1 + 0.10 * sheen);
    return seatInBoard(c, x, y, srgb(30, 17, 10));
}

// Short fibres that lie on the felt.
struct Fibre {
    double x0, y0, x1, y1, tone;
};

std::vector<Fibre> makeFibres(std::uint64_t seed)
{
    Rng rng(seed);
    std::vector<Fibre> fibres;
    for (int i = 0; i < 90; ++i) {
        const double x = rng.range(2, kSq - 2), y = rng.range(2, kSq - 2);
        const double a = rng.range(0, kPi), len = rng.range(2.0, 6.0);
        fibres.push_back({x, y, x + std::cos(a) * len, y + std::sin(a) * len, rng.range(-1.0, 1.0)});
    }
    return fibres;
}

double segmentDistance(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0.0;
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// "Classic": billiard-green felt, even squares a shade lighter.
Rgb feltSquare(double x, double y, bool even, const std::vector<Fibre> &fibres)
{
    const std::uint32_t seed = even ? 5u : 9u;
    const Rgb base = even ? srgb(32, 118, 68) : srgb(26, 101, 58);
    const double fine = valueNoise(x * 1.4, y * 1.4, seed) - 0.5;
    const double nap = valueNoise(x * 0.35, y * 0.35, seed + 3) - 0.5;
    const double mottle = fbm(x * 0.06, y * 0.06, seed + 1, 3) - 0.5;
    double fibre = 0;
    for (const Fibre &f : fibres) {
        const double d = segmentDistance(x, y, f.x0, f.y0, f.x1, f.y1);
        if (d < 0.9) fibre += f.tone * (1 - d / 0.9);
    }
    Rgb c = base * (1 + 0.16 * fine + 0.10 * nap + 0.12 * mottle + 0.10 * std::clamp(fibre, -1.0, 1.0));
    const double sheen = std::exp(-std::pow((x + y - 30.0) / 34.0, 2.0));
    c = c * (1 + 0.06 * sheen);
    return seatInBoard(c, x, y, srgb(9, 36, 20));
}

// ---------------------------------------------------------------------------------------------
// Discs: a two-coloured disc with rounded rims, ray-marched from above and lit.

struct DiscShape {
    double radius;     // in pixels
    double halfThick;  // half the thickness at the rim
    double rounding;   // radius of the rounded rim
    double dome;       // how much each face bulges at its centre
    double ringRadius; // groove on each face, as a share of the radius (0: none)
    double ringWidth;
    double ringDepth;
};

struct DiscPaint {
    Rgb centre, edge; // face colour, from the middle to the rim
    double specular;  // sharp highlight
    double gloss;     // its exponent
    double reflect;   // reflectance facing the viewer (the rest follows Fresnel)
    double mirror;    // how brightly the overhead soft light shows in the face
    double glow;      // light scattered inside the material (amber, jade)
};

struct DiscPose {
    double turn = 0;            // rotation about the axis, 0 = colour "up" faces the viewer
    double axisAngle = kPi / 2; // direction of the axis on the board: 0 along x, pi/2 along y
    double scale = 1;           // a lifted disc looks larger
    double lift = 0;            // 0 on the board .. 1 high: spreads and weakens the shadow
    double opacity = 1;
};

// The disc's colour (premultiplied) and coverage on a square.
struct DiscLayer {
    Image colour;
    Mask alpha;
};

double discDistance(const DiscShape &s, Vec3 p)
{
    const double r = std::hypot(p.x, p.y);
    const double rn = std::min(r / s.radius, 1.0);
    const double qx = r - (s.radius - s.rounding);
    const double qy = std::abs(p.z) - (s.halfThick - s.rounding) - s.dome * (1 - rn * rn);
    return std::min(std::max(qx, qy), 0.0) + std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) - s.rounding;
}

// Lights one point of the disc. local and nLocal are the point and its normal in the disc's own frame,
// where +z is the face painted "up".
Rgb shadeDisc(const DiscShape &s, const DiscPaint &up, const DiscPaint &down, Vec3 local, Vec3 nLocal,
              Vec3 axis, double turn)
{
    const DiscPaint &paint = local.z >= 0 ? up : down;
    const double r = std::hypot(local.x, local.y);
    const double rn = r / s.radius;
    const double face = smoothstep(0.55, 0.92, std::abs(nLocal.z));

    Rgb albedo = mix(paint.centre, paint.edge, smoothstep(0.1, 1.0, rn));
    if (s.ringRadius > 0 && r > 1e-6) {
        // A shallow groove turned into each face.
        const double d = (rn - s.ringRadius) / s.ringWidth;
        const double g = s.ringDepth * std::exp(-d * d);
        const double slope = g * (-2 * d / s.ringWidth) / s.radius;
        nLocal.x -= slope * local.x / r * face;
        nLocal.y -= slope * local.y / r * face;
        nLocal = normalize(nLocal);
        albedo = albedo * (1 - 0.18 * std::exp(-d * d) * face);
    }
    // The rim is a little darker, and the seam where the two halves meet darker still.
    const double seam = (1 - face) * (1 - smoothstep(0.25, 0.7, std::abs(local.z)));
    albedo = mix(paint.edge * 0.85, albedo, face) * (1 - 0.55 * seam);

    const Vec3 n = rotateAbout(nLocal, axis, turn);
    const double diffuse = std::max(0.0, dot(n, kLight));
    const double sky = 0.5 + 0.5 * n.z;
    Rgb lit = albedo * (kSkyColour * (0.30 + 0.70 * sky) + kKeyColour * (0.95 * diffuse));

    // Light scattered inside the material shows on the side away from the light.
    if (paint.glow > 0) {
        const double gx = local.x - 0.30 * s.radius, gy = local.y - 0.38 * s.radius;
        const double inner = std::exp(-(gx * gx + gy * gy) / (2 * std::pow(0.42 * s.radius, 2)));
        lit = lit + paint.centre * (paint.glow * inner * face * std::max(0.0, n.z));
    }

    const Vec3 half = normalize(kLight + kView);
    const double spec = paint.specular * std::pow(std::max(0.0, dot(n, half)), paint.gloss);
    const Vec3 refl = n * (2 * n.z) - kView;
    const double softbox = std::pow(std::max(0.0, dot(refl, kSoftbox)), 14.0);
    const double horizon = smoothstep(-0.3, 0.5, refl.z);
    const double fresnel = paint.reflect + (1 - paint.reflect) * std::pow(1 - std::max(0.0, n.z), 5.0);
    const double sheen = fresnel * (paint.mirror * softbox + 0.10 * horizon);
    return lit + kKeyColour * (spec + sheen);
}

DiscLayer renderDisc(const DiscShape &s, const DiscPaint &up, const DiscPaint &down, const DiscPose &pose)
{
    constexpr int ss = 5;
    const Vec3 axis = {std::cos(pose.axisAngle), std::sin(pose.axisAngle), 0};
    const double reach = std::hypot(s.radius, s.halfThick + s.dome) + 0.5;
    auto toLocal = [&](Vec3 p) { return rotateAbout(p, axis, -pose.turn); };
    auto distance = [&](Vec3 p) { return discDistance(s, toLocal(p)); };

    DiscLayer layer{Image(kSq, kSq), Mask(kSq, kSq)};
    forRows(kSq, [&](int y) {
        for (int x = 0; x < kSq; ++x) {
            Rgb sum;
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const double wx = (x + (sx + 0.5) / ss - kSq / 2.0) / pose.scale;
                    const double wy = (y + (sy + 0.5) / ss - kSq / 2.0) / pose.scale;
                    if (std::hypot(wx, wy) > reach) continue;
                    // March straight down from above the disc.
                    Vec3 p = {wx, wy, reach};
                    bool hit = false;
                    for (int i = 0; i < 200 && p.z > -reach; ++i) {
                        const double d = distance(p);
                        if (d < 1e-4) {
                            hit = true;
                            break;
                        }
                        p.z -= std::max(d * 0.9, 2e-4);
                    }
                    if (!hit) continue;
                    const double e = 1e-3;
                    const Vec3 n = normalize({distance(p + Vec3{e, 0, 0}) - distance(p - Vec3{e, 0, 0}),
                                              distance(p + Vec3{0, e, 0}) - distance(p - Vec3{0, e, 0}),
                                              distance(p + Vec3{0, 0, e}) - distance(p - Vec3{0, 0, e})});
                    sum = sum + shadeDisc(s, up, down, toLocal(p), rotateAbout(n, axis, -pose.turn), axis,
                                          pose.turn);
                    ++hits;
                }
            layer.colour.at(x, y) = sum * (1.0 / (ss * ss));
            layer.alpha.at(x, y) = double(hits) / (ss * ss);
        }
    });
    return layer;
}

// Lays a disc on a square: its cast shadow, a contact shadow while it rests, then the disc.
Image composeDisc(const Image &square, const DiscLayer &disc, const DiscPose &pose)
{
    const double reach = 2.2 + 6.5 * pose.lift;
    const Mask cast =
        blurred(shifted(disc.alpha, kShadowDirX * reach, kShadowDirY * reach), 1.5 + 2.6 * pose.lift);
    const Mask contact = blurred(shifted(disc.alpha, kShadowDirX * 0.7, kShadowDirY * 0.7), 0.9);
    const double castStrength = (0.72 - 0.32 * pose.lift) * pose.opacity;
    const double contactStrength = 0.50 * (1 - smoothstep(0.0, 0.2, pose.lift)) * pose.opacity;
    Image out(kSq, kSq);
    for (int y = 0; y < kSq; ++y)
        for (int x = 0; x < kSq; ++x) {
            // Shadows thin out at the square's edge, where the neighbour would have to carry them.
            const double edge = std::min(std::min(x, y), std::min(kSq - 1 - x, kSq - 1 - y)) + 0.5;
            const double keep = smoothstep(0.5, 4.0, edge);
            const double shade =
                (1 - castStrength * cast.get(x, y) * keep) * (1 - contactStrength * contact.get(x, y) * keep);
            const double a = disc.alpha.get(x, y) * pose.opacity;
            out.at(x, y) = square.at(x, y) * (shade * (1 - a)) + disc.colour.at(x, y) * pose.opacity;
        }
    return out;
}

// How a turning disc moves at time t (0 before the turn, 1 when it lies again). It rises a little while
// it turns, and speeds up through the middle of the turn.
DiscPose turningPose(double t, double direction)
{
    const double eased = 0.55 * (0.5 - 0.5 * std::cos(kPi * t)) + 0.45 * t;
    DiscPose pose;
    pose.turn = direction * kPi * eased;
    pose.lift = std::sin(kPi * eased);
    pose.scale = 1 + 0.08 * pose.lift;
    return pose;
}

// How an arriving disc moves at time t (0 not there yet, 1 at rest): it drops in from above, fading in,
// lands with a little wobble and settles.
DiscPose arrivingPose(double t)
{
    DiscPose pose;
    if (t >= 1) return pose;
    constexpr double landing = 0.62;
    double height;
    if (t < landing) {
        const double p = t / landing;
        height = 1 - p * p;
    } else {
        const double p = (t - landing) / (1 - landing);
        height = 0.10 * std::sin(kPi * p) * (1 - p);
    }
    pose.lift = height;
    pose.scale = 1 + 0.15 * height;
    pose.opacity = smoothstep(0.0, 0.22, t);
    const double wobble = t < landing ? 0.14 * height : 0.07 * (1 - (t - landing) / (1 - landing));
    pose.turn = wobble * std::sin(9.0 * t);
    pose.axisAngle = 0.6 + 4.0 * t;
    return pose;
}

struct FigureStyle {
    const char *file;
    int lastFrame; // the window's animfrms
    DiscShape shape;
    DiscPaint colour2, colour3;
    bool wood; // the board surface: polished wood, else felt
};

const std::array<FigureStyle, 2> kFigureStyles = {{
    // "Velto Amber": amber and jade discs with a turned groove, on walnut.
    {"Figs1.jpg",
     14,
     {23.0, 3.0, 2.2, 1.8, 0.70, 0.07, -0.9},
     {srgb(255, 214, 92), srgb(222, 142, 18), 0.55, 70, 0.05, 2.0, 0.45},
     {srgb(96, 206, 128), srgb(12, 112, 58), 0.55, 70, 0.05, 2.5, 0.30},
     true},
    // "Classic": ivory and jet discs on billiard felt.
    {"Figs2.jpg",
     24,
     {23.0, 3.2, 2.4, 2.4, 0.0, 0.0, 0.0},
     {srgb(236, 233, 226), srgb(196, 192, 184), 0.45, 60, 0.04, 2.0, 0.0},
     {srgb(42, 44, 50), srgb(14, 15, 18), 0.85, 80, 0.05, 7.0, 0.0},
     false},
}};

Image makeSquare(const FigureStyle &style, bool even)
{
    if (style.wood)
        return supersample(kSq, kSq, 3, [&](double x, double y) { return woodSquare(x, y, even); });
    const std::vector<Fibre> fibres = makeFibres(even ? 101 : 202);
    return supersample(kSq, kSq, 3, [&](double x, double y) { return feltSquare(x, y, even, fibres); });
}

// The whole disc sheet of one figure style.
Image makeFigureSheet(const FigureStyle &style)
{
    const int n = style.lastFrame;
    const std::array<Image, 2> squares = {makeSquare(style, true), makeSquare(style, false)};
    Image sheet((n + 1) * kSq, 8 * kSq);
    auto put = [&](int band, int frame, const Image &img) { sheet.paste(img, frame * kSq, band * kSq); };
    // Each disc picture is drawn once and laid on both kinds of square.
    auto putBoth = [&](int band, int frame, const DiscLayer &disc, const DiscPose &pose) {
        put(band, frame, composeDisc(squares[0], disc, pose));
        put(band + 1, frame, composeDisc(squares[1], disc, pose));
    };

    const DiscPose rest;
    const DiscLayer rest2 = renderDisc(style.shape, style.colour2, style.colour3, rest);
    const DiscLayer rest3 = renderDisc(style.shape, style.colour3, style.colour2, rest);

    // Turning discs: frame k shows time (k + 1) / (n + 1), so the n shown frames and the resting picture
    // after them step evenly from the old disc to the new one. The two directions turn opposite ways.
    for (int k = 0; k < n; ++k) {
        const double t = double(k + 1) / (n + 1);
        const DiscPose to3 = turningPose(t, 1), to2 = turningPose(t, -1);
        putBoth(0, k, renderDisc(style.shape, style.colour2, style.colour3, to3), to3);
        putBoth(2, k, renderDisc(style.shape, style.colour3, style.colour2, to2), to2);
    }
    putBoth(0, n, rest3, rest);
    putBoth(2, n, rest2, rest);

    // Arriving discs: frame 0 is the empty square, frame n the disc at rest.
    for (int band : {4, 6}) {
        put(band, 0, squares[0]);
        put(band + 1, 0, squares[1]);
    }
    for (int k = 1; k < n; ++k) {
        const DiscPose pose = arrivingPose(double(k) / n);
        putBoth(4, k, renderDisc(style.shape, style.colour3, style.colour2, pose), pose);
        putBoth(6, k, renderDisc(style.shape, style.colour2, style.colour3, pose), pose);
    }
    putBoth(4, n, rest3, rest);
    putBoth(6, n, rest2, rest);
    return sheet;
}

// ---------------------------------------------------------------------------------------------
// Help marks: 40 frames that light up a square where the side to move may play.

constexpr int kHelpFrames = 40;

// How strongly the mark shows at frame f: it rises over the first frames and fades out at the end.
double helpEnvelope(int f)
{
    return 0.14 + 0.86 * smoothstep(0, 7, f) * (1 - smoothstep(30, 39.5, f));
}

// A dark glass square, shared by both help styles' backgrounds.
Rgb glassSquare(double x, double y, bool even, Rgb base)
{
    const double dx = x - kSq / 2.0, dy = y - kSq / 2.0;
    const double vignette = 1.0 - 0.35 * smoothstep(10, 42, std::hypot(dx, dy));
    const double grain = valueNoise(x * 1.2, y * 1.2, even ? 41u : 43u) - 0.5;
    const double sheen = std::exp(-std::pow((x + y - 26.0) / 22.0, 2.0));
    Rgb c = base * ((even ? 1.0 : 0.86) * vignette * (1 + 0.08 * grain) + 0.25 * sheen);
    return seatInBoard(c, x, y, srgb(6, 6, 8));
}

double ringProfile(double distance, double radius, double width)
{
    const double d = (distance - radius) / width;
    return std::exp(-d * d);
}

// "Velto Help": a golden target that breathes, sends out ripples and turns its four arcs.
Rgb veltoHelp(double x, double y, int f, bool even)
{
    const Rgb gold = srgb(255, 196, 96);
    const Rgb deep = srgb(255, 140, 40);
    Rgb c = glassSquare(x, y, even, srgb(40, 38, 42));
    const double e = helpEnvelope(f);
    const double dx = x - kSq / 2.0, dy = y - kSq / 2.0;
    const double r = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx);

    // The ghost of the disc that may be placed here.
    const double breathe = 16.5 + 1.2 * std::sin(2 * kPi * f / 20.0);
    const double ghost = 1 - smoothstep(breathe - 1.2, breathe + 0.6, r);
    c = c + gold * (0.05 * e * ghost * smoothstep(0, breathe, r));
    c = c + gold * (0.85 * e * ringProfile(r, breathe, 0.9));
    // A ripple running outwards twice.
    const double phase = std::fmod(double(f), 20.0) / 20.0;
    c = c + gold * (0.40 * e * std::pow(1 - phase, 2.0) * ringProfile(r, 4 + 24 * phase, 1.0));
    // Four arcs turning a quarter round over the 40 frames.
    const double turn = angle - 2 * kPi * f / (4.0 * kHelpFrames);
    const double sector = std::fmod(std::fmod(turn, kPi / 2) + kPi / 2, kPi / 2); // 0 .. pi/2
    const double arc = smoothstep(0.10, 0.22, sector) * (1 - smoothstep(0.95, 1.07, sector));
    c = c + gold * (1.1 * e * arc * ringProfile(r, 25.5, 0.75));
    c = c + deep * (0.22 * e * arc * ringProfile(r, 25.5, 2.6));
    // A bright core.
    c = c + gold * (0.9 * e * std::exp(-r * r / 6.0) * (0.7 + 0.3 * std::sin(2 * kPi * f / 10.0)));
    return c;
}

// Distance-style coverage of an ellipse, soft over about one pixel.
double ellipseCoverage(double u, double v, double a, double b)
{
    const double k = std::hypot(u / a, v / b);
    const double approxDistance = (k - 1) * std::min(a, b);
    return 1 - smoothstep(-0.5, 0.5, approxDistance);
}

struct PetalHit {
    double coverage = 0;
    double along = 0;  // 0 at the flower's heart .. 1 at the petal's tip
    double across = 0; // -1 .. 1
};

// One petal pointing at angle a, length len, seen at (dx, dy) from the flower's heart.
PetalHit petal(double dx, double dy, double a, double len, double widthShare)
{
    const double u = dx * std::cos(a) + dy * std::sin(a);
    const double v = -dx * std::sin(a) + dy * std::cos(a);
    const double half = len * 0.5;
    // Narrower towards the heart: a teardrop.
    const double taper = 0.55 + 0.45 * smoothstep(0.0, half * 1.4, u);
    const double width = std::max(1.0, len * widthShare) * taper;
    PetalHit hit;
    hit.coverage = ellipseCoverage(u - half, v, half + 0.3, width);
    hit.along = clamp01(u / len);
    hit.across = std::clamp(v / width, -1.0, 1.0);
    return hit;
}

// "Flower Help": a flower opens on the square, turns slowly and closes again.
Rgb flowerHelp(double x, double y, int f, bool even)
{
    Rgb c = glassSquare(x, y, even, srgb(30, 46, 36));
    const double dx = x - kSq / 2.0, dy = y - kSq / 2.0;
    const double bloom = smoothstep(0, 14, f) * (1 - smoothstep(27, 39, f));
    const double e = helpEnvelope(f);
    const double spin = f * (kPi / 180.0) * 1.2;

    // Leaves behind the flower.
    for (int i = 0; i < 2; ++i) {
        const double a = 0.78 + i * kPi + 0.4 * spin;
        const double len = 12 + 13 * bloom;
        const PetalHit leaf = petal(dx, dy, a, len, 0.30);
        const Rgb green = mix(srgb(46, 120, 50), srgb(120, 186, 80), leaf.along);
        const double vein = 1 - 0.35 * std::exp(-leaf.across * leaf.across * 40);
        c = mix(c, green * (vein * (0.75 + 0.25 * (leaf.across + 1) * 0.5)), leaf.coverage * (0.5 + 0.5 * e));
    }

    const double outerLen = 6 + 17 * bloom;
    const double innerLen = 4.5 + 10 * bloom;
    auto layerOfPetals = [&](double px, double py, double offset, double len, double widthShare, int count) {
        PetalHit best;
        for (int i = 0; i < count; ++i) {
            const PetalHit h = petal(px, py, spin + offset + i * 2 * kPi / count, len, widthShare);
            if (h.coverage > best.coverage) best = h;
        }
        return best;
    };

    // The outer petals cast a soft shadow on what lies below them.
    const double sx = dx - kShadowDirX * 1.8, sy = dy - kShadowDirY * 1.8;
    c = c * (1 - 0.45 * layerOfPetals(sx, sy, 0, outerLen, 0.36, 6).coverage);
    const PetalHit outer = layerOfPetals(dx, dy, 0, outerLen, 0.36, 6);
    if (outer.coverage > 0) {
        Rgb col = mix(srgb(226, 74, 140), srgb(255, 214, 234), smoothstep(0.1, 0.95, outer.along));
        col = col * (1 - 0.25 * std::exp(-outer.across * outer.across * 30) * (1 - outer.along));
        col = col * (0.80 + 0.30 * (0.5 - 0.5 * outer.across));
        c = mix(c, col * (0.45 + 0.55 * e), outer.coverage);
    }
    c = c * (1 - 0.35 * layerOfPetals(sx * 0.9, sy * 0.9, kPi / 6, innerLen, 0.42, 6).coverage);
    const PetalHit inner = layerOfPetals(dx, dy, kPi / 6, innerLen, 0.42, 6);
    if (inner.coverage > 0) {
        Rgb col = mix(srgb(196, 40, 110), srgb(255, 150, 196), smoothstep(0.0, 1.0, inner.along));
        col = col * (0.82 + 0.28 * (0.5 - 0.5 * inner.across));
        c = mix(c, col * (0.45 + 0.55 * e), inner.coverage);
    }
    // The golden heart, with a highlight, and specks of pollen.
    const double heart = 2.2 + 2.8 * bloom;
    const double r = std::hypot(dx, dy);
    const double heartCover = 1 - smoothstep(heart - 0.5, heart + 0.5, r);
    if (heartCover > 0) {
        const double hl = std::exp(-(std::pow(dx + heart * 0.35, 2) + std::pow(dy + heart * 0.35, 2)) / 2.5);
        const double speck = valueNoise(x * 1.6, y * 1.6, 77) > 0.72 ? 0.7 : 1.0;
        const Rgb gold = srgb(255, 196, 60) * speck + srgb(255, 250, 220) * (0.6 * hl);
        c = mix(c, gold * (0.5 + 0.5 * e), heartCover);
    }
    // Pollen drifting up and away in the full bloom.
    Rng rng(even ? 31 : 37);
    for (int i = 0; i < 7; ++i) {
        const double px = rng.range(12, 49), py0 = rng.range(20, 50), speed = rng.range(0.35, 0.7);
        const double py = py0 - speed * f;
        const double life = bloom * smoothstep(0, 6, py - 3);
        const double d2 = std::pow(x - px, 2) + std::pow(y - py, 2);
        c = c + srgb(255, 236, 150) * (0.9 * life * std::exp(-d2 / 0.9));
    }
    return c;
}

Image makeHelpSheet(bool flowers)
{
    Image sheet(kHelpFrames * kSq, 2 * kSq);
    for (int band = 0; band < 2; ++band)
        for (int f = 0; f < kHelpFrames; ++f) {
            const bool even = band == 0;
            const Image square = supersample(kSq, kSq, 4, [&](double x, double y) {
                return flowers ? flowerHelp(x, y, f, even) : veltoHelp(x, y, f, even);
            });
            sheet.paste(square, f * kSq, band * kSq);
        }
    return sheet;
}

// ---------------------------------------------------------------------------------------------
// Lettering: a small stroked alphabet for the board's coordinates (A to J, 0 to 9).

struct Point {
    double x, y;
};
using Polyline = std::vector<Point>;

struct Glyph {
    double width; // advance, in cap heights
    std::vector<Polyline> strokes;
};

Polyline line(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y1}};
}
// An elliptical arc from angle a0 to a1 (degrees; 0 to the right, 90 down).
Polyline arc(double cx, double cy, double rx, double ry, double a0, double a1)
{
    Polyline p;
    const int steps = std::max(4, int(std::abs(a1 - a0) / 8));
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}

// Cap height 1, y down from the top of the letter.
Glyph glyphFor(char c)
{
    switch (c) {
    case 'A':
        return {0.72, {line(0, 1, 0.36, 0), line(0.36, 0, 0.72, 1), line(0.14, 0.64, 0.58, 0.64)}};
    case 'B':
        return {0.58,
                {line(0, 0, 0, 1), line(0, 0, 0.30, 0), arc(0.30, 0.235, 0.235, 0.235, -90, 90),
                 line(0.30, 0.47, 0, 0.47), line(0.30, 0.47, 0.32, 0.47),
                 arc(0.32, 0.735, 0.265, 0.265, -90, 90), line(0.32, 1, 0, 1)}};
    case 'C':
        return {0.64, {arc(0.37, 0.5, 0.37, 0.5, -45, -315)}};
    case 'D':
        return {
            0.64,
            {line(0, 0, 0, 1), line(0, 0, 0.2, 0), arc(0.2, 0.5, 0.44, 0.5, -90, 90), line(0.2, 1, 0, 1)}};
    case 'E':
        return {0.52, {line(0.52, 0, 0, 0), line(0, 0, 0, 1), line(0, 1, 0.52, 1), line(0, 0.5, 0.44, 0.5)}};
    case 'F':
        return {0.50, {line(0.50, 0, 0, 0), line(0, 0, 0, 1), line(0, 0.5, 0.42, 0.5)}};
    case 'G':
        return {0.70,
                {arc(0.37, 0.5, 0.37, 0.5, -45, -360), line(0.74, 0.5, 0.74, 0.56),
                 line(0.74, 0.52, 0.42, 0.52)}};
    case 'H':
        return {0.62, {line(0, 0, 0, 1), line(0.62, 0, 0.62, 1), line(0, 0.5, 0.62, 0.5)}};
    case 'I':
        return {0.30, {line(0.15, 0, 0.15, 1), line(0, 0, 0.30, 0), line(0, 1, 0.30, 1)}};
    case 'J':
        return {0.50,
                {line(0.18, 0, 0.50, 0), line(0.50, 0, 0.50, 0.72), arc(0.25, 0.72, 0.25, 0.28, 0, 180)}};
    case '0':
        return {0.56, {arc(0.28, 0.5, 0.28, 0.5, 0, 360)}};
    case '1':
        return {0.40, {line(0.28, 0, 0.28, 1), line(0.28, 0, 0.04, 0.22)}};
    case '2':
        return {0.56, {arc(0.28, 0.28, 0.28, 0.28, 180, 395), line(0.51, 0.44, 0, 1), line(0, 1, 0.56, 1)}};
    case '3':
        return {0.56, {arc(0.27, 0.25, 0.26, 0.25, 200, 450), arc(0.28, 0.74, 0.28, 0.26, 270, 510)}};
    case '4':
        return {0.60, {line(0.44, 0, 0.44, 1), line(0.44, 0, 0, 0.68), line(0, 0.68, 0.60, 0.68)}};
    case '5':
        return {0.56,
                {line(0.52, 0, 0.08, 0), line(0.08, 0, 0.04, 0.47), arc(0.27, 0.69, 0.29, 0.31, 225, 505)}};
    case '6':
        return {0.56, {arc(0.28, 0.68, 0.28, 0.32, 0, 360), arc(0.62, 0.62, 0.60, 0.62, 180, 262)}};
    case '7':
        return {0.56, {line(0, 0, 0.56, 0), line(0.56, 0, 0.18, 1)}};
    case '8':
        return {0.56, {arc(0.28, 0.245, 0.235, 0.245, 0, 360), arc(0.28, 0.735, 0.28, 0.265, 0, 360)}};
    case '9':
        return {0.56, {arc(0.28, 0.32, 0.28, 0.32, 0, 360), arc(-0.06, 0.38, 0.60, 0.62, 0, 82)}};
    default:
        return {0.5, {}};
    }
}

struct Segment {
    double x0, y0, x1, y1;
};

// A set text: its strokes in pixels and a box around them.
struct Label {
    std::vector<Segment> segments;
    double minX, minY, maxX, maxY;
    double halfStroke;

    double distance(double x, double y) const
    {
        double best = 1e9;
        for (const Segment &s : segments)
            best = std::min(best, segmentDistance(x, y, s.x0, s.y0, s.x1, s.y1));
        return best;
    }
    // Stroke coverage, soft over `soft` pixels.
    double coverage(double x, double y, double soft) const
    {
        if (x < minX - 3 || x > maxX + 3 || y < minY - 3 || y > maxY + 3) return 0;
        return 1 - smoothstep(halfStroke - soft / 2, halfStroke + soft / 2, distance(x, y));
    }
};

Label setText(const std::string &text, double cx, double cy, double capHeight, double halfStroke)
{
    constexpr double spacing = 0.20;
    double total = 0;
    for (char ch : text)
        total += glyphFor(ch).width;
    total += spacing * double(text.size() - 1);
    Label label{{}, 1e9, 1e9, -1e9, -1e9, halfStroke};
    double pen = cx - total * capHeight / 2;
    const double top = cy - capHeight / 2;
    for (char ch : text) {
        const Glyph g = glyphFor(ch);
        for (const Polyline &stroke : g.strokes)
            for (std::size_t i = 1; i < stroke.size(); ++i) {
                const Segment s{pen + stroke[i - 1].x * capHeight, top + stroke[i - 1].y * capHeight,
                                pen + stroke[i].x * capHeight, top + stroke[i].y * capHeight};
                label.segments.push_back(s);
                label.minX = std::min({label.minX, s.x0, s.x1});
                label.maxX = std::max({label.maxX, s.x0, s.x1});
                label.minY = std::min({label.minY, s.y0, s.y1});
                label.maxY = std::max({label.maxY, s.y0, s.y1});
            }
        pen += (g.width + spacing) * capHeight;
    }
    return label;
}

// ---------------------------------------------------------------------------------------------
// Borders: a 20-pixel frame round the board, drawn whole for each board size and cut into strips.

constexpr int kBorder = 20;

// The four strips of a frame, by the edge they run along.
enum Side { kTop, kBottom, kLeft, kRight };

struct Interval {
    double from, to;
};

struct Frame {
    int side;                  // 528 or 530
    int boardSize;             // 8 or 10
    int square;                // 61 or 49
    std::vector<Label> labels; // column letters above and below, row numbers left and right
    // Per strip, the stretches along it that its labels take up (x on the top and bottom strips, y on
    // the side ones), strokes included.
    std::array<std::vector<Interval>, 4> labelSpans;
    std::array<Point, 4> corners;
};

// The strip a point lies in: the edge of the frame it is nearest to.
Side sideOf(const Frame &fr, double x, double y)
{
    const double top = y, bottom = fr.side - y, left = x, right = fr.side - x;
    const double nearest = std::min({top, bottom, left, right});
    return nearest == top ? kTop : nearest == bottom ? kBottom : nearest == left ? kLeft : kRight;
}

Frame makeFrame(int boardSize)
{
    Frame fr;
    fr.boardSize = boardSize;
    fr.square = boardSize == 8 ? 61 : 49;
    fr.side = fr.square * boardSize + 2 * kBorder;
    const double b = fr.side;
    const double mid = kBorder / 2.0;
    for (int i = 0; i < boardSize; ++i) {
        const double centre = kBorder + (i + 0.5) * fr.square;
        const std::string letter(1, char('A' + i));
        // Rows are numbered from the bottom: the top row carries the board's size.
        const std::string number = std::to_string(boardSize - i);
        const double numberCap = number.size() > 1 ? 9.0 : 10.4;
        fr.labels.push_back(setText(letter, centre, mid, 10.4, 1.1));
        fr.labels.push_back(setText(letter, centre, b - mid, 10.4, 1.1));
        fr.labels.push_back(setText(number, mid, centre, numberCap, 1.1));
        fr.labels.push_back(setText(number, b - mid, centre, numberCap, 1.1));
    }
    for (const Label &l : fr.labels) {
        const Side side = sideOf(fr, (l.minX + l.maxX) / 2, (l.minY + l.maxY) / 2);
        const bool horizontal = side == kTop || side == kBottom;
        fr.labelSpans[side].push_back(
            {(horizontal ? l.minX : l.minY) - l.halfStroke, (horizontal ? l.maxX : l.maxY) + l.halfStroke});
    }
    fr.corners = {{{mid, mid}, {b - mid, mid}, {mid, b - mid}, {b - mid, b - mid}}};
    return fr;
}

double labelCoverage(const Frame &fr, double x, double y, double soft)
{
    double c = 0;
    for (const Label &l : fr.labels)
        c = std::max(c, l.coverage(x, y, soft));
    return c;
}

// How far a point lies from the nearest stroke of the lettering (capped at 10 pixels).
double labelGap(const Frame &fr, double x, double y)
{
    double best = 10;
    for (const Label &l : fr.labels)
        if (x > l.minX - 10 && x < l.maxX + 10 && y > l.minY - 10 && y < l.maxY + 10)
            best = std::min(best, l.distance(x, y) - l.halfStroke);
    return best;
}

// Distance from the frame's outer edge (0) towards the board (20 at the board's edge).
double ringDepth(const Frame &fr, double x, double y)
{
    return std::min(std::min(x, y), std::min(fr.side - x, fr.side - y));
}

double frameProfile(double u)
{
    if (u < 3.5) return 2.6 * std::sin(0.5 * kPi * u / 3.5); // rounded outer lip
    if (u < 16.0) return 2.6;
    return 2.6 - 2.4 * smoothstep(16.0, 19.6, u); // bevel down to the squares
}

double cornerDistance(const Frame &fr, double x, double y)
{
    double best = 1e9;
    for (const Point &p : fr.corners)
        best = std::min(best, std::hypot(x - p.x, y - p.y));
    return best;
}

// A round stud in each corner of the frame.
double cornerStud(const Frame &fr, double x, double y)
{
    const double d = cornerDistance(fr, x, y) / 4.6;
    return d < 1 ? 2.4 * std::sqrt(1 - d * d) : 0.0;
}

// The strength of a fine inlaid line that runs round the frame at `depth` from its outer edge. The line
// breaks for every label and ends, rounded, well clear of its strokes: the lettering is taller than the
// strip between the two lines of "Dark Place", and a two-digit row number wider, so a line carried on
// through would cross the strokes. Breaking it at every label, not only where it would touch, keeps the
// strips alike.
double inlaidLine(const Frame &fr, double x, double y, double depth)
{
    constexpr double clearance = 4.0; // from a stroke's edge to where the line's rounded end is centred
    constexpr double width = 0.45;
    const Side side = sideOf(fr, x, y);
    const double along = side == kTop || side == kBottom ? x : y;
    const double across = ringDepth(fr, x, y) - depth;
    double past = 0; // how far inside a label's break the point lies
    for (const Interval &span : fr.labelSpans[side])
        if (along > span.from - clearance && along < span.to + clearance)
            past = std::min(along - (span.from - clearance), span.to + clearance - along);
    const double distance = std::hypot(across, past);
    return std::exp(-std::pow(distance / width, 2.0));
}

struct BorderStyle {
    const char *horizontalFile, *verticalFile;
    bool hiddenPower;
};

const std::array<BorderStyle, 2> kBorderStyles = {{
    {"Lineh1.jpg", "Linev1.jpg", true},
    {"Lineh2.jpg", "Linev2.jpg", false},
}};

// The frame's height above the board at a point: the moulding, the lettering (cut in or raised) and
// the corner studs.
double frameHeight(const Frame &fr, const BorderStyle &style, double x, double y)
{
    const double letters = labelCoverage(fr, x, y, 1.4);
    return frameProfile(ringDepth(fr, x, y)) + (style.hiddenPower ? -0.9 : 0.8) * letters +
           cornerStud(fr, x, y);
}

Rgb shadeFrame(const Frame &fr, const BorderStyle &style, double x, double y)
{
    const double u = ringDepth(fr, x, y);
    if (u >= kBorder) return {};
    const double e = 0.3;
    const double hx = (frameHeight(fr, style, x + e, y) - frameHeight(fr, style, x - e, y)) / (2 * e);
    const double hy = (frameHeight(fr, style, x, y + e) - frameHeight(fr, style, x, y - e)) / (2 * e);
    const Vec3 n = normalize({-hx, -hy, 1});
    const double diffuse = std::max(0.0, dot(n, kLight));
    const double gloss = std::max(0.0, dot(n, normalize(kLight + kView)));
    const double letters = labelCoverage(fr, x, y, 0.9);
    const double stud = cornerStud(fr, x, y) > 0 ? 1.0 : 0.0;
    // Strips along the top and bottom are brushed across, the side strips along their length.
    const bool across = std::min(y, fr.side - y) < std::min(x, fr.side - x);
    const double along = across ? x : y, through = across ? y : x;

    if (style.hiddenPower) {
        // "Hidden Power": dark basalt, veined with embers that glow from inside; the lettering is cut
        // into the stone and filled with light, and a seam of the same light runs round the board.
        const double stone = fbm(x * 0.09, y * 0.09, 301, 5);
        Rgb albedo = srgb(40, 36, 34) * (0.65 + 0.7 * stone);
        albedo = mix(albedo, srgb(150, 84, 30), stud);
        Rgb c = albedo * (kSkyColour * 0.45 + kKeyColour * (1.05 * diffuse));
        c = c + kKeyColour * (0.30 * std::pow(gloss, 40.0) + 0.8 * stud * std::pow(gloss, 60.0));
        const double ridge = 1 - std::abs(2 * fbm(x * 0.045, y * 0.045, 307, 4) - 1);
        const double vein =
            smoothstep(0.955, 0.99, ridge) * smoothstep(0.5, 0.75, fbm(x * 0.012, y * 0.012, 311, 2));
        const double field = smoothstep(4.0, 5.0, u) * (1 - smoothstep(15.0, 16.0, u));
        const double clear = smoothstep(3.0, 5.5, labelGap(fr, x, y));
        c = c + srgb(255, 120, 30) * (0.45 * vein * field * clear);
        c = c + srgb(255, 150, 50) * (0.45 * std::exp(-std::pow((u - 18.9) / 0.7, 2.0)));
        c = c + srgb(255, 110, 20) * (0.5 * stud * (1 - smoothstep(0.0, 4.6, cornerDistance(fr, x, y))));
        c = mix(c, srgb(255, 206, 120) * 1.1, letters);
        return c * (u < 0.8 ? 0.35 : 1.0);
    }
    // "Dark Place": blue-black lacquer over brushed metal, inlaid with two fine silver lines that break for
    // every label; the lettering stands out in silver.
    const double brush = valueNoise(along * 0.04, through * 2.2, 401);
    const double cloud = fbm(x * 0.02, y * 0.02, 409, 3);
    const double mist = smoothstep(0.45, 0.8, fbm(x * 0.035 + 3.0, y * 0.035, 419, 4));
    Rgb albedo = mix(srgb(22, 24, 34), srgb(46, 34, 78), 0.7 * mist) * (0.80 + 0.25 * brush + 0.30 * cloud);
    const double inlay = inlaidLine(fr, x, y, 4.6) + inlaidLine(fr, x, y, 15.4);
    const Rgb silver = srgb(196, 202, 216);
    albedo = mix(albedo, silver * 0.8, clamp01(inlay) * (1 - letters));
    albedo = mix(albedo, silver, std::max(letters, stud));
    const double metal = std::max({letters, stud, clamp01(inlay)});
    Rgb c = albedo * (kSkyColour * 0.50 + kKeyColour * (1.0 * diffuse));
    c = c + srgb(200, 214, 255) * (0.22 * std::pow(gloss, 60.0) + metal * 0.9 * std::pow(gloss, 24.0));
    return c * (u < 0.8 ? 0.35 : 1.0);
}

// The frame's lettering blurred: a glow for "Hidden Power", a drop shadow for "Dark Place".
Image finishFrame(const Frame &fr, const BorderStyle &style, Image img)
{
    Mask letters(fr.side, fr.side);
    for (int y = 0; y < fr.side; ++y)
        for (int x = 0; x < fr.side; ++x)
            letters.at(x, y) = labelCoverage(fr, x + 0.5, y + 0.5, 1.0);
    if (style.hiddenPower) {
        const Mask halo = blurred(letters, 2.2);
        for (int y = 0; y < fr.side; ++y)
            for (int x = 0; x < fr.side; ++x)
                img.at(x, y) = img.at(x, y) + srgb(255, 130, 40) * (0.55 * halo.get(x, y));
    } else {
        const Mask shadow = blurred(shifted(letters, kShadowDirX * 1.3, kShadowDirY * 1.3), 0.9);
        for (int y = 0; y < fr.side; ++y)
            for (int x = 0; x < fr.side; ++x)
                img.at(x, y) = img.at(x, y) * (1 - 0.75 * shadow.get(x, y) * (1 - letters.get(x, y)));
    }
    return img;
}

Image renderFrame(const Frame &fr, const BorderStyle &style)
{
    Image img =
        supersample(fr.side, fr.side, 3, [&](double x, double y) { return shadeFrame(fr, style, x, y); });
    return finishFrame(fr, style, std::move(img));
}

// Cuts both frames into the horizontal (530 x 80) and vertical (80 x 490) pictures.
std::pair<Image, Image> cutStrips(const Image &frame8, const Image &frame10)
{
    Image horizontal(530, 80), vertical(80, 490);
    horizontal.paste(frame8.crop(0, 0, 530, kBorder), 0, 0);
    horizontal.paste(frame8.crop(0, frame8.h - kBorder, 530, kBorder), 0, 20);
    horizontal.paste(frame10.crop(0, 0, 530, kBorder), 0, 40);
    horizontal.paste(frame10.crop(0, frame10.h - kBorder, 530, kBorder), 0, 60);
    vertical.paste(frame8.crop(0, kBorder, kBorder, 490), 0, 0);
    vertical.paste(frame8.crop(frame8.w - kBorder, kBorder, kBorder, 490), 20, 0);
    vertical.paste(frame10.crop(0, kBorder, kBorder, 490), 40, 0);
    vertical.paste(frame10.crop(frame10.w - kBorder, kBorder, kBorder, 490), 60, 0);
    // The 8 x 8 strips are two pixels shorter than the pictures; their spare pixels repeat the last ones
    // (crop clamps to the frame), which only the 8 x 8 board's neighbour strips could ever touch.
    return {horizontal, vertical};
}

// ---------------------------------------------------------------------------------------------
// Output

std::vector<unsigned char> toSrgb8(const Image &img)
{
    std::vector<unsigned char> out(std::size_t(img.w) * img.h * 3);
    std::size_t i = 0;
    for (const Rgb &p : img.px)
        for (double c : {p.r, p.g, p.b})
            out[i++] = static_cast<unsigned char>(std::lround(linearToSrgb(c) * 255.0));
    return out;
}

bool writeJpeg(const std::filesystem::path &path, const Image &img)
{
    const std::vector<unsigned char> rgb = toSrgb8(img);
    const std::size_t stride = std::size_t(img.w) * 3;
    // Full colour resolution keeps the edges crisp on every strip.
    const std::vector<unsigned char> jpeg = JpegBytes(
        img.w, img.h, TJpegColours::Rgb,
        {.quality = kJpegQuality, .fullColourDetail = true, .tablesPerPicture = true},
        [&](int y, unsigned char *row) { std::copy_n(&rgb[std::size_t(y) * stride], stride, row); });
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "gen_skins: cannot write %s\n", path.string().c_str());
        return false;
    }
    const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
    const bool ok = std::fclose(file) == 0 && written;
    std::printf("%s  %d x %d\n", path.string().c_str(), img.w, img.h);
    return ok;
}

bool writePpm(const std::filesystem::path &path, const Image &img)
{
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    if (!file) return false;
    const std::vector<unsigned char> rgb = toSrgb8(img);
    std::fprintf(file, "P6\n%d %d\n255\n", img.w, img.h);
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    return std::fclose(file) == 0;
}

// ---------------------------------------------------------------------------------------------
// Preview: boards laid out from the sheets the way the game lays them out.

// Plain area-average shrinking, for a look at the 10 x 10 board.
Image shrink(const Image &src, int dw, int dh)
{
    Image out(dw, dh);
    const double sx = double(src.w) / dw, sy = double(src.h) / dh;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            Rgb sum;
            double weight = 0;
            for (int yy = int(y * sy); yy < std::min(src.h, int(std::ceil((y + 1) * sy))); ++yy)
                for (int xx = int(x * sx); xx < std::min(src.w, int(std::ceil((x + 1) * sx))); ++xx) {
                    const double wx = std::min(xx + 1.0, (x + 1) * sx) - std::max(double(xx), x * sx);
                    const double wy = std::min(yy + 1.0, (y + 1) * sy) - std::max(double(yy), y * sy);
                    sum = sum + src.at(xx, yy) * (wx * wy);
                    weight += wx * wy;
                }
            out.at(x, y) = sum * (1 / weight);
        }
    return out;
}

// cells: one character per square, row by row from the top: '.' empty, 'w' colour 2, 'b' colour 3,
// 'W'/'B' a disc turning to colour 2 / 3, 'n'/'m' a colour 2 / 3 disc arriving, '?' a help mark.
Image previewBoard(int boardSize, const Image &horizontal, const Image &vertical, const Image &figures,
                   int lastFrame, const Image &help, const std::string &cells, int frame, int helpFrame)
{
    const int sq = boardSize == 8 ? 61 : 49;
    const Image fig = sq == kSq ? figures : shrink(figures, figures.w * sq / kSq, figures.h * sq / kSq);
    const Image hlp = sq == kSq ? help : shrink(help, help.w * sq / kSq, help.h * sq / kSq);
    const int side = sq * boardSize + 2 * kBorder;
    Image board(side, side);
    const int top = boardSize == 8 ? 0 : 40, bottom = top + 20, left = boardSize == 8 ? 0 : 40,
              right = left + 20;
    board.paste(horizontal.crop(0, top, side, kBorder), 0, 0);
    board.paste(horizontal.crop(0, bottom, side, kBorder), 0, side - kBorder);
    board.paste(vertical.crop(left, 0, kBorder, side - 2 * kBorder), 0, kBorder);
    board.paste(vertical.crop(right, 0, kBorder, side - 2 * kBorder), side - kBorder, kBorder);
    for (int r = 0; r < boardSize; ++r)
        for (int c = 0; c < boardSize; ++c) {
            const bool odd = (c + r) % 2 == 1;
            // Empty squares use frame 0 of band 4; discs their band at rest or at the chosen frame.
            struct Picture {
                char cell;
                int band;
                bool animated;
            };
            static constexpr Picture pictures[] = {{'w', 6, false}, {'b', 4, false}, {'W', 2, true},
                                                   {'B', 0, true},  {'n', 6, true},  {'m', 4, true}};
            const char cell = cells[std::size_t(r * boardSize + c)];
            int band = 4, col = 0;
            for (const Picture &p : pictures)
                if (p.cell == cell) band = p.band, col = p.animated ? frame : lastFrame;
            if (cell == '?')
                board.paste(hlp.crop(helpFrame * sq, odd ? sq : 0, sq, sq), kBorder + c * sq,
                            kBorder + r * sq);
            else
                board.paste(fig.crop(col * sq, (band + (odd ? 1 : 0)) * sq, sq, sq), kBorder + c * sq,
                            kBorder + r * sq);
        }
    return board;
}

void writePreviews(const std::filesystem::path &folder, const std::array<std::pair<Image, Image>, 2> &borders,
                   const std::array<Image, 2> &figures, const std::array<Image, 2> &helps)
{
    std::filesystem::create_directories(folder);
    const std::string game8 = "........"
                              "..?....."
                              "...bw?.."
                              "..wWbb.."
                              "..bbBw.."
                              "...wbm.."
                              "..?....."
                              "........";
    std::string game10(100, '.');
    const char *rows10[] = {"..........", "..........", "...?......", "...wbb....", "....wb....",
                            "....bwW...", "...bw.n...", "..........", ".......?..", ".........."};
    game10.clear();
    for (const char *r : rows10)
        game10 += r;
    for (int figure = 0; figure < 2; ++figure) {
        const int n = kFigureStyles[std::size_t(figure)].lastFrame;
        for (int border = 0; border < 2; ++border) {
            const auto &[h, v] = borders[std::size_t(border)];
            const std::string stem = std::string("board_f") + char('0' + figure) + "_b" + char('0' + border);
            writePpm(folder / (stem + "_8.ppm"), previewBoard(8, h, v, figures[std::size_t(figure)], n,
                                                              helps[std::size_t(border)], game8, n / 2, 20));
            writePpm(folder / (stem + "_10.ppm"),
                     previewBoard(10, h, v, figures[std::size_t(figure)], n, helps[std::size_t(1 - border)],
                                  game10, n / 3, 12));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::filesystem::path out = "DATA";
    std::filesystem::path preview;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: gen_skins [DATA-folder] [--preview FOLDER]\n");
            return 2;
        } else
            out = arg;
    }
    std::filesystem::create_directories(out);
    bool ok = true;

    std::array<std::pair<Image, Image>, 2> borders;
    const Frame frame8 = makeFrame(8), frame10 = makeFrame(10);
    for (std::size_t i = 0; i < kBorderStyles.size(); ++i) {
        const BorderStyle &style = kBorderStyles[i];
        borders[i] = cutStrips(renderFrame(frame8, style), renderFrame(frame10, style));
        ok = writeJpeg(out / style.horizontalFile, borders[i].first) && ok;
        ok = writeJpeg(out / style.verticalFile, borders[i].second) && ok;
    }
    std::array<Image, 2> figures;
    for (std::size_t i = 0; i < kFigureStyles.size(); ++i) {
        figures[i] = makeFigureSheet(kFigureStyles[i]);
        ok = writeJpeg(out / kFigureStyles[i].file, figures[i]) && ok;
    }
    const std::array<Image, 2> helps = {makeHelpSheet(false), makeHelpSheet(true)};
    ok = writeJpeg(out / "Help1.jpg", helps[0]) && ok;
    ok = writeJpeg(out / "Help2.jpg", helps[1]) && ok;

    if (!preview.empty()) writePreviews(preview, borders, figures, helps);
    return ok ? 0 : 1;
}
