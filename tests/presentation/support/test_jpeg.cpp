/*
 * Writes the picture loader's test JPEGs by turning the caller's colour function into rows of
 * samples, one row y at a time through JpegBytes's callback, and saving the returned bytes to a
 * file. TTempFolder gives each test its own folder to write them into and removes it with
 * everything inside when it goes out of scope.
 */
#include "presentation/support/test_jpeg.h"

#include "jpeg_files.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

void WriteTestJpeg(const std::filesystem::path &File, int Width, int Height,
                   const std::function<std::uint32_t(int x, int y)> &Colour, TJpegKind Kind)
{
    // Each Kind maps to one colour layout for JpegBytes; anything other than Grayscale and Cmyk is
    // written as Rgb.
    const TJpegColours colours = Kind == TJpegKind::Grayscale ? TJpegColours::Grey
                                 : Kind == TJpegKind::Cmyk    ? TJpegColours::Cmyk
                                                              : TJpegColours::Rgb;
    const std::vector<unsigned char> bytes = JpegBytes(
        Width, Height, colours, {.quality = 100, .coloursAsGiven = true}, [&](int y, unsigned char *p) {
            // The pointer p advances by 1, 4 or 3 bytes per pixel, matching the layout chosen
            // above, so every row holds Width pixels in that layout.
            for (int x = 0; x < Width; ++x) {
                const std::uint32_t c = Colour(x, y);
                const auto r = static_cast<unsigned char>(c >> 16), g = static_cast<unsigned char>(c >> 8),
                           b = static_cast<unsigned char>(c);
                switch (Kind) {
                case TJpegKind::Grayscale:
                    *p++ = b;
                    break;
                case TJpegKind::Cmyk:
                    // For example, 0x00FF8000 gives r = 255, g = 128, b = 0, stored as 0, 127, 255
                    // and a black of 0.
                    for (const unsigned char v :
                         {static_cast<unsigned char>(255 - r), static_cast<unsigned char>(255 - g),
                          static_cast<unsigned char>(255 - b), static_cast<unsigned char>(0)})
                        *p++ = v;
                    break;
                case TJpegKind::Rgb:
                    for (const unsigned char v : {r, g, b})
                        *p++ = v;
                    break;
                }
            }
        });
    std::ofstream out(File, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // flush() returns the stream, so a failed open or write shows here and the test stops with the
    // file's name instead of reading a missing or short picture.
    if (!out.flush()) throw std::runtime_error("cannot write " + File.string());
}

TTempFolder::TTempFolder()
{
    std::random_device rd;
    for (;;) {
        // create_directory returns false when the folder already exists, so a name clash draws
        // another random number until a new folder is made.
        FPath = std::filesystem::temp_directory_path() / ("velto-pixels-" + std::to_string(rd()));
        if (std::filesystem::create_directory(FPath)) break;
    }
}

TTempFolder::~TTempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::filesystem::remove_all(FPath, ignored);
}
