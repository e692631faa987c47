#include "setup/engine/RecordFolder.h"

#include <set>

#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/FileSteps.h"
#include "setup/engine/KeepFolders.h"
#include "setup/engine/Links.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/engine/TaskRunner.h"
#include "setup/engine/TextLines.h"

namespace {

// Whether `path` leads to the file `program` (through any spelling or link).
bool IsFileOf(const std::wstring& path, const std::wstring& program) {
    std::wstring a, b;
    return !path.empty() && sys::realPath(path, a).ok() && sys::realPath(program, b).ok() &&
           names::same(a, b);
}

// The record folder of `folder` emptied but for the take-back program, which
// runs from it and cannot remove itself (Windows and Wine refuse to delete a
// running program); RECORD goes last. Without its record the folder is then
// one that the next run of Setup in the game folder removes, program and all
// (RemoveUnrecordedFolder), unless the copy the program handed the take-back
// to removes both first (sys::removeAfterStarter).
sys::Status EmptyAroundProgram(const std::wstring& folder) {
    const std::wstring root = RecordFolderOf(folder);
    std::vector<sys::FolderEntry> entries;
    sys::Status st = sys::listEntries(root, entries);
    for (const sys::FolderEntry& e : entries) {
        const std::wstring path = text::join({root, "\\", e.name});
        if (!st.ok()) break;
        if (names::same(e.name, L"SETUP.EXE") || names::same(e.name, L"RECORD")) continue;
        st = (e.attributes & sys::attrFolder) ? RemoveTree(path) : RemoveFile(path);
    }
    if (!st.ok() || !sys::fileExists(RecordPathOf(folder))) return st;
    return RemoveFile(RecordPathOf(folder));
}

// Why the record folder cannot be trusted with `change`: it or one of its own
// entries is a link, or the way to one of the kept files it names is.
std::wstring LinkInChange(const std::wstring& folder, const RecordChange& change) {
    std::wstring why = LinkInRecordFolder(folder, false);
    std::wstring rootReal;
    if (!why.empty() || !sys::realPath(folder, rootReal).ok()) return why;
    for (const std::vector<int>* keeps : {&change.taken, &change.dropped}) {
        for (int keep : *keeps) {
            why = LinkOnTheWay(folder, rootReal, RecordKeptNameOf(keep));
            if (!why.empty()) return why;
        }
    }
    return why;
}

// The kept files `change` drops removed, where they are there, and then each
// keep folder that held one of its kept files, if nothing is left in it.
sys::Status SettleChange(const std::wstring& folder, const RecordChange& change) {
    sys::Status st;
    std::set<std::wstring> keepFolders;
    for (int keep : change.taken) keepFolders.insert(RecordKeepFolderOf(folder, keep));
    for (int keep : change.dropped) {
        keepFolders.insert(RecordKeepFolderOf(folder, keep));
        const std::wstring kept = RecordKeptFileOf(folder, keep);
        if (st.ok() && sys::fileExists(kept)) st = RemoveFile(kept);
    }
    for (const std::wstring& path : keepFolders) {
        std::vector<sys::FolderEntry> left;
        if (st.ok() && sys::listEntries(path, left).ok() && left.empty()) st = sys::removeDir(path);
    }
    return st;
}

// The kept files that `record` does not name removed from every keep folder
// (each on a worker), each keep folder with nothing left in it too, and what a
// clean-up cut short left of a draft.
sys::Status SettleKeepFolders(const std::wstring& folder, const InstallRecord& record,
                              int workers) {
    const std::wstring root = RecordFolderOf(folder);
    std::set<int> named;
    for (const RecordedPackage& p : record.packages) {
        for (const RecordedTarget& t : p.targets) {
            if (t.replaced) named.insert(t.keep);
        }
    }
    std::vector<sys::FolderEntry> entries;
    sys::Status st = sys::listEntries(root, entries);
    if (!st.ok()) return st;
    std::vector<std::wstring> keepFolders;
    for (const sys::FolderEntry& e : entries) {
        long long n = 0;
        if ((e.attributes & sys::attrFolder) && !(e.attributes & sys::attrLink) &&
            e.name.size() > 1 && e.name[0] == L'K' &&
            ParseNumber(text::toUtf8(e.name.substr(1)), 10, 1'000'000'000, n)) {
            keepFolders.push_back(text::join({root, "\\", e.name}));
        } else if (names::same(e.name, L"RECORD.NEW") || names::same(e.name, L"SETUP.EXE.NEW")) {
            st = RemoveFile(text::join({root, "\\", e.name}));
            if (!st.ok()) return st;
        }
    }
    // Each keep folder on a worker: its files that the record does not name go,
    // and then the folder too, if nothing is left in it.
    st = RunTasks(workers, keepFolders.size(), [&](size_t i, int, int&) {
        std::vector<sys::FolderEntry> kept;
        sys::Status listed = sys::listEntries(keepFolders[i], kept);
        size_t left = kept.size();
        for (const sys::FolderEntry& e : kept) {
            long long n = 0;
            if (!listed.ok()) break;
            if (!(e.attributes & sys::attrFolder) &&
                ParseNumber(text::toUtf8(e.name), 10, 1'000'000'000, n) &&
                !named.count(static_cast<int>(n))) {
                listed = RemoveFile(text::join({keepFolders[i], "\\", e.name}));
                --left;
            }
        }
        if (listed.ok() && left == 0) listed = sys::removeDir(keepFolders[i]);
        return listed;
    });
    return st;
}

}  // namespace

sys::Status SettleRecordFolder(const std::wstring& folder, const InstallRecord& record, int workers,
                               const RecordChange* change) {
    const std::wstring root = RecordFolderOf(folder);
    if (std::wstring why = change ? LinkInChange(folder, *change) : LinkInRecordFolder(folder);
        !why.empty()) {
        return Untrusted(why);
    }
    // The list of installed programs first: an entry whose package is gone goes
    // before the program its command would run.
    sys::Status st = SyncProgramEntries(
        folder, record, change && !record.packages.empty() ? &change->packages : nullptr);
    if (!st.ok() || !sys::folderExists(root)) return st;
    if (record.packages.empty()) {
        // The program in the folder may be running: this one, or the one this
        // is a copy of, whose file goes once it has ended.
        const std::wstring program = TakeBackProgramOf(folder);
        if (IsFileOf(sys::exePath(), program)) return EmptyAroundProgram(folder);
        if (!IsFileOf(sys::starterPath(), program)) return RemoveTree(root);
        st = EmptyAroundProgram(folder);
        if (st.ok()) sys::removeAfterStarter(program);
        return st;
    }
    st = change ? SettleChange(folder, *change) : SettleKeepFolders(folder, record, workers);
    // The program that the entries' commands run (where the running program's
    // own file is there to be copied: on Windows it always is).
    if (st.ok() && sys::fileExists(sys::exePath())) {
        st = sys::copyOwnProgram(TakeBackProgramOf(folder));
    }
    // The readme, whole: a readme cut short by a kill is written again.
    std::string readme;
    if (st.ok() &&
        (!sys::readFile(RecordReadmeOf(folder), readme).ok() || readme != RecordReadmeText())) {
        st = sys::writeFileDurably(RecordReadmeOf(folder), RecordReadmeText());
    }
    return st;
}

sys::Status RemoveUnrecordedFolder(const std::wstring& folder) {
    const std::wstring root = RecordFolderOf(folder);
    if (!sys::folderExists(root) || sys::fileExists(RecordPathOf(folder)) ||
        !LinkInRecordFolder(folder).empty()) {
        return sys::Status::success();
    }
    std::vector<sys::FolderEntry> entries;
    sys::Status st = sys::listEntries(root, entries);
    for (const sys::FolderEntry& e : entries) {
        if (!st.ok()) break;
        if (!(e.attributes & sys::attrFolder)) continue;
        std::vector<sys::FolderEntry> kept;
        st = sys::listEntries(text::join({root, "\\", e.name}), kept);
        if (st.ok() && !kept.empty()) return sys::Status::success();
    }
    return st.ok() ? RemoveTree(root) : st;
}

std::string RecordReadmeText() {
    return "This folder belongs to the add-ons installed into the game folder around it.\r\n"
           "\r\n"
           "It holds the game's own files (and other add-ons' files) that they replaced, and\r\n"
           "the record of what each one installed, so that any of them can be taken back out\r\n"
           "with the files it replaced put back: open Windows' list of installed programs\r\n"
           "(Settings, Apps), pick the add-on and choose Uninstall, or start SETUP.EXE in\r\n"
           "this folder with the word remove (SETUP.EXE remove).\r\n"
           "\r\n"
           "Do not delete, move or change this folder or anything in it: without it, the\r\n"
           "files the add-ons replaced cannot be put back. Taking back the last add-on\r\n"
           "removes it.\r\n";
}
