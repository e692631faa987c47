#include "common/FullPath.h"

#include <vector>

#include "platform/system.h"
#include "platform/text.h"

std::wstring FullPath(const std::wstring& path) {
    std::wstring p = path;
    for (wchar_t& c : p) {
        if (c == L'/') c = L'\\';
    }
    if (p.rfind(L"\\\\?\\", 0) == 0) return p;  // taken as it stands
    std::wstring root, rest;
    if (p.rfind(L"\\\\", 0) == 0) {
        // \\server\share: the share is the root.
        size_t server = p.find(L'\\', 2);
        size_t share = server == std::wstring::npos ? server : p.find(L'\\', server + 1);
        root = p.substr(0, share);
        rest = share == std::wstring::npos ? L"" : p.substr(share);
    } else if (p.size() >= 2 && p[1] == L':') {
        if (p.size() == 2 || p[2] != L'\\') {
            return FullPath(text::join({sys::driveFolder(p.substr(0, 2)), "\\", p.substr(2)}));
        }
        root = p.substr(0, 2);
        rest = p.substr(2);
    } else if (!p.empty() && p[0] == L'\\') {
        root = text::upper(sys::currentDrive());
        rest = p;
    } else {
        return FullPath(text::join({sys::currentFolder(), "\\", p}));
    }
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        std::wstring part = rest.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring full = root;
    for (const std::wstring& part : parts) full += text::join({"\\", part});
    return parts.empty() ? text::join({full, "\\"}) : full;
}
