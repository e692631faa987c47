#include "setup/engine/FolderListing.h"

#include <map>
#include <optional>

#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"

std::vector<std::wstring> ListingLines(const std::wstring& folder, const InstallRecord& record,
                                       const Expected& current) {
    std::vector<std::wstring> out;
    out.push_back(
        text::join({"Add-ons recorded in '", folder, "', in the order they were installed:"}));
    // Each name's writers, oldest first, under the spelling of the newest.
    struct Stack {
        std::wstring name;
        bool original = false;
        std::vector<std::pair<const RecordedPackage*, const RecordedTarget*>> writers;
    };
    std::map<std::wstring, Stack> stacks;
    for (const RecordedPackage& p : record.packages) {
        std::wstring line = text::join({"  ", PackageNamed(p.name, p.version)});
        if (!p.author.empty()) line += text::join({" by ", p.author});
        if (!p.time.empty()) line += text::join({", installed ", p.time});
        out.push_back(line);
        for (const RecordedTarget& t : p.targets) {
            Stack& s = stacks[names::upper(t.name)];
            if (s.writers.empty()) s.original = t.replaced;
            s.name = t.name;
            s.writers.emplace_back(&p, &t);
        }
    }
    // By name in capitals, which is the order in which Windows sorts names.
    out.push_back(L"Files, from the game's own up to the add-on whose file is there now:");
    for (const auto& [key, s] : stacks) {
        std::wstring line = text::join({"  ", s.name, ": "});
        if (s.original) line += L"the game's own file -> ";
        // Each layer is checked against what the one above it found there: the
        // kept file of the next writer (none where it replaced nothing), and
        // for the newest, the file on the disk.
        for (size_t i = 0; i < s.writers.size(); ++i) {
            const RecordedPackage& p = *s.writers[i].first;
            const RecordedFile& put = s.writers[i].second->put;
            line += (i ? L" -> " : L"") + PackageNamed(p.name, p.version);
            std::optional<RecordedFile> found;
            if (i + 1 < s.writers.size()) {
                const RecordedTarget& next = *s.writers[i + 1].second;
                if (next.replaced) found = next.old;
            } else if (auto now = current.find(key); now != current.end()) {
                found = now->second;
            }
            if (!found) {
                line += L" (deleted by hand since)";
            } else if (*found != put) {
                line += L" (changed by hand since)";
            }
        }
        out.push_back(line);
    }
    return out;
}

sys::Status HashRecordedFiles(const std::wstring& folder, const InstallRecord& record,
                              Expected& current) {
    std::vector<std::wstring> files;
    for (const RecordedPackage& p : record.packages) {
        for (const RecordedTarget& t : p.targets) files.push_back(t.name);
    }
    return HashFilesOf(folder, files, current);
}
