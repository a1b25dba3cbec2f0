// JPEG pictures for the asset tools and the tests: a picture handed over row by row comes back as the
// bytes of a JPEG file, and the bytes of a JPEG file come back as plain rows.
#pragma once

#include <functional>
#include <vector>

// What the rows given to JpegBytes hold: 3 bytes per pixel (red, green, blue), 1 (grey) or 4 (cyan,
// magenta, yellow, black).
enum class TJpegColours { Rgb, Grey, Cmyk };

struct TJpegChoices {
    int quality = 75;              // 1..100
    bool fullColourDetail = false; // every component at full resolution, none halved
    bool tablesPerPicture = false; // Huffman tables fitted to this picture (smaller, slower)
    bool coloursAsGiven = false;   // stored in the rows' own colours rather than as YCbCr
};

// Compresses a width x height picture; row(y, bytes) fills row y (0 is the top row) in the order of
// `colours`. libjpeg ends the program on an error, which only a broken picture description can cause.
std::vector<unsigned char> JpegBytes(int width, int height, TJpegColours colours, const TJpegChoices &choices,
                                     const std::function<void(int y, unsigned char *bytes)> &row);

// A decompressed picture: rows top-down, `components` bytes per pixel (red, green and blue).
struct TJpegPixels {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> bytes;
};

// Decompresses the bytes of a JPEG file into RGB. False, with `pixels` emptied, when the
// bytes are not a JPEG picture or are damaged beyond what libjpeg reads.
bool PixelsOfJpeg(const std::vector<unsigned char> &file, TJpegPixels &pixels);
