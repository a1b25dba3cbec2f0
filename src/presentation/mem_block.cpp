#include "presentation/mem_block.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include <jerror.h> // the message codes; after jpeglib.h

TBitmapInfoHeader ImageHeader = {40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};

TMemBlock::TMemBlock(std::size_t Size) : FSize(Size)
{
    // Zeroed, so that bytes no routine writes (the fourth byte of a resampled sheet) are 0 as in a loaded
    // picture, and never an indeterminate value.
    FHandle = Size > 0 ? std::calloc(Size, 1) : nullptr;
    FAllocated = FHandle != nullptr;
}

TMemBlock::~TMemBlock()
{
    TMemBlock::Destroy();
}

void *TMemBlock::Lock()
{
    if (!FAllocated) return nullptr;
    if (!FLocked) {
        FPtr = FHandle;
        FLocked = FPtr != nullptr;
    }
    return FLocked ? FPtr : nullptr;
}

void TMemBlock::Unlock()
{
    if (FLocked) {
        FLocked = false;
        FPtr = nullptr;
    }
}

void TMemBlock::Destroy()
{
    if (!FAllocated) return;
    Unlock();
    std::free(FHandle);
    FHandle = nullptr;
    FAllocated = false;
}

void ConvertRow24To32(const std::uint8_t *Src, std::uint32_t *Dest, std::int32_t Row, std::int32_t Width)
{
    std::uint32_t *d = Dest + static_cast<std::size_t>(Row) * static_cast<std::size_t>(Width);
    for (std::int32_t x = 0; x < Width; ++x, Src += 3)
        d[x] = std::uint32_t(Src[0]) | std::uint32_t(Src[1]) << 8 | std::uint32_t(Src[2]) << 16;
}

namespace
{

// What libjpeg tells the decoder while it works, reached through the decompressor's client_data.
//
// A fatal error must not return into libjpeg; its own handler would end the program. Ours keeps the
// library's message and jumps back to the decoder. Warnings are not printed. Most are harmless (stray
// bytes between two markers, an unknown JFIF revision), but some say that picture data is missing or
// corrupt, and libjpeg makes up the pixels it could not decode: a truncated file is only a warning to it,
// and is padded with grey. Those mark the picture as damaged.
struct TJpegReport {
    std::jmp_buf Failed;
    char Message[JMSG_LENGTH_MAX];
    bool DataLost;
};

TJpegReport &ReportOf(j_common_ptr jpeg)
{
    return *static_cast<TJpegReport *>(jpeg->client_data);
}

bool LosesData(int msgCode)
{
    switch (msgCode) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void GiveUp(j_common_ptr jpeg)
{
    TJpegReport &report = ReportOf(jpeg);
    jpeg->err->format_message(jpeg, report.Message);
    std::longjmp(report.Failed, 1);
}

// Keeps the text of the first warning that loses data, or else of the first warning; trace messages
// (a level of 0 or more) are ignored.
void NoteWarning(j_common_ptr jpeg, int msg_level)
{
    if (msg_level >= 0) return;
    TJpegReport &report = ReportOf(jpeg);
    jpeg_error_mgr &err = *jpeg->err;
    const bool lost = LosesData(err.msg_code);
    const bool first = err.num_warnings == 0;
    const bool firstLoss = lost && !report.DataLost;
    if (first || firstLoss) err.format_message(jpeg, report.Message);
    if (lost) report.DataLost = true;
    ++err.num_warnings;
}

enum class TDecodeResult { Ok, LibraryError, WrongSize, Cmyk, Damaged };

struct TDecodeInfo {
    JDIMENSION FoundWidth = 0;
    JDIMENSION FoundHeight = 0;
    char Message[JMSG_LENGTH_MAX] = {};
};

// What the header says against what the caller expects, before any pixel is decoded.
TDecodeResult CheckHeader(const jpeg_decompress_struct &jpeg, JDIMENSION Width, JDIMENSION Height)
{
    if (jpeg.image_width != Width || jpeg.image_height != Height) return TDecodeResult::WrongSize;
    if (jpeg.jpeg_color_space == JCS_CMYK || jpeg.jpeg_color_space == JCS_YCCK) return TDecodeResult::Cmyk;
    return TDecodeResult::Ok;
}

// Reads the header, checks it and decodes every row into Dest, bottom-up as a bitmap keeps them. An
// error in libjpeg leaves this function by a long jump, so nothing here may need cleaning up.
TDecodeResult ReadPicture(jpeg_decompress_struct &jpeg, std::FILE *file, std::uint32_t *Dest,
                          JDIMENSION Width, JDIMENSION Height, TDecodeInfo &info)
{
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    info.FoundWidth = jpeg.image_width;
    info.FoundHeight = jpeg.image_height;
    if (const TDecodeResult header = CheckHeader(jpeg, Width, Height); header != TDecodeResult::Ok)
        return header;
    // Blue, green, red per pixel: the order of a 24-bit bitmap row. Grayscale widens to grey.
    jpeg.out_color_space = JCS_EXT_BGR;
    jpeg.scale_num = 1;
    jpeg.scale_denom = 1;
    jpeg_start_decompress(&jpeg);
    if (jpeg.output_width != Width || jpeg.output_height != Height || jpeg.output_components != 3)
        return TDecodeResult::WrongSize;
    JSAMPARRAY line =
        jpeg.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&jpeg), JPOOL_IMAGE, Width * 3, 1);
    JDIMENSION rows = 0;
    while (rows < Height && jpeg_read_scanlines(&jpeg, line, 1) == 1) {
        ConvertRow24To32(line[0], Dest, static_cast<std::int32_t>(Height - 1 - rows),
                         static_cast<std::int32_t>(Width));
        ++rows;
    }
    if (rows != Height) return TDecodeResult::Damaged;
    jpeg_finish_decompress(&jpeg);
    // Every row, and all of them from the file's own data: warnings that lose nothing do not count.
    return ReportOf(reinterpret_cast<j_common_ptr>(&jpeg)).DataLost ? TDecodeResult::Damaged
                                                                    : TDecodeResult::Ok;
}

