#include "setup/engine/Links.h"

#include <vector>

#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"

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
    if (!names::same(real, InRealFolder(folderReal, name)))
        return text::join({"a link to '", real, "'"});
    return ShownAsLink(attributes) ? L"a link" : L"";
}

std::wstring LinkRefusalOf(const std::wstring& path, const std::wstring& folderReal,
                           const std::wstring& name, uint32_t attributes) {
    if (FileShownAsLink(attributes)) return L"";
    std::wstring real;
    if (!sys::realPath(path, real).ok()) return ShownAsLink(attributes) ? L"a link" : L"";
    return LinkRefusal(real, folderReal, name, attributes);
}

sys::Status Untrusted(const std::wstring& why) {
    return sys::Status::failure(sys::errPathFileAccess,
                                text::join({"Path/File access error: ", why}), why);
}

bool LiesIn(const std::wstring& real, const std::wstring& rootReal) {
    if (names::same(real, rootReal)) return true;
    std::wstring root = rootReal;
    if (root.empty() || root.back() != L'\\') root += L'\\';
    return real.size() > root.size() && names::same(real.substr(0, root.size()), root);
}

std::wstring LinkInTree(const std::wstring& path, const std::wstring& parentReal,
                        const std::wstring& name, bool whole) {
    std::wstring why = LinkRefusalOf(path, parentReal, name, sys::attrFolder);
    if (!why.empty()) return text::join({"'", path, "' is ", why});
    const std::wstring real = InRealFolder(parentReal, name);
    std::vector<sys::FolderEntry> entries;
    sys::listEntries(path, entries);  // what cannot be listed cannot be removed either
    for (const sys::FolderEntry& e : entries) {
        const std::wstring inner = text::join({path, "\\", e.name});
        if (whole && (e.attributes & sys::attrFolder) && !(e.attributes & sys::attrLink)) {
            why = LinkInTree(inner, real, e.name);
            if (!why.empty()) return why;
        } else {
            why = LinkRefusalOf(inner, real, e.name, e.attributes);
            if (!why.empty()) return text::join({"'", inner, "' is ", why});
        }
    }
    return L"";
}

namespace {

// Why the entry `name` of the folder whose real path is `folderReal` is not
// itself, said of `path`; empty where nothing is there.
std::wstring LinkOfEntry(const std::wstring& path, const std::wstring& folderReal,
                         const std::wstring& name) {
    sys::FileInfo info;
    if (!sys::fileInfo(path, info).ok()) return L"";
    const std::wstring why = LinkRefusalOf(path, folderReal, name, info.attributes);
    return why.empty() ? L"" : text::join({"'", path, "' is ", why});
}

}  // namespace

std::wstring LinkAt(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return L"";
    // The folder of "C:\x" is the drive's root, "C:\".
    const std::wstring folder = path.substr(0, slash == 2 ? 3 : slash);
    std::wstring folderReal;
    if (!sys::realPath(folder, folderReal).ok()) return L"";  // no such folder: nothing there
    return LinkOfEntry(path, folderReal, path.substr(slash + 1));
}

std::wstring LinkOnTheWay(const std::wstring& root, const std::wstring& rootReal,
                          const std::wstring& name) {
    std::wstring path = root, real = rootReal;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find(L'\\', start);
        if (end == std::wstring::npos) end = name.size();
        const std::wstring part = name.substr(start, end - start);
        path = InRealFolder(path, part);
        if (!sys::fileExists(path) && !sys::folderExists(path)) return L"";
        std::wstring why = LinkOfEntry(path, real, part);
        if (!why.empty()) return why;
        real = InRealFolder(real, part);
        start = end + 1;
    }
    return L"";
}
