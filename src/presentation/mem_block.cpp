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

// libjpeg reports fatal errors through error_exit, which must not return; the default one ends the
// program. Ours jumps back to the decoder with the library's message. Warnings are not printed. Most are
// harmless (stray bytes between two markers, an unknown JFIF revision), but some say that picture data is
// missing or corrupt, and libjpeg makes up the pixels it could not decode: a truncated file is only a
// warning to it, and is padded with grey. Those mark the picture as damaged.
struct TJpegErrors {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool DataLost;
};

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

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<TJpegErrors *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Keeps the message of the first warning that loses data, or else of the first warning.
void JpegEmitMessage(j_common_ptr cinfo, int msg_level)
{
    if (msg_level >= 0) return; // trace messages
    auto *errors = reinterpret_cast<TJpegErrors *>(cinfo->err);
    const bool lost = LosesData(cinfo->err->msg_code);
    if (cinfo->err->num_warnings == 0 || (lost && !errors->DataLost))
        (*cinfo->err->format_message)(cinfo, errors->Message);
    errors->DataLost = errors->DataLost || lost;
    cinfo->err->num_warnings++;
}

enum class TDecodeResult { Ok, LibraryError, WrongSize, Cmyk, Damaged };

struct TDecodeInfo {
    JDIMENSION FoundWidth = 0;
    JDIMENSION FoundHeight = 0;
    char Message[JMSG_LENGTH_MAX] = {};
};

// Plain C in spirit: no object with a destructor lives in this frame, so the long jump out of libjpeg
// skips nothing that needs cleaning up. The decompressor is destroyed on every path.
TDecodeResult DecodeJpeg(std::FILE *file, std::uint32_t *Dest, JDIMENSION Width, JDIMENSION Height,
                         TDecodeInfo &info)
{
    jpeg_decompress_struct cinfo;
    TJpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = JpegErrorExit;
    errors.Manager.emit_message = JpegEmitMessage;
    errors.Message[0] = '\0';
    errors.DataLost = false;
    if (setjmp(errors.Jump)) {
        std::memcpy(info.Message, errors.Message, sizeof info.Message);
        jpeg_destroy_decompress(&cinfo);
        return TDecodeResult::LibraryError;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    info.FoundWidth = cinfo.image_width;
    info.FoundHeight = cinfo.image_height;
    if (cinfo.image_width != Width || cinfo.image_height != Height) {
        jpeg_destroy_decompress(&cinfo);
        return TDecodeResult::WrongSize;
    }
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return TDecodeResult::Cmyk;
    }
    // Blue, green, red per pixel: the order of a 24-bit bitmap row. Grayscale widens to grey pixels.
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != Width || cinfo.output_height != Height || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return TDecodeResult::WrongSize;
    }
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, Width * 3, 1);
    while (cinfo.output_scanline < Height) {
        const JDIMENSION y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
        ConvertRow24To32(row[0], Dest, static_cast<std::int32_t>(Height - 1 - y),
                         static_cast<std::int32_t>(Width));
    }
    // Every row, and all of them from the file's own data: warnings that lose nothing do not count.
    const bool complete = cinfo.output_scanline == Height;
    if (complete) jpeg_finish_decompress(&cinfo);
    std::memcpy(info.Message, errors.Message, sizeof info.Message);
    jpeg_destroy_decompress(&cinfo);
    return complete && !errors.DataLost ? TDecodeResult::Ok : TDecodeResult::Damaged;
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
