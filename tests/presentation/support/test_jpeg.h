// Small JPEG files for the picture loader's tests, written with libjpeg's compressor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

enum class TJpegKind { Rgb, Grayscale, Cmyk };

// Writes a Width x Height JPEG. Colour(x, y) gives 0x00RRGGBB for picture column x and row y counted from the
// top (grayscale pictures take the blue byte, CMYK ones store the inverted red, green, blue and 0 for black).
// Quality 100 with no colour conversion, so flat areas decode to their exact colour.
void WriteTestJpeg(const std::filesystem::path &File, int Width, int Height,
                   const std::function<std::uint32_t(int x, int y)> &Colour, TJpegKind Kind = TJpegKind::Rgb);

// A fresh, empty folder under the system's temporary folder, removed again by the destructor.
class TTempFolder
{
  public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder &) = delete;
    TTempFolder &operator=(const TTempFolder &) = delete;
    const std::filesystem::path &Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};
