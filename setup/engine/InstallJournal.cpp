#include "setup/engine/InstallJournal.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/names.h"

#include "common/SafePath.h"
#include "platform/text.h"
#include "setup/engine/Links.h"
#include "setup/engine/RecordFolder.h"
#include "setup/engine/TextLines.h"

namespace {

constexpr char Heading[] = "Quillet installation journal 2";

std::wstring InGame(const std::wstring& folder, const std::wstring& name) {
    return text::join({folder, "\\", name});
}

}  // namespace

std::wstring WorkFolderOf(const std::wstring& folder) {
    return text::join({folder, "\\", WorkFolderName});
}

std::wstring JournalPathOf(const std::wstring& folder) {
    return text::join({WorkFolderOf(folder), "\\JOURNAL"});
}

std::wstring KeepFolderOf(const std::wstring& folder, int keep) {
    return KeepFolderIn(WorkFolderOf(folder), keep);
}

std::wstring KeptFileOf(const std::wstring& folder, int keep) {
    return KeptFileIn(WorkFolderOf(folder), keep);
}

std::wstring StagingFileOf(const std::wstring& folder, int worker) {
    return text::join({WorkFolderOf(folder), L"\\N", text::dec(worker)});
}

std::wstring HashLogOf(const std::wstring& folder, int worker) {
    return text::join({WorkFolderOf(folder), "\\H", text::dec(worker)});
}

