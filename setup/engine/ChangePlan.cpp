#include "setup/engine/ChangePlan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/TaskRunner.h"
#include "setup/engine/Versions.h"

namespace {

std::optional<RecordedFile> PlannedNow(const Expected& current, const std::wstring& name) {
    auto at = current.find(names::upper(name));
    return at == current.end() ? std::nullopt : at->second;
}

// The file at `path` under its name on the disk, which may be in other letters
// (as the installation finds it, by its folder's listing); `path` where none is.
std::wstring OnTheDisk(const std::wstring& path) {
    const size_t cut = path.rfind(L'\\');
    std::vector<sys::FolderEntry> entries;
    if (sys::fileExists(path) || !sys::listEntries(path.substr(0, cut), entries).ok()) return path;
    const std::wstring leaf = names::upper(path.substr(cut + 1));
    for (const sys::FolderEntry& e : entries) {
        if (names::upper(e.name) == leaf) return path.substr(0, cut + 1) + e.name;
    }
    return path;
}

std::wstring LineWords(const ChangeLine& line) {
    switch (line.kind) {
        case ChangeLine::Added:
            return L"added";
        case ChangeLine::ReplacesOriginal:
            return text::wide("replaces the game's own file (kept, comes back on take-back)");
        case ChangeLine::ReplacesPackage:
            return text::join({"replaces the file of '", line.package, "'"});
        case ChangeLine::ReplacesChanged:
            return text::wide("replaces a file you changed (kept)");
        case ChangeLine::Unchanged:
            return line.package.empty()
                       ? L"unchanged"
                       : text::join({"unchanged (the file of '", line.package,
                                     "', installed later, stays; this version's goes under it)"});
        case ChangeLine::TakenBack:
            if (line.how == TakeBackItem::PutBack)
                return text::wide("taken back (the file it replaced comes back)");
            if (line.how == TakeBackItem::Remove) return L"taken back (removed)";
            if (line.how == TakeBackItem::PassedOn) {
                return text::join(
                    {"taken back (the file of '", line.package, "', installed later, stays)"});
            }
            if (line.how == TakeBackItem::Lost) {
                return text::wide(
                    "taken back (left as the add-on put it: the file it replaced is lost)");
            }
            return text::wide("taken back (you changed it: it stays)");
        case ChangeLine::PutBack:
            return text::wide("put back (the file it replaced)");
        case ChangeLine::Removed:
            return text::wide("removed (the file it added)");
        case ChangeLine::Left:
            if (line.how == TakeBackItem::PassedOn) {
                return text::join({"left (a later add-on, '", line.package, "', replaced it)"});
            }
            if (line.how == TakeBackItem::Lost) {
                return text::wide("left as the add-on put it (the file it replaced is lost)");
            }
            if (line.how == TakeBackItem::ChangedUnder) {
                return text::join({"left (changed since it was installed, then a later add-on, '",
                                   line.package, "', replaced it; both files stay kept)"});
            }
            return text::wide("left (changed since it was installed)");
    }
    return L"";
}

}  // namespace

sys::Status NoRunUnfinished(const std::wstring& folder, const std::wstring& then) {
    if (!sys::fileExists(JournalPathOf(folder))) return sys::Status::success();
    return sys::Status::failure(sys::errPathFileAccess,
                                text::join({"An installation or a take-back into '", folder,
                                            "' is under way or did not finish: ", then}));
}

