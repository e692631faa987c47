#include "setup/InstallJournal.h"

#include <algorithm>
#include <map>

#include "platform/names.h"

#include "common/SafePath.h"
#include "platform/text.h"
#include "setup/Links.h"

namespace {

constexpr char Heading[] = "Quillet installation journal 1";

std::wstring InGame(const std::wstring& folder, const std::wstring& name) {
    return folder + L"\\" + name;
}

// The lines of `bytes`, without their ends.
std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> FieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool ParseNumber(const std::string& s, int base, long long max, long long& out) {
    if (s.empty() || s.size() > 12) return false;
    out = 0;
    for (char c : s) {
        char lower = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        int digit = lower >= '0' && lower <= '9'   ? lower - '0'
                    : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                   : base;
        if (digit >= base) return false;
        out = out * base + digit;
    }
    return out <= max;
}

}  // namespace

std::wstring WorkFolderOf(const std::wstring& folder) {
    return folder + L"\\" + WorkFolderName;
}

std::wstring JournalPathOf(const std::wstring& folder) {
    return WorkFolderOf(folder) + L"\\JOURNAL";
}

std::wstring KeepFolderOf(const std::wstring& folder, int keep) {
    return WorkFolderOf(folder) + L"\\K" + text::dec((keep - 1) / KeepsPerFolder);
}

std::wstring KeptFileOf(const std::wstring& folder, int keep) {
    return KeepFolderOf(folder, keep) + L"\\" + text::dec(keep);
}

std::wstring StagingFileOf(const std::wstring& folder, int worker) {
    return WorkFolderOf(folder) + L"\\N" + text::dec(worker);
}

std::string FormatJournal(const Journal& journal) {
    std::wstring name = journal.packageName;
    for (wchar_t& c : name) {
        if (c < L' ') c = L' ';
    }
    std::string out = std::string(Heading) + "\n" + "Package\t" + text::toUtf8(name) + "\n";
    for (const JournalTarget& t : journal.targets) {
        if (t.existed) {
            out += "Keep\t" + std::to_string(t.keep) + "\t" +
                   text::toUtf8(text::lower(text::hex(t.attributes))) + "\t" +
                   text::toUtf8(t.name) + "\n";
        } else {
            out += "Add\t" + text::toUtf8(t.name) + "\n";
        }
    }
    return out + "End\n";
}

bool ParseJournal(const std::string& bytes, Journal& journal, std::wstring& why) {
    journal = Journal{};
    std::vector<std::string> lines = LinesOf(bytes);
    if (lines.size() < 3 || lines[0] != Heading || lines.back() != "End") {
        why = L"it is not a whole journal";
        return false;
    }
    std::vector<std::string> package = FieldsOf(lines[1]);
    if (package.size() != 2 || package[0] != "Package") {
        why = L"it names no package";
        return false;
    }
    journal.packageName = text::fromUtf8(package[1]);
    int keeps = 0;
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        std::vector<std::string> f = FieldsOf(lines[i]);
        JournalTarget t;
        long long keep = 0, attributes = 0;
        if (f.size() == 4 && f[0] == "Keep" && ParseNumber(f[1], 10, 1'000'000, keep) &&
            keep == keeps + 1 && ParseNumber(f[2], 16, 0xffffffffLL, attributes)) {
            t = {text::fromUtf8(f[3]), true, static_cast<uint32_t>(attributes),
                 static_cast<int>(keep)};
            ++keeps;
        } else if (f.size() == 2 && f[0] == "Add") {
            t.name = text::fromUtf8(f[1]);
        } else {
            why = L"its line " + text::dec(static_cast<long long>(i + 1)) + L" cannot be read";
            return false;
        }
        // A journal is read from the game folder, where anyone may have written it:
        // it may name nothing outside that folder and nothing of the work folder.
        std::wstring refusal = RefusalOf(t.name);
        if (!refusal.empty()) {
            why = L"its line " + text::dec(static_cast<long long>(i + 1)) + L" ('" + t.name +
                  L"') was refused: " + refusal;
            return false;
        }
        journal.targets.push_back(std::move(t));
    }
    return true;
}

int Journal::keeps() const {
    int last = 0;
    for (const JournalTarget& t : targets) last = std::max(last, t.keep);
    return last;
}

sys::Status WriteJournal(const std::wstring& folder, const Journal& journal) {
    std::wstring draft = JournalPathOf(folder) + L".NEW";
    sys::Status st = sys::writeFileDurably(draft, FormatJournal(journal));
    if (st.ok()) st = MoveConfirmed(draft, JournalPathOf(folder));
    return st;
}

