/*
 * Looks resources up by name in the compiled-in table and unpacks packed ones, turning a decoder
 * failure into an error that names the resource.
 */
#include "presentation/resources.h"

#include "presentation/lzh32.h"

#include <string>

std::span<const std::uint8_t> FindProgramResource(std::string_view Name)
{
    // A linear scan; if two entries share a name, the first one wins.
    for (const TProgramResource &r : ProgramResources)
        if (r.Name == Name) return r.Bytes;
    throw EResourceError("Resource " + std::string(Name) + " not found");
}

void UnpackResource(std::string_view Name, std::span<std::uint8_t> Dest)
{
    // Called outside the try, so a missing resource reaches the caller as FindProgramResource's
    // own error.
    const std::span<const std::uint8_t> packed = FindProgramResource(Name);
    try {
        UnpackBytes(packed, Dest);
    } catch (const ELzhError &e) {
        throw EResourceError("Resource " + std::string(Name) + ": " + e.what());
    }
}