ChangePlan PlanChanges(const std::wstring& folder, const InstallRecord& record,
                       const RecordedPackage& package, const std::vector<PlannedFile>& files,
                       const Expected& current) {
    ChangePlan plan;
    plan.folder = folder;
    plan.packageName = package.name;
    plan.version = package.version;
    // The newest writer of each name, and the package's own recorded files.
    std::map<std::wstring, std::pair<const RecordedPackage*, const RecordedTarget*>> top;
    for (const RecordedPackage& p : record.packages) {
        for (const RecordedTarget& t : p.targets) top[names::upper(t.name)] = {&p, &t};
    }
    const int own = record.find(package.name);
    std::map<std::wstring, size_t> ownTargets;
    std::vector<InstallRecord::Above> ownAbove;
    if (own >= 0) {
        plan.update = true;
        plan.oldVersion = record.packages[static_cast<size_t>(own)].version;
        ownAbove = record.above(static_cast<size_t>(own));
        const std::vector<RecordedTarget>& targets =
            record.packages[static_cast<size_t>(own)].targets;
        for (size_t j = 0; j < targets.size(); ++j) ownTargets[names::upper(targets[j].name)] = j;
    }
    auto laterOf = [&](size_t j) {
        return record.packages[static_cast<size_t>(ownAbove[j].package)].name;
    };

    // Each name once, in the order of its first entry, with its last entry's bytes.
    std::vector<PlannedFile> unique;
    std::map<std::wstring, size_t> seen;
    std::vector<bool> twice;
    for (const PlannedFile& f : files) {
        auto [at, added] = seen.try_emplace(names::upper(f.name), unique.size());
        if (added) {
            unique.push_back(f);
            twice.push_back(false);
        } else {
            unique[at->second].bytes = f.bytes;
            twice[at->second] = true;
        }
    }
    for (size_t i = 0; i < unique.size(); ++i) {
        const PlannedFile& f = unique[i];
        const std::wstring key = names::upper(f.name);
        ChangeLine line{ChangeLine::Added, f.name, L"", TakeBackItem::PutBack};
        const std::optional<RecordedFile> now = PlannedNow(current, f.name);
        auto mine = ownTargets.find(key);
        auto writer = top.find(key);
        if (mine != ownTargets.end() && ownAbove[mine->second].package >= 0) {
            line.kind = ChangeLine::Unchanged;
            line.package = laterOf(mine->second);
        } else if (own >= 0 && writer != top.end() &&
                   writer->second.first - record.packages.data() > own) {
            // An update keeps its place: a later package's file stays on top.
            line.kind = ChangeLine::Unchanged;
            line.package = writer->second.first->name;
        } else if (!now) {
            line.kind = ChangeLine::Added;
        } else if (*now == f.bytes && mine != ownTargets.end() && !twice[i]) {
            // Only an update leaves a file alone: an installation replaces
            // even the same bytes, and keeps what it replaced.
            line.kind = ChangeLine::Unchanged;
        } else if (writer == top.end()) {
            line.kind = ChangeLine::ReplacesOriginal;
        } else if (*now != writer->second.second->put) {
            line.kind = ChangeLine::ReplacesChanged;
        } else {
            line.kind = ChangeLine::ReplacesPackage;
            line.package = writer->second.first->name;
        }
        plan.lines.push_back(std::move(line));
    }
    // An update takes back what only the recorded version had.
    if (own >= 0) {
        const std::vector<RecordedTarget>& targets =
            record.packages[static_cast<size_t>(own)].targets;
        for (size_t j = 0; j < targets.size(); ++j) {
            const RecordedTarget& t = targets[j];
            if (seen.count(names::upper(t.name))) continue;
            ChangeLine line{ChangeLine::TakenBack, t.name, L"", TakeBackItem::Changed};
            if (ownAbove[j].package >= 0) {
                line.how = TakeBackItem::PassedOn;
                line.package = laterOf(j);
            } else if (PlannedNow(current, t.name) != t.put) {
            } else if (!t.replaced) {
                line.how = TakeBackItem::Remove;
            } else {
                // The file it replaced must still be the one the record keeps.
                const bool kept = PlannedNow(current, RecordKeptNameOf(t.keep)) == t.old;
                line.how = kept ? TakeBackItem::PutBack : TakeBackItem::Lost;
            }
            plan.lines.push_back(std::move(line));
        }
    }
    return plan;
}

sys::Status PlanChangesOf(const std::wstring& folder, const RecordedPackage& package,
                          const std::vector<InstallTransaction::Entry>& entries, ChangePlan& plan,
                          int workers) {
    InstallRecord record;
    std::wstring why;
    if (ReadRecord(folder, record, why) == RecordState::Damaged) {
        return sys::Status::failure(
            sys::errPathFileAccess,
            text::join({DamagedRecordText(folder, why),
                        " The installer cannot say what the installation would "
                        "change, and would not install over it. To install "
                        "anyway, ",
                        SetRecordAsideText(folder)}));
    }
    // A name that a package after it holds keeps that package's file, whatever
    // it holds: it is not looked at.
    const int own = record.find(package.name);
    std::set<std::wstring> later;
    for (size_t p = static_cast<size_t>(own + 1); own >= 0 && p < record.packages.size(); ++p) {
        for (const RecordedTarget& t : record.packages[p].targets)
            later.insert(names::upper(t.name));
    }
    // The package's files that it does not record the bytes of, hashed on the workers.
    std::vector<PlannedFile> files;
    std::vector<std::wstring> looked;
    for (const InstallTransaction::Entry& e : entries) {
        files.push_back({e.name, e.recorded.value_or(RecordedFile{})});
        if (!later.count(names::upper(e.name))) looked.push_back(e.name);
    }
    sys::Status hashed = RunTasks(workers, entries.size(), [&](size_t i, int, int&) {
        const InstallTransaction::Entry& e = entries[i];
        return e.recorded ? sys::Status::success() : HashFile(e.source, files[i].bytes, e.span);
    });
    if (!hashed.ok()) return hashed;
    if (own >= 0) {
        for (const RecordedTarget& t : record.packages[static_cast<size_t>(own)].targets) {
            if (later.count(names::upper(t.name))) continue;
            looked.push_back(t.name);
            if (t.replaced) looked.push_back(RecordKeptNameOf(t.keep));
        }
    }
    Expected current;
    sys::Status st = HashFilesOf(folder, looked, current, workers);
    if (st.ok()) plan = PlanChanges(folder, record, package, files, current);
    return st;
}