namespace {

// A change the system said it made, but which the disk does not show.
sys::Status NotDone(const std::wstring& what, const std::wstring& path) {
    const std::wstring cause = L"the system reported it done, but '" + path + L"' is still there";
    return sys::Status::failure(sys::errPathFileAccess,
                                L"Path/File access error: " + what + L": " + cause, cause);
}

sys::Status Moved(sys::Status st, const std::wstring& from, const std::wstring& to) {
    if (!st.ok()) return st;
    if (sys::fileExists(from)) return NotDone(L"moving '" + from + L"' to '" + to + L"'", from);
    if (!sys::fileExists(to)) {
        const std::wstring cause = L"the system reported it done, but '" + to + L"' is not there";
        return sys::Status::failure(
            sys::errPathFileAccess,
            L"Path/File access error: moving '" + from + L"' to '" + to + L"': " + cause, cause);
    }
    return st;
}

// Removes a file whose attributes are known.
sys::Status RemoveFileWith(const std::wstring& path, uint32_t attributes) {
    sys::Status st;
    if (attributes & sys::attrReadOnly) {
        st = sys::setAttributes(path, attributes & ~sys::attrReadOnly);
    }
    if (st.ok()) st = sys::deleteFile(path);
    if (st.ok() && sys::fileExists(path)) st = NotDone(L"removing '" + path + L"'", path);
    return st;
}

}  // namespace

sys::Status MoveConfirmed(const std::wstring& from, const std::wstring& to) {
    return Moved(sys::moveFile(from, to), from, to);
}

sys::Status ReplaceConfirmed(const std::wstring& from, const std::wstring& to) {
    return Moved(sys::replaceFile(from, to), from, to);
}

sys::Status RemoveFile(const std::wstring& path) {
    sys::FileInfo info;
    sys::Status st = sys::fileInfo(path, info);
    if (st.ok()) st = RemoveFileWith(path, info.attributes);
    return st;
}

std::vector<NotRestored> UndoInstallation(const std::wstring& folder, const Journal& journal) {
    std::vector<NotRestored> failed;
    for (auto t = journal.targets.rbegin(); t != journal.targets.rend(); ++t) {
        std::wstring target = InGame(folder, t->name);
        sys::Status st;
        if (!t->existed) {
            if (sys::fileExists(target)) st = RemoveFile(target);
        } else {
            std::wstring kept = KeptFileOf(folder, t->keep);
            if (sys::fileExists(kept)) {
                if (sys::fileExists(target)) st = RemoveFile(target);
                if (st.ok()) st = MoveConfirmed(kept, target);
            } else if (!sys::fileExists(target)) {
                st = sys::Status::failure(sys::errFileNotFound,
                                          L"its old file is neither there nor kept");
            }
            // The old file is back in its place: so are its attributes.
            sys::FileInfo now;
            if (st.ok()) st = sys::fileInfo(target, now);
            if (st.ok() && (now.attributes & sys::SettableAttributes) !=
                               (t->attributes & sys::SettableAttributes)) {
                st = sys::setAttributes(target, t->attributes);
            }
        }
        if (!st.ok()) failed.push_back({target, st.description});
    }
    return failed;
}

sys::Status RemoveTree(const std::wstring& path) {
    std::vector<sys::FolderEntry> entries;
    sys::Status st = sys::listEntries(path, entries);
    for (const sys::FolderEntry& e : entries) {
        if (!st.ok()) break;
        std::wstring inner = path + L"\\" + e.name;
        if ((e.attributes & sys::attrFolder) && (e.attributes & sys::attrLink)) {
            st = sys::Status::failure(sys::errPathFileAccess,
                                      L"Path/File access error: '" + inner + L"' is a link",
                                      L"it is a link");
        } else if (!(e.attributes & sys::attrFolder)) {
            st = RemoveFileWith(inner, e.attributes);
        } else {
            st = RemoveTree(inner);
        }
    }
    if (st.ok()) st = sys::removeDir(path);
    if (st.ok() && sys::folderExists(path))
        st = NotDone(L"removing the folder '" + path + L"'", path);
    return st;
}

