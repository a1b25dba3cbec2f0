// lzhuf_pack: packs a file as the program's packed resources are stored (a 4-byte unpacked size, then an
// LZHUF stream), or unpacks one again to check it.
//
//   lzhuf_pack IN OUT        pack
//   lzhuf_pack -d IN OUT     unpack
#include "lzhuf_encoder.h"

#include "presentation/lzh32.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

bool ReadFile(const char *name, std::vector<std::uint8_t> &bytes)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFile(const char *name, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char **argv)
{
    const bool unpack = argc == 4 && std::string(argv[1]) == "-d";
    if (argc != 3 && !unpack) {
        std::fprintf(stderr, "usage: lzhuf_pack [-d] IN OUT\n");
        return 2;
    }
    const char *inName = argv[argc - 2];
    const char *outName = argv[argc - 1];
    std::vector<std::uint8_t> in;
    if (!ReadFile(inName, in)) {
        std::fprintf(stderr, "lzhuf_pack: cannot read %s\n", inName);
        return 1;
    }
    std::vector<std::uint8_t> out;
    try {
        if (unpack) {
            out.resize(PackedUnpackedSize(in));
            UnpackBytes(in, out);
        } else {
            out = PackBytes(in);
        }
    } catch (const ELzhError &e) {
        std::fprintf(stderr, "lzhuf_pack: %s: %s\n", inName, e.what());
        return 1;
    }
    if (!WriteFile(outName, out)) {
        std::fprintf(stderr, "lzhuf_pack: cannot write %s\n", outName);
        return 1;
    }
    std::printf("%s: %zu -> %zu bytes\n", outName, in.size(), out.size());
    return 0;
}
