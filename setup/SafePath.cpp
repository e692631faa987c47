/*
 * Decides whether an entry's path stays below a folder, by its text alone; the disk is not looked
 * at. RefusalOf first checks the whole entry for a leading separator and forbidden characters,
 * then cuts it into parts and lets RefusalOfPart judge them in turn. The first reason found is
 * returned, and an empty string means that the entry may be used.
 */
#include "setup/SafePath.h"

#include <array>

#include "platform/text.h"
#include "setup/InstallJournal.h"

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with the
// superscript digits Windows accepts) name devices, whatever follows the first dot.
bool IsDeviceName(const std::wstring& part) {
    // nul.tar.gz is cut to NUL, and "con .txt" to CON once its blank is dropped.
    std::wstring base = text::upper(part.substr(0, part.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static const std::array<const wchar_t*, 6> plain = {L"CON", L"PRN",    L"AUX",
                                                        L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* name : plain) {
        if (base == name) return true;
    }
    // The length must be exactly four: COM1 is caught, COM10 and COM pass.
    if (base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT"))) {
        wchar_t digit = base[3];
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
               digit == L'\u00B3';
    }
    return false;
}

std::wstring RefusalOfPart(const std::wstring& part) {
    if (part.empty()) return L"it has an empty folder part";
    if (part == L"." || part == L"..") return L"it steps out of its folder with \"" + part + L"\"";
    if (part.back() == L'.' || part.back() == L' ') {
        return L"its part '" + part + L"' ends in a dot or a blank";
    }
    if (IsDeviceName(part)) return L"'" + part + L"' is the name of a device";
    return L"";
}

}  // namespace

std::wstring RefusalOf(const std::wstring& entry) {
    if (entry.empty()) return L"it names no file";
    if (IsSeparator(entry.front())) return L"it is an absolute path";
    for (wchar_t c : entry) {
        if (c == L':') return L"it names a drive or a stream (\":\")";
        if (c < L' ' || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' ||
            c == L'*') {
            return L"it holds a character that no file name may hold";
        }
    }
    size_t start = 0;
    while (true) {
        // For cabs\a.ar the parts run from 0 to 4 and from 5 to 9. A closing separator leaves
        // start at the entry's size, so one more round finds an empty part and refuses it.
        size_t end = start;
        while (end < entry.size() && !IsSeparator(entry[end])) ++end;
        std::wstring part = entry.substr(start, end - start);
        std::wstring why = RefusalOfPart(part);
        if (!why.empty()) return why;
        // Just the first part is compared: deeper down the same name is an ordinary folder.
        if (start == 0 && text::upper(part) == WorkFolderName) {
            return L"it names the installer's work folder";
        }
        if (end == entry.size()) return L"";
        start = end + 1;
    }
}
