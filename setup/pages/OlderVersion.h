// An installation of an older version of a package over the newer one that the
// game folder's record holds: said before anything changes. The review page's
// Install asks; an unattended run needs /ALLOWOLDER (UnattendedRun.h).
#pragma once

#include <optional>
#include <string>

// The version that the record of `folder` holds of the package named
// State.PackageName; nothing when the record holds no package of that name, or
// cannot be read (the installation then reports it as before). Read only.
std::optional<std::wstring> RecordedVersionOf(const std::wstring& folder);

// When the package's version is older than `installed` (Versions.h), what is
// installed in `folder` and what this package is, in one sentence; else empty.
std::wstring OlderVersionText(const std::wstring& folder, const std::wstring& installed);

// Install on the review page: false when the record of State.DestinationFolder
// holds a newer version of the package and the user, asked, says No (preset);
// true otherwise.
bool InstallOverNewerAllowed();
