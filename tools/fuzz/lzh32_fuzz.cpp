// The LZHUF decoder: the input's first byte chooses a stream with an unpacked size, a packed resource, or
// data for the coder (TLzhMode). The decoder may only throw ELzhError, and reads and writes only inside
// the spans it is given (AddressSanitizer sees the input's end: the stream is the input's tail). A stream
// that decodes still decodes to the same bytes without its last byte, or is refused: it never uses a bit it
// does not have. What the coder packs unpacks to the data, and not without its last byte.
#include "fuzz_support.h"

#include "lzhuf_encoder.h"
#include "presentation/lzh32.h"

#include <span>
#include <vector>

namespace
{

using Bytes = std::span<const std::uint8_t>;

// The largest resource worth unpacking here; a larger claim is only checked for its refusal.
constexpr std::uint32_t MostUnpacked = 1u << 20;

// Runs one decoding; false when it refuses its input with ELzhError.
template <class Decoding> bool Accepted(Decoding &&decoding)
{
    try {
        decoding();
        return true;
    } catch (const ELzhError &) {
        return false;
    }
}

bool Decodes(Bytes stream, std::vector<std::uint8_t> &out)
{
    return Accepted([&] { LzhDecode(stream, out); });
}

bool Unpacks(Bytes packed, std::vector<std::uint8_t> &out)
{
    return Accepted([&] { UnpackBytes(packed, out); });
}

void DecodeStream(Bytes input)
{
    if (input.size() < 2) return;
    const std::size_t size = input[0] | input[1] << 8;
    const Bytes stream = input.subspan(2);
    std::vector<std::uint8_t> out(size);
    if (!Decodes(stream, out) || stream.empty()) return;
    std::vector<std::uint8_t> shorter(size);
    if (Decodes(stream.first(stream.size() - 1), shorter)) FUZZ_CHECK(shorter == out);
}

void UnpackPacked(Bytes packed)
{
    std::uint32_t claimed = 0;
    if (!Accepted([&] { claimed = PackedUnpackedSize(packed); })) {
        std::vector<std::uint8_t> none;
        FUZZ_CHECK(!Unpacks(packed, none));
        return;
    }
    if (claimed <= MostUnpacked) {
        std::vector<std::uint8_t> out(claimed);
        Unpacks(packed, out);
    }
    std::vector<std::uint8_t> other(claimed > 0 && claimed <= MostUnpacked ? claimed - 1 : 1);
    FUZZ_CHECK(!Unpacks(packed, other));
}

void RoundTrip(Bytes data)
{
    const std::vector<std::uint8_t> stream = LzhEncode(data);
    std::vector<std::uint8_t> out(data.size());
    FUZZ_CHECK(Decodes(stream, out) && std::equal(out.begin(), out.end(), data.begin(), data.end()));
    if (!stream.empty()) FUZZ_CHECK(!Decodes(Bytes(stream).first(stream.size() - 1), out));
    std::fill(out.begin(), out.end(), 0);
    FUZZ_CHECK(Unpacks(PackBytes(data), out) && std::equal(out.begin(), out.end(), data.begin(), data.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) return 0;
    const Bytes rest(data + 1, size - 1);
    switch (data[0] % 3) {
    case LzhDecodeStream:
        DecodeStream(rest);
        break;
    case LzhUnpackPacked:
        UnpackPacked(rest);
        break;
    case LzhRoundTrip:
        RoundTrip(rest);
        break;
    }
    return 0;
}
