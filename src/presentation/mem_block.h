// Pixel blocks, the shared 32-bit image header and the JPEG loader.
//
// Every picture the board is drawn from, and the back buffer it is drawn into, is one bottom-up 32-bit
// image held in a TMemBlock: bytes blue, green, red and a fourth byte per pixel (0x00RRGGBB read as a
// little-endian word), rows W x 4 bytes long without gaps, memory row 0 being the picture's bottom row.
// A block is locked only while a routine works on its pixels; no pointer is kept from one call to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

// The standard 40-byte bitmap header, shared by the drawing routines (biWidth is the row length of the
// source image of a rectangle copy) and the window copy (which needs it to describe the back buffer).
struct TBitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight; // positive: the image is bottom-up
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(TBitmapInfoHeader) == 40);

// biSize 40, 1 plane, 32 bits, uncompressed; width and height 0 until SetSourceImageSize.
extern TBitmapInfoHeader ImageHeader;

// One heap block holding one pixel image. Lock/Unlock keep the behaviour of a movable memory block:
// locking is not counted (a second Lock returns the cached pointer, one Unlock ends the lock), and
// Destroy unlocks a block that is still locked before freeing it. A failed allocation leaves the block
// unallocated: Lock then returns nullptr and Destroy does nothing. A block of 0 bytes is never allocated.
// A new block holds zeros.
class TMemBlock
{
  public:
    explicit TMemBlock(std::size_t Size);
    virtual ~TMemBlock();
    TMemBlock(const TMemBlock &) = delete;
    TMemBlock &operator=(const TMemBlock &) = delete;

    // The usual way to make one: the owner holds it and frees it after Destroy.
    static std::unique_ptr<TMemBlock> Create(std::size_t Size) { return std::make_unique<TMemBlock>(Size); }

    virtual void Destroy();
    virtual void *Lock();
    virtual void Unlock();

    void *Handle() const { return FHandle; }
    void *Ptr() const { return FLocked ? FPtr : nullptr; }
    bool Locked() const { return FLocked; }
    bool Allocated() const { return FAllocated; }
    // Bytes the block holds (0 when not allocated). Nothing may be written past them.
    std::size_t Size() const { return FAllocated ? FSize : 0; }
    // Whole 32-bit pixels the block holds.
    std::size_t PixelCount() const { return Size() / 4; }

  private:
    void *FHandle = nullptr;
    void *FPtr = nullptr;
    bool FLocked = false;
    bool FAllocated = false;
    std::size_t FSize = 0;
};

// Locks a block for the length of a scope and unlocks it on the way out, also when an error is thrown.
// Pixels() is nullptr when the block is missing or was never allocated.
class TBlockLock
{
  public:
    explicit TBlockLock(TMemBlock *Block)
        : FBlock(Block), FPixels(Block ? static_cast<std::uint32_t *>(Block->Lock()) : nullptr)
    {
    }
    ~TBlockLock()
    {
        if (FBlock) FBlock->Unlock();
    }
    TBlockLock(const TBlockLock &) = delete;
    TBlockLock &operator=(const TBlockLock &) = delete;
    std::uint32_t *Pixels() const { return FPixels; }
    std::size_t PixelCount() const { return FPixels ? FBlock->PixelCount() : 0; }

  private:
    TMemBlock *FBlock;
    std::uint32_t *FPixels;
};

// A picture could not be loaded. what() names the file and the reason, ready for a message box.
class EPictureError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Decodes the JPEG file FileName into Dest, bottom-up, as 32-bit pixels with the fourth byte 0. Dest
// holds exactly Width x Height pixels: a picture of any other size is refused before a pixel is written,
// like a file that cannot be read or decoded (missing, damaged, truncated, not a JPEG, CMYK). A picture
// decoded whole from its own data is taken even when the decoder warns about something that loses nothing
// (stray bytes between two markers). Grayscale pictures are widened to grey pixels. Throws EPictureError;
// Dest's contents are then undefined.
void LoadPictureToBuffer32(const std::filesystem::path &FileName, std::uint32_t *Dest, std::int32_t Width,
                           std::int32_t Height);

// Writes Width pixels of a 24-bit row (blue, green, red per pixel) to memory row Row of an image whose row
// length is Width: pixel = blue | green << 8 | red << 16, top byte 0.
void ConvertRow24To32(const std::uint8_t *Src, std::uint32_t *Dest, std::int32_t Row, std::int32_t Width);
