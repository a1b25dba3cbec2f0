// The resources built into the program: the intro's packed pictures and mesh, and the splash pictures.
// They are compiled in (resource_data.cpp, written by tools/gen_intro) and found by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

// A resource is missing or cannot be unpacked into its place: what() names it and gives the reason.
class EResourceError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct TProgramResource {
    std::string_view Name;
    std::span<const std::uint8_t> Bytes;
};

// Every resource of the program, in no particular order.
extern const std::span<const TProgramResource> ProgramResources;

// The bytes of the resource Name. Throws EResourceError when there is none.
std::span<const std::uint8_t> FindProgramResource(std::string_view Name);

// Unpacks the packed resource Name (a 4-byte unpacked size, then an LZHUF stream) into Dest, which
// must be exactly as large as the resource unpacks. Throws EResourceError when the resource is missing,
// claims another size or does not decode to it.
void UnpackResource(std::string_view Name, std::span<std::uint8_t> Dest);