namespace {

constexpr char FirstHeading[] = "Quillet installation journal 1";

std::string FileText(const std::optional<RecordedFile>& f) {
    return f ? FileFields(*f) : "-\t-";
}

// The file an installation puts at a target: its size and digest, its size
// alone ("<size>\t-"), or nothing known ("-\t-").
std::string PutText(const JournalTarget& t) {
    return t.file || t.size < 0 ? FileText(t.file) : text::join({std::to_string(t.size), "\t-"});
}

// A file's size and digest, or none for "-" in both.
bool ReadFileText(const std::string& size, const std::string& sha,
                  std::optional<RecordedFile>& file) {
    file.reset();
    if (size == "-" && sha == "-") return true;
    RecordedFile read;
    if (!ParseFileFields(size, sha, read)) return false;
    file = read;
    return true;
}

// The fields PutText writes.
bool ReadPutText(const std::string& size, const std::string& sha, JournalTarget& t) {
    long long n = 0;
    if (sha == "-" && size != "-" && ParseNumber(size, 10, 999'999'999'999LL, n)) {
        t.size = n;
        return true;
    }
    return ReadFileText(size, sha, t.file);
}

bool ParseCount(const std::string& s, int& n) {
    long long v = 0;
    if (!ParseNumber(s, 10, 1'000'000'000, v)) return false;
    n = static_cast<int>(v);
    return true;
}

// A target line of a journal of the first form: its kept files are numbered
// from 1 in the work folder.
bool ParseFirstForm(const std::vector<std::string>& f, JournalTarget& t, int& keeps) {
    if (f.size() == 4 && f[0] == "Keep" && ParseCount(f[1], t.keep) && t.keep == keeps + 1 &&
        ParseAttributesField(f[2], t.attributes)) {
        t.kind = JournalTarget::Keep;
        t.name = text::fromUtf8(f[3]);
        ++keeps;
        return true;
    }
    if (f.size() == 2 && f[0] == "Add") {
        t.name = text::fromUtf8(f[1]);
        return true;
    }
    return false;
}

// A target line of this form. An installation's kept numbers rise line by line
// (they continue the record's); a take-back's work keeps are numbered from 1.
bool ParseLine(const std::vector<std::string>& f, JournalTarget& t, int& lastKeep, int& workKeeps) {
    const size_t n = f.size();
    bool read = false;
    if (n == 4 && f[0] == "Add") {
        t.kind = JournalTarget::Add;
        read = ReadPutText(f[1], f[2], t);
    } else if (n == 6 && f[0] == "Keep") {
        t.kind = JournalTarget::Keep;
        read = ParseCount(f[1], t.keep) && t.keep > lastKeep &&
               ParseAttributesField(f[2], t.attributes) && ReadPutText(f[3], f[4], t);
        lastKeep = t.keep;
    } else if (n == 9 && f[0] == "Restore") {
        std::optional<RecordedFile> restored;
        t.kind = JournalTarget::Restore;
        read = ParseCount(f[1], t.keep) && t.keep > 0 && ParseCount(f[2], t.workKeep) &&
               t.workKeep == workKeeps + 1 && ParseAttributesField(f[3], t.attributes) &&
               ReadFileText(f[4], f[5], t.file) && t.file && ReadFileText(f[6], f[7], restored) &&
               restored;
        if (read) t.restored = *restored;
        ++workKeeps;
    } else if (n == 5 && f[0] == "Under") {
        t.kind = JournalTarget::Under;
        read = ParseCount(f[1], t.keep) && t.keep > lastKeep && ReadFileText(f[2], f[3], t.file) &&
               t.file;
        lastKeep = t.keep;
    } else if (n == 6 && f[0] == "Remove") {
        t.kind = JournalTarget::Remove;
        read = ParseCount(f[1], t.workKeep) && t.workKeep == workKeeps + 1 &&
               ParseAttributesField(f[2], t.attributes) && ReadFileText(f[3], f[4], t.file) &&
               t.file;
        ++workKeeps;
    }
    if (read) t.name = text::fromUtf8(f[n - 1]);
    return read;
}

}  // namespace

std::string HashLogLine(size_t target, const RecordedFile& file) {
    return text::join({std::to_string(target), "\t", FileText(file), "\n"});
}

std::string FormatJournal(const Journal& journal) {
    std::string out = text::join({Heading, "\n", (journal.takeBack ? "TakeBack\t" : "Install\t"),
                                  std::to_string(journal.record), "\t",
                                  text::toUtf8(OneLine(journal.packageName)), "\n"});
    for (const JournalTarget& t : journal.targets) {
        const std::string name = text::toUtf8(t.name);
        switch (t.kind) {
            case JournalTarget::Add:
                out += text::join({"Add\t", PutText(t), "\t", name, "\n"});
                break;
            case JournalTarget::Keep:
                out +=
                    text::join({"Keep\t", std::to_string(t.keep), "\t",
                                AttributesField(t.attributes), "\t", PutText(t), "\t", name, "\n"});
                break;
            case JournalTarget::Restore:
                out += text::join({"Restore\t", std::to_string(t.keep), "\t",
                                   std::to_string(t.workKeep), "\t", AttributesField(t.attributes),
                                   "\t", FileText(t.file), "\t", FileText(t.restored), "\t", name,
                                   "\n"});
                break;
            case JournalTarget::Remove:
                out += text::join({"Remove\t", std::to_string(t.workKeep), "\t",
                                   AttributesField(t.attributes), "\t", FileText(t.file), "\t",
                                   name, "\n"});
                break;
            case JournalTarget::Under:
                out += text::join(
                    {"Under\t", std::to_string(t.keep), "\t", FileText(t.file), "\t", name, "\n"});
                break;
        }
    }
    out += "End\n";
    return out;
}

bool ParseJournal(const std::string& bytes, Journal& journal, std::wstring& why) {
    journal = Journal{};
    std::vector<std::string> lines = LinesOf(bytes);
    const bool first = !lines.empty() && lines[0] == FirstHeading;
    if (lines.size() < 3 || (!first && lines[0] != Heading) || lines.back() != "End") {
        why = L"it is incomplete: the earlier run was cut off while it wrote it";
        return false;
    }
    std::vector<std::string> head = FieldsOf(lines[1]);
    if (first) {
        if (head.size() != 2 || head[0] != "Package") {
            why = L"it names no package";
            return false;
        }
        journal.form = 1;
        journal.packageName = text::fromUtf8(head[1]);
    } else {
        if (head.size() != 3 || (head[0] != "Install" && head[0] != "TakeBack") ||
            !ParseCount(head[1], journal.record)) {
            why = L"it names no package";
            return false;
        }
        journal.takeBack = head[0] == "TakeBack";
        journal.packageName = text::fromUtf8(head[2]);
    }
    int keeps = 0, workKeeps = 0;
    std::set<int> restored;
    std::set<std::wstring> named;
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        std::vector<std::string> f = FieldsOf(lines[i]);
        JournalTarget t;
        bool read = first ? ParseFirstForm(f, t, keeps) : ParseLine(f, t, keeps, workKeeps);
        // A take-back only restores and removes; an installation adds and keeps,
        // and an update also takes back the files its new version no longer has
        // (a journal written before updates did has none of those). Each kept
        // file is restored once.
        if (read && !first) {
            read = (!journal.takeBack || t.takenBack()) &&
                   (t.kind != JournalTarget::Restore || restored.insert(t.keep).second);
        }
        if (!read) {
            why = text::join(
                {"its line ", text::dec(static_cast<long long>(i + 1)), " cannot be read"});
            return false;
        }
        // A journal is read from the game folder, where anyone may have written it:
        // it may name nothing outside that folder and nothing of the work folder.
        // Each target has one line: a second would undo a file twice over.
        std::wstring refusal = RefusalOf(t.name);
        if (refusal.empty() && !named.insert(names::upper(t.name)).second) {
            refusal = L"an earlier line names the same file";
        }
        if (!refusal.empty()) {
            why = text::join({"its line ", text::dec(static_cast<long long>(i + 1)), " ('", t.name,
                              "') was refused: ", refusal});
            return false;
        }
        journal.targets.push_back(std::move(t));
    }
    return true;
}

int Journal::keeps() const {
    int last = 0;
    for (const JournalTarget& t : targets) last = std::max(last, form == 1 ? t.keep : t.workKeep);
    return last;
}

std::wstring Journal::keptFileOf(const std::wstring& folder, const JournalTarget& target) const {
    if (form == 1) return KeptFileOf(folder, target.keep);
    if (target.takenBack()) return KeptFileOf(folder, target.workKeep);
    return RecordKeptFileOf(folder, target.keep);
}

sys::Status WriteJournal(const std::wstring& folder, const Journal& journal) {
    std::wstring draft = text::join({JournalPathOf(folder), ".NEW"});
    sys::Status st = sys::writeFileDurably(draft, FormatJournal(journal));
    if (st.ok()) st = MoveConfirmed(draft, JournalPathOf(folder));
    return st;
}

namespace {

// The digest of the file at `path`, or none when there is no file to read.
std::optional<RecordedFile> Contents(const std::wstring& path) {
    std::optional<RecordedFile> now;
    HashIfThere(path, now);
    return now;
}

// The files the workers' hash logs name, by their target's index. A line cut
// short by a kill is no line.
std::map<size_t, RecordedFile> ReadHashLogs(const std::wstring& folder) {
    std::map<size_t, RecordedFile> files;
    std::vector<sys::FolderEntry> entries;
    sys::listEntries(WorkFolderOf(folder), entries);
    for (const sys::FolderEntry& e : entries) {
        if (e.name.size() < 2 || e.name[0] != L'H') continue;
        std::string bytes;
        if (!sys::readFile(text::join({WorkFolderOf(folder), "\\", e.name}), bytes).ok()) continue;
        if (!bytes.empty() && bytes.back() != '\n') bytes.erase(bytes.rfind('\n') + 1);
        for (const std::string& line : LinesOf(bytes)) {
            std::vector<std::string> f = FieldsOf(line);
            long long target = 0;
            std::optional<RecordedFile> file;
            if (f.size() == 3 && ParseNumber(f[0], 10, 1'000'000, target) &&
                ReadFileText(f[1], f[2], file) && file) {
                files[static_cast<size_t>(target)] = *file;
            }
        }
    }
    return files;
}

sys::Status Refused(const std::wstring& why) {
    return sys::Status::failure(sys::errPathFileAccess, why, why);
}

// The old file back in its place, with its attributes.
sys::Status WithAttributes(const std::wstring& target, uint32_t attributes) {
    sys::FileInfo now;
    sys::Status st = sys::fileInfo(target, now);
    if (st.ok() &&
        (now.attributes & sys::SettableAttributes) != (attributes & sys::SettableAttributes)) {
        st = sys::setAttributes(target, attributes);
    }
    return st;
}

// An installation's change of one target undone. The target is removed or
// replaced only when it holds the file the installation put there (as far as
// the journal and the hash logs know it: its digest, or else its size) or the
// old file; any other file is the player's, and stays (`left`).
sys::Status UndoPut(const std::wstring& folder, const Journal& journal, const JournalTarget& t,
                    const std::optional<RecordedFile>& put, bool& left) {
    const std::wstring target = InGame(folder, t.name);
    if (!sys::fileExists(target)) {
        if (!t.existed()) return sys::Status::success();
        const std::wstring kept = journal.keptFileOf(folder, t);
        if (!sys::fileExists(kept)) {
            return sys::Status::failure(sys::errFileNotFound,
                                        "its old file is neither there nor kept");
        }
        sys::Status st = MoveConfirmed(kept, target);
        return st.ok() ? WithAttributes(target, t.attributes) : st;
    }
    const std::wstring kept = t.existed() ? journal.keptFileOf(folder, t) : L"";
    const bool keptThere = t.existed() && sys::fileExists(kept);
    if (t.existed() && !keptThere) return WithAttributes(target, t.attributes);  // never replaced
    if (put || t.size >= 0) {
        sys::FileInfo info;
        const bool ours = put ? Contents(target) == put
                              : sys::fileInfo(target, info).ok() && info.length == t.size;
        if (!ours && (!keptThere || Contents(target) != Contents(kept))) {
            if (!keptThere) {
                left = true;
                return sys::Status::success();
            }
            return Refused(text::join(
                {"it is not the file the installation put there, and the installer keeps "
                 "the file it replaced as '",
                 kept, "'"}));
        }
    }
    sys::Status st = RemoveFile(target);
    if (st.ok() && keptThere) st = MoveConfirmed(kept, target);
    if (st.ok() && keptThere) st = WithAttributes(target, t.attributes);
    return st;
}

// An update's new file for a name that a later package holds, written as that
// package's kept file, removed again: the record before the commit names no
// file of that number. Any other file there is not the update's, and stays.
sys::Status UndoUnder(const std::wstring& folder, const JournalTarget& t, bool& left) {
    const std::wstring kept = RecordKeptFileOf(folder, t.keep);
    if (!sys::fileExists(kept)) return sys::Status::success();
    if (Contents(kept) != t.file) {
        left = true;
        return sys::Status::success();
    }
    return RemoveFile(kept);
}

// The kept file at `path`, if it is there, no longer read-only.
sys::Status KeptWritable(const std::wstring& path) {
    sys::FileInfo info;
    if (!sys::fileInfo(path, info).ok() || !(info.attributes & sys::attrReadOnly)) {
        return sys::Status::success();
    }
    return sys::setAttributes(path, info.attributes & ~sys::attrReadOnly);
}

// A take-back's change of one target undone: the package's file, kept in the
// work folder, back in its place, and a file it put back returned to the
// record folder. Only the files the journal names are moved, and a target only
// when it holds the package's file or the one the take-back put back: a kept
// file lost before the take-back (its place in the record folder empty) tells
// nothing of what the target holds.
sys::Status UndoTakeBack(const std::wstring& folder, const Journal& journal, const JournalTarget& t,
                         bool& left) {
    const std::wstring target = InGame(folder, t.name);
    const std::wstring taken = journal.keptFileOf(folder, t);
    const std::wstring recorded = RecordKeptFileOf(folder, t.keep);
    const std::optional<RecordedFile> now = Contents(target);
    if (!sys::fileExists(taken)) {
        // Not yet taken away, or back already: the target holds the package's
        // file, with its attributes once more (an undo cut short may have
        // moved it back without them, R5).
        if (now == t.file) return WithAttributes(target, t.attributes);
        return sys::Status::failure(sys::errFileNotFound,
                                    "the package's file is neither there nor kept");
    }
    if (sys::fileExists(target)) {
        if (t.kind == JournalTarget::Restore && !sys::fileExists(recorded) && now == t.restored) {
            sys::Status st = MoveConfirmed(target, recorded);
            if (!st.ok()) return st;
        } else if (now == t.file) {
            // Kept by a second name: the target is still the package's file.
            return RemoveFile(taken);
        } else {
            left = true;
            return Refused(
                text::join({"it is not a file the take-back put there, and the installer keeps the "
                            "package's file as '",
                            taken, "'"}));
        }
    }
    sys::Status st = MoveConfirmed(taken, target);
    return st.ok() ? WithAttributes(target, t.attributes) : st;
}

}  // namespace

std::vector<NotRestored> UndoInstallation(const std::wstring& folder, const Journal& journal,
                                          std::vector<std::wstring>* left) {
    std::vector<NotRestored> failed;
    const std::map<size_t, RecordedFile> logged =
        journal.takeBack ? std::map<size_t, RecordedFile>{} : ReadHashLogs(folder);
    for (size_t i = journal.targets.size(); i-- > 0;) {
        const JournalTarget& t = journal.targets[i];
        std::optional<RecordedFile> put = t.file;
        if (auto found = logged.find(i); !put && found != logged.end()) put = found->second;
        bool leftThere = false;
        sys::Status st = t.takenBack() ? UndoTakeBack(folder, journal, t, leftThere)
                         : t.kind == JournalTarget::Under
                             ? UndoUnder(folder, t, leftThere)
                             : UndoPut(folder, journal, t, put, leftThere);
        // A kept file is never read-only (R4), also once it is back from the
        // target, where it had its own attributes.
        if (st.ok() && t.kind == JournalTarget::Restore) {
            st = KeptWritable(RecordKeptFileOf(folder, t.keep));
        }
        // An update's file under a later package's is changed in the record folder.
        const std::wstring changed = t.kind == JournalTarget::Under
                                         ? RecordKeptFileOf(folder, t.keep)
                                         : InGame(folder, t.name);
        if (!st.ok()) {
            failed.push_back({changed, st.description()});
        } else if (leftThere && left) {
            left->push_back(changed);
        }
    }
    return failed;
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
        st = sys::Status::failure(sys::errOverflow, "it is too large");
    }
    found.kind = Leftover::Unreadable;
    if (!st.ok()) {
        found.why = st.description();
    } else if (ParseJournal(bytes, found.journal, found.why)) {
        found.kind = Leftover::Unfinished;
    }
    return found;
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
            return text::join({"'", target, "' is reached through a link to '", real, "'"});
        }
        sys::FileInfo info;
        if (!sys::fileInfo(target, info).ok()) continue;  // nothing there to touch
        const std::wstring leaf = slash == std::wstring::npos ? t.name : t.name.substr(slash + 1);
        std::wstring why = LinkRefusalOf(target, real, leaf, info.attributes);
        if (!why.empty()) return text::join({"'", target, "' is ", why});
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
        // The kept files of an installation are in the record folder.
        if (r.why.empty() && sys::folderExists(RecordFolderOf(folder))) {
            r.why = LinkInTree(RecordFolderOf(folder), rootReal, RecordFolderName);
        }
        if (!r.why.empty()) {
            r.outcome = Recovery::Untrusted;
            return r;
        }
    }
    Leftover left = FindLeftover(folder);
    r.packageName = left.journal.packageName;
    r.takeBack = left.journal.takeBack;
    InstallRecord record;
    std::wstring recordWhy;
    const RecordState recorded =
        left.kind == Leftover::Absent ? RecordState::Absent : ReadRecord(folder, record, recordWhy);
    if (recorded == RecordState::Damaged) {
        r.outcome = Recovery::Unreadable;
        r.unreadable = RecordPathOf(folder);
        r.why = recordWhy;
        return r;
    }
    // A transaction whose record was written was committed: what is left of it
    // is its clean-up.
    const bool committed = left.kind == Leftover::Unfinished && left.journal.form == 2 &&
                           recorded == RecordState::Read && record.number == left.journal.record;
    switch (left.kind) {
        case Leftover::Absent:
            // What a recovery cut short may have left of a record folder.
            if (sys::Status st = RemoveUnrecordedFolder(folder); !st.ok()) {
                r.outcome = Recovery::NotCleared;
                r.why = st.description();
            }
            return r;
        case Leftover::Unreadable:
            r.outcome = Recovery::Unreadable;
            r.unreadable = JournalPathOf(folder);
            r.why = left.why;
            return r;
        case Leftover::Unfinished:
            if (committed) break;
            if (resolved) r.why = LinkInTargets(folder, rootReal, left.journal);
            if (!r.why.empty()) {
                r.outcome = Recovery::Untrusted;
                return r;
            }
            r.failed = UndoInstallation(folder, left.journal, &r.left);
            if (!r.failed.empty()) {
                r.outcome = Recovery::NotUndone;
                return r;
            }
            break;
        case Leftover::Cleanup:
            break;
    }
    // The journal goes first, and the work folder last: a recovery cut short
    // after the journal is finished by the next one as a clean-up.
    sys::Status st;
    if (!committed && sys::fileExists(RecordDraftOf(folder)))
        st = RemoveFile(RecordDraftOf(folder));
    if (st.ok() && sys::fileExists(JournalPathOf(folder))) st = RemoveFile(JournalPathOf(folder));
    if (st.ok()) {
        st = recorded == RecordState::Absent ? RemoveUnrecordedFolder(folder)
                                             : SettleRecordFolder(folder, record, 1);
    }
    if (st.ok()) st = RemoveWorkFolder(folder);
    if (!st.ok()) {
        r.outcome = Recovery::NotCleared;
        r.why = st.description();
    } else {
        r.outcome =
            left.kind == Leftover::Unfinished && !committed ? Recovery::Undone : Recovery::Cleared;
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
