#include "setup/engine/Versions.h"

#include <algorithm>

#include "platform/names.h"
#include "platform/text.h"

namespace {

bool IsVersionDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The run of digits, or of other characters, that starts at `at`; `at` moves
// past it.
std::wstring_view NextRun(std::wstring_view version, size_t& at) {
    const size_t start = at;
    const bool digits = IsVersionDigit(version[at]);
    while (at < version.size() && IsVersionDigit(version[at]) == digits) ++at;
    return version.substr(start, at - start);
}

// Two numbers of any length by their values.
int CompareNumbers(std::wstring_view a, std::wstring_view b) {
    a.remove_prefix(std::min(a.find_first_not_of(L'0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of(L'0'), b.size()));
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// What the rest of a longer version makes of it beside the shorter one: 0 for
// zeros and dots alone, 1 for a number above 0 first, nothing for other text.
std::optional<int> RestOf(std::wstring_view rest) {
    const size_t other = rest.find_first_not_of(L"0.");
    if (other == std::wstring_view::npos) return 0;
    if (IsVersionDigit(rest[other])) return 1;
    return std::nullopt;
}

}  // namespace

std::optional<int> CompareVersions(std::wstring_view a, std::wstring_view b) {
    if (a.empty() || b.empty()) return std::nullopt;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digits = IsVersionDigit(a[i]);
        if (digits != IsVersionDigit(b[j])) return std::nullopt;
        const std::wstring_view x = NextRun(a, i), y = NextRun(b, j);
        if (digits) {
            if (const int c = CompareNumbers(x, y); c != 0) return c;
        } else if (const std::wstring p = names::upper(x), q = names::upper(y); p != q) {
            // "1.x" and "1.2": one text goes on where the other's number begins.
            if (p.starts_with(q) || q.starts_with(p)) return std::nullopt;
            return p < q ? -1 : 1;
        }
    }
    if (i < a.size()) return RestOf(a.substr(i));
    const std::optional<int> rest = RestOf(b.substr(j));
    if (!rest) return std::nullopt;
    return -*rest;
}

bool OlderVersion(std::wstring_view version, std::wstring_view installed) {
    const std::optional<int> c = CompareVersions(version, installed);
    return c && *c < 0;
}

std::wstring VersionStep(const std::wstring& from, const std::wstring& to) {
    auto named = [](const std::wstring& v) { return v.empty() ? L"no version" : v; };
    return text::join({named(from), " -> ", named(to)});
}