// The decompressor, its error manager and the report live here, where a failure in libjpeg returns to;
// the decompressor is destroyed on every path.
TDecodeResult DecodeJpeg(std::FILE *file, std::uint32_t *Dest, JDIMENSION Width, JDIMENSION Height,
                         TDecodeInfo &info)
{
    jpeg_decompress_struct jpeg;
    jpeg_error_mgr err;
    TJpegReport report;
    report.Message[0] = '\0';
    report.DataLost = false;
    jpeg.err = jpeg_std_error(&err);
    err.error_exit = GiveUp;
    err.emit_message = NoteWarning;
    jpeg.client_data = &report; // kept by jpeg_create_decompress
    TDecodeResult result;
    if (setjmp(report.Failed) != 0) {
        result = TDecodeResult::LibraryError;
    } else {
        jpeg_create_decompress(&jpeg);
        result = ReadPicture(jpeg, file, Dest, Width, Height, info);
    }
    std::memcpy(info.Message, report.Message, sizeof info.Message);
    jpeg_destroy_decompress(&jpeg);
    return result;
}

std::string Describe(const std::filesystem::path &FileName)
{
    return "Cannot load the picture \"" + FileName.string() + "\": ";
}

} // namespace

void LoadPictureToBuffer32(const std::filesystem::path &FileName, std::uint32_t *Dest, std::int32_t Width,
                           std::int32_t Height)
{
    if (Dest == nullptr) throw EPictureError(Describe(FileName) + "no memory to hold it.");
    if (Width < 1 || Height < 1) throw EPictureError(Describe(FileName) + "the expected size is empty.");
    std::FILE *file = std::fopen(FileName.c_str(), "rb");
    if (file == nullptr) throw EPictureError(Describe(FileName) + std::strerror(errno) + ".");
    TDecodeInfo info;
    const TDecodeResult result =
        DecodeJpeg(file, Dest, static_cast<JDIMENSION>(Width), static_cast<JDIMENSION>(Height), info);
    std::fclose(file);
    switch (result) {
    case TDecodeResult::Ok:
        return;
    case TDecodeResult::LibraryError:
        throw EPictureError(Describe(FileName) + info.Message + ".");
    case TDecodeResult::WrongSize:
        throw EPictureError(Describe(FileName) + "it is " + std::to_string(info.FoundWidth) + " x " +
                            std::to_string(info.FoundHeight) + " pixels, but " + std::to_string(Width) +
                            " x " + std::to_string(Height) + " are needed.");
    case TDecodeResult::Cmyk:
        throw EPictureError(Describe(FileName) + "CMYK pictures are not supported; save it as RGB.");
    case TDecodeResult::Damaged:
        break;
    }
    throw EPictureError(Describe(FileName) + "the file is damaged or truncated" +
                        (info.Message[0] != '\0' ? std::string(" (") + info.Message + ")" : std::string()) +
                        ".");
}