sys::Status HashFilesOf(const std::wstring& folder, const std::vector<std::wstring>& files,
                        Expected& current, int workers) {
    // Each name once, hashed on a worker into its place in `current`.
    std::vector<std::pair<std::wstring, std::optional<RecordedFile>*>> todo;
    for (const std::wstring& name : files) {
        auto [at, added] = current.try_emplace(names::upper(name), std::nullopt);
        if (added) todo.emplace_back(name, &at->second);
    }
    return RunTasks(workers, todo.size(), [&](size_t i, int, int&) {
        return HashIfThere(OnTheDisk(text::join({folder, "\\", todo[i].first})), *todo[i].second);
    });
}

std::wstring PackageNamed(const std::wstring& name, const std::wstring& version) {
    return text::join({"'", name, "'", (version.empty() ? L"" : text::join({" ", version}))});
}

ChangePlan TakeBackChanges(const std::wstring& folder, const TakeBackPlan& plan,
                           const std::wstring& version) {
    ChangePlan out;
    out.folder = folder;
    out.packageName = plan.packageName;
    out.version = version;
    out.takeBack = true;
    for (const TakeBackItem& item : plan.items) {
        ChangeLine line{ChangeLine::Left, item.name, item.laterPackage, item.kind};
        if (item.kind == TakeBackItem::PutBack) line.kind = ChangeLine::PutBack;
        if (item.kind == TakeBackItem::Remove) line.kind = ChangeLine::Removed;
        out.lines.push_back(std::move(line));
    }
    return out;
}

std::vector<std::wstring> ChangeText(const ChangePlan& plan) {
    std::vector<std::wstring> out;
    const std::wstring in = text::join({"'", plan.folder, "'"});
    if (plan.takeBack) {
        out.push_back(text::join(
            {"Take-back of ", PackageNamed(plan.packageName, plan.version), " from ", in}));
    } else if (plan.update) {
        const bool older = OlderVersion(plan.version, plan.oldVersion);
        out.push_back(text::join(
            {"Update of '", plan.packageName, "' (", VersionStep(plan.oldVersion, plan.version),
             (older ? L": an older version over a newer one" : L""), ") in ", in}));
    } else {
        out.push_back(text::join(
            {"Installation of ", PackageNamed(plan.packageName, plan.version), " into ", in}));
    }
    struct Count {
        ChangeLine::Kind kind;
        const wchar_t* words;
    };
    static constexpr Count Installing[] = {
        {ChangeLine::Added, L"added"},
        {ChangeLine::ReplacesOriginal, L"replaces the game's own file"},
        {ChangeLine::ReplacesPackage, L"replaces the file of another add-on"},
        {ChangeLine::ReplacesChanged, L"replaces a file you changed"},
        {ChangeLine::Unchanged, L"unchanged"},
        {ChangeLine::TakenBack, L"taken back"},
    };
    static constexpr Count TakingBack[] = {
        {ChangeLine::PutBack, L"put back"},
        {ChangeLine::Removed, L"removed"},
        {ChangeLine::Left, L"left"},
    };
    std::wstring counts;
    auto count = [&](const Count& c) {
        const auto n = std::count_if(plan.lines.begin(), plan.lines.end(),
                                     [&](const ChangeLine& l) { return l.kind == c.kind; });
        counts += text::join({(counts.empty() ? L"" : L", "), std::wstring(c.words), ": ",
                              text::dec(static_cast<long long>(n))});
    };
    if (plan.takeBack) {
        for (const Count& c : TakingBack) count(c);
    } else {
        for (const Count& c : Installing) count(c);
    }
    const size_t files = plan.lines.size();
    out.push_back(text::dec(static_cast<long long>(files)) +
                  (files == 1 ? L" file; " : L" files; ") + counts);
    for (const ChangeLine& line : plan.lines)
        out.push_back(text::join({line.name, ": ", LineWords(line)}));
    return out;
}
