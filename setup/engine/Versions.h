// The order of a package's versions as authors write them in install.ini's
// Version= ("1.0", "1.10", "2.0 beta"): what tells an update from an older
// version put over a newer one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// How `a` stands to `b`: below 0 older, 0 the same, above 0 newer; nothing when
// the two cannot be put in order. Each version is read as runs of digits and
// runs of other characters, compared run by run from the start: two numbers by
// their values (leading zeros aside, of any length: "1.10" > "1.9"), two texts
// by Windows' capitals (names.h: "1.0 Beta" = "1.0 BETA"), unit by unit. A
// number against a text, a text that goes on where the other's number begins
// ("1.x", "1.2"), or an empty version, cannot be ordered. When one version runs out, the
// rest of the other decides: its numbers 0 and its "." change nothing ("1.0" =
// "1.0.0"), a number above 0 first makes it newer ("1.0.1" > "1.0"), and any
// other text first cannot be ordered: "2.0b" beside "2.0" may be a beta before
// it or a fix after it, so no order is claimed.
std::optional<int> CompareVersions(std::wstring_view a, std::wstring_view b);

// Whether `version` is, by that order, older than `installed`.
bool OlderVersion(std::wstring_view version, std::wstring_view installed);

// An update's two versions: "1.0 -> 2.0"; a version that is none is named
// "no version".
std::wstring VersionStep(const std::wstring& from, const std::wstring& to);
