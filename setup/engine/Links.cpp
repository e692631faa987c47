#include "setup/engine/Links.h"

#include "platform/names.h"
#include "platform/system.h"

std::wstring InRealFolder(const std::wstring& folderReal, const std::wstring& name) {
    bool root = !folderReal.empty() && folderReal.back() == L'\\';  // a drive's root, "C:\"
    return folderReal + (root ? L"" : L"\\") + name;
}

namespace {

bool ShownAsLink(uint32_t attributes) {
    return (attributes & sys::attrLink) != 0;
}

bool FileShownAsLink(uint32_t attributes) {
    return ShownAsLink(attributes) && !(attributes & sys::attrFolder);
}

}  // namespace

std::wstring LinkRefusal(const std::wstring& real, const std::wstring& folderReal,
                         const std::wstring& name, uint32_t attributes) {
    if (FileShownAsLink(attributes)) return L"";
    if (!names::same(real, InRealFolder(folderReal, name))) return L"a link to '" + real + L"'";
    return ShownAsLink(attributes) ? L"a link" : L"";
}

std::wstring LinkRefusalOf(const std::wstring& path, const std::wstring& folderReal,
                           const std::wstring& name, uint32_t attributes) {
    if (FileShownAsLink(attributes)) return L"";
    std::wstring real;
    if (!sys::realPath(path, real).ok()) return ShownAsLink(attributes) ? L"a link" : L"";
    return LinkRefusal(real, folderReal, name, attributes);
}

bool LiesIn(const std::wstring& real, const std::wstring& rootReal) {
    if (names::same(real, rootReal)) return true;
    std::wstring root = rootReal;
    if (root.empty() || root.back() != L'\\') root += L'\\';
    return real.size() > root.size() && names::same(real.substr(0, root.size()), root);
}
