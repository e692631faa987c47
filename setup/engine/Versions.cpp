#include "setup/engine/Versions.h"

#include <algorithm>
#include <vector>

#include "platform/names.h"

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The runs of a version, digits and others in turn.
std::vector<std::wstring_view> RunsOf(std::wstring_view version) {
    std::vector<std::wstring_view> runs;
    for (size_t start = 0, end = 0; start < version.size(); start = end) {
        const bool digits = IsDigit(version[start]);
        for (end = start; end < version.size() && IsDigit(version[end]) == digits;) ++end;
        runs.push_back(version.substr(start, end - start));
    }
    return runs;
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
std::optional<int> RestOf(const std::vector<std::wstring_view>& runs, size_t from) {
    for (size_t i = from; i < runs.size(); ++i) {
        const std::wstring_view run = runs[i];
        if (!IsDigit(run[0])) {
            if (run.find_first_not_of(L'.') != std::wstring_view::npos) return std::nullopt;
        } else if (run.find_first_not_of(L'0') != std::wstring_view::npos) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

std::optional<int> CompareVersions(std::wstring_view a, std::wstring_view b) {
    if (a.empty() || b.empty()) return std::nullopt;
    const std::vector<std::wstring_view> x = RunsOf(a), y = RunsOf(b);
    size_t i = 0;
    for (; i < x.size() && i < y.size(); ++i) {
        const bool digits = IsDigit(x[i][0]);
        if (digits != IsDigit(y[i][0])) return std::nullopt;
        if (digits) {
            if (const int c = CompareNumbers(x[i], y[i]); c != 0) return c;
        } else if (const std::wstring p = names::upper(x[i]), q = names::upper(y[i]); p != q) {
            // "1.x" and "1.2": one text goes on where the other's number begins.
            if (p.starts_with(q) || q.starts_with(p)) return std::nullopt;
            return p < q ? -1 : 1;
        }
    }
    if (i < x.size()) return RestOf(x, i);
    const std::optional<int> rest = RestOf(y, i);
    return rest ? std::optional<int>(-*rest) : std::nullopt;
}

bool OlderVersion(std::wstring_view version, std::wstring_view installed) {
    const std::optional<int> c = CompareVersions(version, installed);
    return c && *c < 0;
}

std::wstring VersionStep(const std::wstring& from, const std::wstring& to) {
    auto named = [](const std::wstring& v) { return v.empty() ? L"no version" : v; };
    return named(from) + L" -> " + named(to);
}
