#include "setup/pages/OlderVersion.h"

#include "common/MessageBoxes.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"
#include "setup/engine/Versions.h"
#include "setup/pages/Utility.h"

std::optional<std::wstring> RecordedVersionOf(const std::wstring& folder) {
    InstallRecord record;
    std::wstring why;
    if (ReadRecord(folder, record, why) != RecordState::Read) return std::nullopt;
    const int at = record.find(State.PackageName);
    if (at < 0) return std::nullopt;
    return record.packages[static_cast<size_t>(at)].version;
}

std::wstring OlderVersionText(const std::wstring& folder, const std::wstring& installed) {
    if (!OlderVersion(State.PackageVersion, installed)) return L"";
    return text::join({"The game folder '", folder, "' holds ",
                       PackageNamed(State.PackageName, installed), "; this package is ",
                       PackageNamed(State.PackageName, State.PackageVersion),
                       ", an older version."});
}

bool InstallOverNewerAllowed() {
    const std::optional<std::wstring> installed = RecordedVersionOf(State.DestinationFolder);
    const std::wstring older =
        installed ? OlderVersionText(State.DestinationFolder, *installed) : L"";
    return older.empty() ||
           Ask(text::join({older,
                           "\r\n\r\nInstalling it replaces the newer version with the older one."
                           "\r\n\r\nAre you sure you want to install the older version?"}),
               ProductTitle, ui::BoxAnswer::No);
}
