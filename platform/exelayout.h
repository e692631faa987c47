// Where the parts of an exe file lie, read from its own headers: the end of the
// program image (what the loader maps) and the certificate table a code
// signature appends. A package packed into setup.exe starts where its image
// ends; a signature added afterwards follows the package, and the headers say
// where it begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exelayout {

// The first bytes of a file that hold the headers of any exe the kit makes
// (the headers of one with more sections than fit here are not read).
inline constexpr std::size_t HeaderBytes = 4096;

struct Layout {
    std::uint64_t imageEnd = 0;  // the end of the headers and of every section's data
    // The certificate table (a code signature): where it starts in the file and
    // its length; 0 and 0 for an exe that is not signed.
    std::uint64_t certificateOffset = 0;
    std::uint64_t certificateSize = 0;
    // Where the headers' entry for that table lies in the file (its 8 bytes: the
    // offset and the length); 0 when the headers have no such entry.
    std::uint64_t certificateEntry = 0;
};

// The layout given by the headers at the start of a file (at least its first
// HeaderBytes bytes, or all of a shorter file); none when they are not the
// headers of a Windows exe, or do not fit in `start`. Nothing here is checked
// against the file's length.
std::optional<Layout> layoutOf(std::string_view start);

// Clears the certificate table's entry in `image`, the start of the file that
// `layout` was read from, so that a copy of the image alone names no signature.
// False, `image` unchanged, when the entry does not lie within `image`. (Inline:
// the installer reads its own layout without it.)
inline bool clearCertificateEntry(std::string& image, const Layout& layout) {
    if (layout.certificateEntry == 0) return true;
    if (layout.certificateEntry > image.size() || image.size() - layout.certificateEntry < 8) {
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(layout.certificateEntry);
    for (std::size_t i = 0; i < 8; ++i) image[at + i] = 0;
    return true;
}

}  // namespace exelayout
