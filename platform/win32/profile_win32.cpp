// The Windows side of profile::Section (platform/profile.h): the file is read
// whole through the file layer and parsed by the same rules as on the host
// (platform/profilefile.h).
#include "platform/profilefile.h"
#include "platform/system.h"

namespace profilefile {

std::optional<std::string> readBytes(const std::wstring& file) {
    std::string bytes;
    if (!sys::readFile(file, bytes).ok()) return std::nullopt;
    return bytes;
}

}  // namespace profilefile
