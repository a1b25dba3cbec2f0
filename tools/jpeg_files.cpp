/*
 * Compresses a picture into the bytes of a JPEG file and decompresses JPEG bytes into top-down RGB
 * rows, both entirely in memory. JpegBytes sets the picture's size and colours, applies the
 * choices, then pulls each row from the caller's callback and writes it. Compression keeps
 * libjpeg's default error handling. Decompression swaps in an error handler that longjmps back
 * into Decompress, so a bad file gives false instead of ending the program. PixelsOfJpeg clears
 * the result and only keeps it when every row was read.
 */
#include "jpeg_files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace
{

J_COLOR_SPACE ColourSpace(TJpegColours colours)
{
    switch (colours) {
    case TJpegColours::Grey:
        return JCS_GRAYSCALE;
    case TJpegColours::Cmyk:
        return JCS_CMYK;
    case TJpegColours::Rgb:
        break;
    }
    return JCS_RGB;
}

int BytesPerPixel(TJpegColours colours)
{
    return colours == TJpegColours::Grey ? 1 : colours == TJpegColours::Cmyk ? 4 : 3;
}

// The compressor's settings, applied over libjpeg's defaults for the input's colours.
void Choose(jpeg_compress_struct &jpeg, const TJpegChoices &choices)
{
    jpeg_set_defaults(&jpeg);
    // The rows are stored in their own colour space, so libjpeg does no YCbCr conversion.
    if (choices.coloursAsGiven) jpeg_set_colorspace(&jpeg, jpeg.in_color_space);
    // TRUE forces baseline tables, so quantisation values stay within 8 bits even at low quality.
    jpeg_set_quality(&jpeg, choices.quality, TRUE);
    // Every component gets sampling factor 1, so no component is stored at reduced resolution.
    if (choices.fullColourDetail) {
        for (jpeg_component_info *c = jpeg.comp_info; c != jpeg.comp_info + jpeg.num_components; ++c) {
            c->h_samp_factor = 1;
            c->v_samp_factor = 1;
        }
    }
    // Optimised coding makes libjpeg fit Huffman tables to this picture, which costs an extra
    // pass.
    if (choices.tablesPerPicture) jpeg.optimize_coding = TRUE;
}

// Where a failing decompression goes back to. libjpeg's own reaction to an error is to end the program;
// ours is to jump back to the setjmp in Decompress, which cleans up and reports the failure.
[[noreturn]] void ReturnToDecompress(j_common_ptr jpeg)
{
    std::longjmp(*static_cast<std::jmp_buf *>(jpeg->client_data), 1);
}

// No object with a destructor lives in this frame or in libjpeg's, so the jump out of libjpeg skips none;
// the rows go into the caller's buffer.
bool Decompress(const unsigned char *file, std::size_t size, TJpegPixels &pixels)
{
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed;
    jpeg.err = jpeg_std_error(&errors);
    errors.error_exit = ReturnToDecompress;
    jpeg.client_data = &failed;
    // A longjmp from ReturnToDecompress comes back here with 1, so the struct is destroyed and the
    // failure is reported.
    if (setjmp(failed) != 0) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, file, static_cast<unsigned long>(size));
    jpeg_read_header(&jpeg, TRUE);
    // Asking for RGB output makes grey and YCbCr files come out at three bytes per pixel.
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    pixels.width = static_cast<int>(jpeg.output_width);
    pixels.height = static_cast<int>(jpeg.output_height);
    pixels.components = jpeg.output_components;
    // For example, width 10 with 3 components gives a stride of 30, and height 4 gives 120 bytes.
    const std::size_t stride =
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.components);
    pixels.bytes.resize(stride * static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        JSAMPROW to = pixels.bytes.data() + stride * static_cast<std::size_t>(y);
        // A call that returns no row stops the loop; the check after the loop then reports the
        // picture as incomplete.
        if (jpeg_read_scanlines(&jpeg, &to, 1) != 1) break;
    }
    // The picture counts as whole only when every scanline arrived, and only then is the
    // decompression finished.
    const bool whole = jpeg.output_scanline == jpeg.output_height;
    if (whole) jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return whole;
}

} // namespace

std::vector<unsigned char> JpegBytes(int width, int height, TJpegColours colours, const TJpegChoices &choices,
                                     const std::function<void(int y, unsigned char *bytes)> &row)
{
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char *memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &memory, &size);

    jpeg.image_width = static_cast<JDIMENSION>(width);
    jpeg.image_height = static_cast<JDIMENSION>(height);
    jpeg.input_components = BytesPerPixel(colours);
    // in_color_space must be set before Choose, because jpeg_set_defaults picks its settings from
    // it.
    jpeg.in_color_space = ColourSpace(colours);
    Choose(jpeg, choices);

    std::vector<unsigned char> line(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(BytesPerPixel(colours)));
    jpeg_start_compress(&jpeg, TRUE);
    for (int y = 0; y < height; ++y) {
        row(y, line.data());
        JSAMPROW from = line.data();
        jpeg_write_scanlines(&jpeg, &from, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // jpeg_mem_dest allocates the output with malloc, so the bytes are copied out and the buffer
    // is freed here.
    std::vector<unsigned char> file(memory, memory + size);
    std::free(memory);
    return file;
}

bool PixelsOfJpeg(const std::vector<unsigned char> &file, TJpegPixels &pixels)
{
    // Clearing pixels first means an empty file returns false with nothing left over.
    pixels = {};
    if (file.empty()) return false;
    if (Decompress(file.data(), file.size(), pixels)) return true;
    // This drops any partial size or rows that a failed decode left behind.
    pixels = {};
    return false;
}
