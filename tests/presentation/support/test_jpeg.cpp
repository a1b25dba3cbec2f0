#include "presentation/support/test_jpeg.h"

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

void WriteTestJpeg(const std::filesystem::path &File, int Width, int Height,
                   const std::function<std::uint32_t(int x, int y)> &Colour, TJpegKind Kind)
{
    std::FILE *out = std::fopen(File.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + File.string());
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(Width);
    cinfo.image_height = static_cast<JDIMENSION>(Height);
    const int components = Kind == TJpegKind::Grayscale ? 1 : Kind == TJpegKind::Cmyk ? 4 : 3;
    cinfo.input_components = components;
    cinfo.in_color_space = Kind == TJpegKind::Grayscale ? JCS_GRAYSCALE
                           : Kind == TJpegKind::Cmyk    ? JCS_CMYK
                                                        : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, cinfo.in_color_space);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(Width * components));
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t c = Colour(x, y);
            JSAMPLE *p = &row[static_cast<std::size_t>(x * components)];
            const auto r = static_cast<JSAMPLE>(c >> 16), g = static_cast<JSAMPLE>(c >> 8),
                       b = static_cast<JSAMPLE>(c);
            if (Kind == TJpegKind::Grayscale) {
                p[0] = b;
            } else if (Kind == TJpegKind::Cmyk) {
                p[0] = static_cast<JSAMPLE>(255 - r), p[1] = static_cast<JSAMPLE>(255 - g);
                p[2] = static_cast<JSAMPLE>(255 - b), p[3] = 0;
            } else {
                p[0] = r, p[1] = g, p[2] = b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

TTempFolder::TTempFolder()
{
    std::random_device rd;
    for (;;) {
        FPath = std::filesystem::temp_directory_path() / ("velto-pixels-" + std::to_string(rd()));
        if (std::filesystem::create_directory(FPath)) break;
    }
}

TTempFolder::~TTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}
