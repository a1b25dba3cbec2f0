// The JPEG skin loader: the input is the expected width - 1 and height - 1 (a byte each), then a file. The
// loader may only refuse it with EPictureError and a reason, and writes only inside the pixels it is
// given; a picture it takes fills every one of them, with the fourth byte 0.
#include "fuzz_support.h"

#include "presentation/mem_block.h"

#include <algorithm>
#include <vector>

namespace
{

const TFuzzFile Input(".jpg");
// No pixel the loader writes has a fourth byte.
constexpr std::uint32_t Unwritten = 0xA5000000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) return 0;
    const std::int32_t width = data[0] + 1, height = data[1] + 1;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), Unwritten);
    try {
        LoadPictureToBuffer32(Input.Write(data + 2, size - 2), pixels.data(), width, height);
    } catch (const EPictureError &e) {
        FUZZ_CHECK(*e.what() != '\0');
        return 0;
    }
    FUZZ_CHECK(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0; }));
    return 0;
}
