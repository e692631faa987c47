#include "common/SafePath.h"

#include "platform/names.h"
#include "platform/text.h"

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring RefusalOfPart(const std::wstring& part) {
    if (part.empty()) return text::wide("it has an empty folder part");
    if (part == L"." || part == L"..")
        return text::join({"it steps out of its folder with \"", part, "\""});
    if (part.back() == L'.' || part.back() == L' ') {
        return text::join({"its part '", part, "' ends in a dot or a blank"});
    }
    if (names::isDevice(part)) return text::join({"'", part, "' is the name of a device"});
    return L"";
}

}  // namespace

std::wstring RefusalOf(const std::wstring& entry) {
    if (entry.empty()) return L"it names no file";
    if (IsSeparator(entry.front())) return text::wide("it is an absolute path");
    for (wchar_t c : entry) {
        if (c == L':') return text::wide("it names a drive or a stream (\":\")");
        if (c < L' ' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' ||
            c == L'*') {
            return text::wide("it holds a character that no file name may hold");
        }
    }
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < entry.size() && !IsSeparator(entry[end])) ++end;
        std::wstring part = entry.substr(start, end - start);
        std::wstring why = RefusalOfPart(part);
        if (!why.empty()) return why;
        if (start == 0 && names::same(part, WorkFolderName)) {
            return text::wide("it names the installer's work folder");
        }
        if (start == 0 && names::same(part, LockFileName)) {
            return text::wide("it names the installer's lock file");
        }
        if (start == 0 && names::same(part, RecordFolderName)) {
            return text::wide("it names the installer's record folder");
        }
        if (end == entry.size()) return L"";
        start = end + 1;
    }
}