namespace {

// What an installation that did not finish left in `folder`: Absent when there is
// no work folder; Cleanup when there is one without a journal (nothing in the game
// folder was changed, or the installation was complete); Unfinished with its
// journal read; Unreadable with the reason.
struct Leftover {
    enum Kind { Absent, Cleanup, Unfinished, Unreadable } kind = Absent;
    Journal journal;
    std::wstring why;
};

Leftover FindLeftover(const std::wstring& folder) {
    Leftover found;
    if (!sys::folderExists(WorkFolderOf(folder))) return found;
    if (!sys::fileExists(JournalPathOf(folder))) {
        found.kind = Leftover::Cleanup;
        return found;
    }
    // No journal the engine writes comes near this size.
    constexpr int64_t MaxJournalBytes = 64 << 20;
    int64_t length = 0;
    std::string bytes;
    sys::Status st = sys::readFileStart(JournalPathOf(folder), MaxJournalBytes, bytes, length);
    if (st.ok() && length > MaxJournalBytes) {
        st = sys::Status::failure(sys::errOverflow, L"it is too large");
    }
    found.kind = Leftover::Unreadable;
    if (!st.ok()) {
        found.why = st.description;
    } else if (ParseJournal(bytes, found.journal, found.why)) {
        found.kind = Leftover::Unfinished;
    }
    return found;
}

// Why the folder `path`, the entry `name` of the folder whose real path is
// `parentReal`, cannot be trusted: it, or anything in it, is a link. Empty when
// none is.
std::wstring LinkInTree(const std::wstring& path, const std::wstring& parentReal,
                        const std::wstring& name) {
    std::wstring why = LinkRefusalOf(path, parentReal, name, sys::attrFolder);
    if (!why.empty()) return L"'" + path + L"' is " + why;
    const std::wstring real = InRealFolder(parentReal, name);
    std::vector<sys::FolderEntry> entries;
    sys::listEntries(path, entries);  // what cannot be listed cannot be removed either
    for (const sys::FolderEntry& e : entries) {
        const std::wstring inner = path + L"\\" + e.name;
        if ((e.attributes & sys::attrFolder) && !(e.attributes & sys::attrLink)) {
            why = LinkInTree(inner, real, e.name);
            if (!why.empty()) return why;
        } else {
            why = LinkRefusalOf(inner, real, e.name, e.attributes);
            if (!why.empty()) return L"'" + inner + L"' is " + why;
        }
    }
    return L"";
}

// Why the targets of a journal cannot be trusted: one of them lies outside the
// game folder through a link on its way, or is itself a link. Empty when none is.
std::wstring LinkInTargets(const std::wstring& folder, const std::wstring& rootReal,
                           const Journal& journal) {
    std::map<std::wstring, std::wstring> folderReals;  // by the folder part of the name
    for (const JournalTarget& t : journal.targets) {
        size_t slash = t.name.rfind(L'\\');
        std::wstring inside = slash == std::wstring::npos ? L"" : t.name.substr(0, slash);
        auto known = folderReals.find(names::upper(inside));
        if (known == folderReals.end()) {
            std::wstring real;
            if (inside.empty()) {
                real = rootReal;
            } else if (!sys::realPath(InGame(folder, inside), real).ok()) {
                real.clear();  // no such folder: nothing there to touch
            }
            known = folderReals.emplace(names::upper(inside), real).first;
        }
        const std::wstring& real = known->second;
        const std::wstring target = InGame(folder, t.name);
        if (real.empty()) continue;
        if (!LiesIn(real, rootReal)) {
            return L"'" + target + L"' is reached through a link to '" + real + L"'";
        }
        sys::FileInfo info;
        if (!sys::fileInfo(target, info).ok()) continue;  // nothing there to touch
        const std::wstring leaf = slash == std::wstring::npos ? t.name : t.name.substr(slash + 1);
        std::wstring why = LinkRefusalOf(target, real, leaf, info.attributes);
        if (!why.empty()) return L"'" + target + L"' is " + why;
    }
    return L"";
}

}  // namespace

Recovery RecoverFolder(const std::wstring& folder) {
    Recovery r;
    std::wstring rootReal;
    const bool resolved =
        sys::folderExists(WorkFolderOf(folder)) && sys::realPath(folder, rootReal).ok();
    if (resolved) {
        r.why = LinkInTree(WorkFolderOf(folder), rootReal, WorkFolderName);
        if (!r.why.empty()) {
            r.outcome = Recovery::Untrusted;
            return r;
        }
    }
    Leftover left = FindLeftover(folder);
    r.packageName = left.journal.packageName;
    switch (left.kind) {
        case Leftover::Absent:
            return r;
        case Leftover::Unreadable:
            r.outcome = Recovery::Unreadable;
            r.why = left.why;
            return r;
        case Leftover::Unfinished:
            if (resolved) r.why = LinkInTargets(folder, rootReal, left.journal);
            if (!r.why.empty()) {
                r.outcome = Recovery::Untrusted;
                return r;
            }
            r.failed = UndoInstallation(folder, left.journal);
            if (!r.failed.empty()) {
                r.outcome = Recovery::NotUndone;
                return r;
            }
            break;
        case Leftover::Cleanup:
            break;
    }
    sys::Status st = RemoveWorkFolder(folder);
    if (!st.ok()) {
        r.outcome = Recovery::NotCleared;
        r.why = st.description;
    } else {
        r.outcome = left.kind == Leftover::Unfinished ? Recovery::Undone : Recovery::Cleared;
    }
    return r;
}

sys::Status RemoveWorkFolder(const std::wstring& folder) {
    std::wstring journal = JournalPathOf(folder);
    sys::Status st;
    if (sys::fileExists(journal)) st = RemoveFile(journal);
    if (st.ok()) st = RemoveTree(WorkFolderOf(folder));
    return st;
}
