#include "setup/engine/InstallTransaction.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/crc32.h"
#include "platform/forms.h"
#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/Links.h"
#include "setup/engine/TakeBack.h"
#include "setup/engine/TaskRunner.h"

namespace {

using Hold = std::lock_guard<sys::Mutex>;

// "sub/x.ar" -> "sub\x.ar": the name with its parts joined by "\".
std::wstring Normalized(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return name;
}

}  // namespace

struct InstallTransaction::Shared {
    TaskRunner runner;       // a task for each target
    std::vector<News> news;  // guarded by the runner's lock, as are the two below
    size_t read = 0;         // news taken by the window thread
    bool woken = false;      // the window thread has been woken for news it has not taken
    // Each worker's hash log, open while the work runs.
    std::vector<std::unique_ptr<sys::FileWriter>> logs;
};

InstallTransaction::InstallTransaction(std::wstring folder, RecordedPackage package, int workers)
    : Transaction(std::move(folder), "InstallTransaction", workers),
      package_(std::move(package)),
      workerCount_(std::max(1, workers)),
      shared_(std::make_unique<Shared>()) {
    journal_.packageName = package_.name;
}

InstallTransaction::InstallTransaction(std::wstring folder, std::wstring packageName, int workers)
    : InstallTransaction(std::move(folder),
                         RecordedPackage{std::move(packageName), L"", 0, L"", {}, {}, {}},
                         workers) {}

InstallTransaction::~InstallTransaction() = default;

sys::Status InstallTransaction::prepare(const std::vector<Entry>& entries) {
    expect({Phase::Planned}, "prepare");
    sys::Status st = onDisk();
    phase_ = Phase::Refused;
    if (!st.ok()) return st;
    entries_ = entries;
    sources_.assign(entries.size(), {});
    for (size_t i = 0; i < entries.size(); ++i) {
        // A packed file has no attributes of its own.
        if (entries[i].span.length >= 0) {
            sources_[i].length = entries[i].span.length;
            continue;
        }
        st = sys::fileInfo(entries[i].source, sources_[i]);
        if (st.ok() && entries[i].recorded) {
            st =
                Verify(L"file", entries[i].name, sources_[i].length, nullptr, *entries[i].recorded);
        }
        if (!st.ok()) {
            failedEntry_ = static_cast<int>(i);
            return st;
        }
    }
    st = readRecord();
    if (st.ok()) st = resolveTargets();
    if (st.ok()) st = planUpdate();
    if (st.ok()) st = writeJournal(L"the installation");  // R3
    if (!st.ok()) return st;
    // With the journal on the disk, the folders the old files are kept in: a
    // failure from here on is rolled back like one of the copies (R3).
    phase_ = Phase::Failed;
    if (!sys::folderExists(RecordFolderOf(folder_))) st = sys::makeDir(RecordFolderOf(folder_));
    // An update's dropped files are kept in the work folder while it runs.
    for (int keep = 1; st.ok() && keep <= journal_.keeps(); keep += KeepsPerFolder) {
        st = sys::makeDir(KeepFolderOf(folder_, keep));
    }
    for (const JournalTarget& t : journal_.targets) {
        if (!st.ok()) return st;
        const std::wstring keeps = RecordKeepFolderOf(folder_, t.keep);
        const bool writes = t.kind == JournalTarget::Keep || t.kind == JournalTarget::Under;
        if (writes && !sys::folderExists(keeps)) {
            st = sys::makeDir(keeps);
            if (st.ok()) madeKeepFolders_.push_back(keeps);
        }
    }
    if (st.ok()) phase_ = Phase::Prepared;
    return st;
}

// The record as it is, with the package taken out of it when this is an
// update. A record that cannot be read is not written over: the files it
// keeps could not be put back any more.
sys::Status InstallTransaction::readRecord() {
    std::wstring why;
    if (ReadRecord(folder_, record_, why) == RecordState::Damaged) {
        return sys::Status::failure(
            sys::errPathFileAccess,
            text::join({DamagedRecordText(folder_, why),
                        " The installer does not install over it, so that the "
                        "game's files it keeps can still be put back. To "
                        "install anyway, ",
                        SetRecordAsideText(folder_)}));
    }
    place_ = record_.find(package_.name);
    TakenOut out = TakeOutForUpdate(record_, package_.name);
    for (RecordedTarget& t : out.newest) {
        std::wstring key = names::upper(t.name);
        kept_.emplace(std::move(key), std::move(t));
    }
    for (RecordedTarget& t : out.covered) {
        std::wstring key = names::upper(t.name);
        covered_.emplace(std::move(key), std::move(t));
    }
    // The later packages, the newest first, so that the nearest one stays.
    for (size_t p = record_.packages.size(); place_ >= 0 && p-- > static_cast<size_t>(place_);) {
        const std::vector<RecordedTarget>& targets = record_.packages[p].targets;
        for (size_t j = 0; j < targets.size(); ++j) {
            later_[names::upper(targets[j].name)] = {static_cast<int>(p), static_cast<int>(j)};
        }
    }
    journal_.record = record_.number + 1;
    return sys::Status::success();
}

// Finds out, from one listing of each folder the package writes to, which targets
// exist and under which names and attributes. A target that exists keeps its
// name on the disk (also when the entry names it in other letters or by its
// short name), as a copy over it would.
sys::Status InstallTransaction::resolveTargets() {
    std::map<std::wstring, size_t> byKey;
    struct Listing {
        std::map<std::wstring, sys::FolderEntry> names;  // by name and short name, in capitals
        size_t folder;                                   // its real path, in folderReals_
    };
    std::map<std::wstring, Listing> listings;
    int keeps = record_.lastKeep;
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::wstring name = Normalized(entries_[i].name);
        std::wstring key = names::upper(name);
        auto same = byKey.find(key);
        if (same != byKey.end()) {
            JournalTarget& planned = journal_.targets[same->second];
            const Target& first = targets_[same->second];
            const Entry& earlier = entries_[static_cast<size_t>(first.entries.front())];
            // Two different files for one target (recorded so, or of two sizes
            // on a volume that tells the names apart): which one the package
            // means cannot be told, nor which one a recovery would find there.
            // The package was made so, and a new download does not mend it.
            const bool twoRecorded =
                planned.file && entries_[i].recorded && *planned.file != *entries_[i].recorded;
            if (twoRecorded || planned.size != sources_[i].length) {
                failedEntry_ = static_cast<int>(i);
                const std::wstring text =
                    text::join({"The package is damaged: it names one file twice, as '",
                                earlier.name, "' and as '", entries_[i].name, "', and ",
                                (twoRecorded ? text::Part("records different contents for them")
                                             : text::Part("the two files differ in size")),
                                ", so the installer cannot tell which one to install. "
                                "The package itself is at fault: its author must make "
                                "it again with packsmith.exe, which lists each file of "
                                "the package's folder once."});
                return sys::Status::failure(sys::errDamaged, text, text);
            }
            targets_[same->second].entries.push_back(static_cast<int>(i));
            // What the package records of the file is that of its last entry.
            planned.file = entries_[i].recorded;
            continue;
        }
        size_t slash = name.rfind(L'\\');
        std::wstring inside = slash == std::wstring::npos ? L"" : name.substr(0, slash + 1);
        std::wstring leaf = name.substr(inside.size());
        std::wstring folder =
            inside.empty() ? folder_ : text::join({folder_, "\\", name.substr(0, slash)});

        auto listing = listings.find(names::upper(inside));
        if (listing == listings.end()) {
            std::vector<sys::FolderEntry> found;
            sys::Status st = sys::listEntries(folder, found);
            if (!st.ok()) {
                failedEntry_ = static_cast<int>(i);
                if (!sys::folderExists(folder_)) {
                    return sys::Status::failure(
                        sys::errPathNotFound,
                        text::join({"The game folder '", folder_, "' is no longer there"}));
                }
                if (!sys::folderExists(folder)) {
                    return sys::Status::failure(
                        sys::errPathNotFound,
                        text::join({"The game folder has no folder '", name.substr(0, slash),
                                    "': is it the folder of the game that the add-on is for?"}));
                }
                return st;
            }
            std::wstring real;
            st = sys::realPath(folder, real);
            if (!st.ok()) {
                failedEntry_ = static_cast<int>(i);
                return st;
            }
            Listing l{{}, folderReals_.size()};
            folderReals_.push_back(std::move(real));
            for (sys::FolderEntry& e : found) {
                if (!e.shortName.empty()) l.names.emplace(names::upper(e.shortName), e);
                l.names[names::upper(e.name)] = e;
            }
            listing = listings.emplace(names::upper(inside), std::move(l)).first;
        }

        Target target;
        target.leaf = leaf;
        target.folder = listing->second.folder;
        JournalTarget planned;
        planned.name = name;
        auto there = listing->second.names.find(names::upper(leaf));
        if (there != listing->second.names.end()) {
            const sys::FolderEntry& old = there->second;
            if (old.attributes & sys::attrFolder) {
                failedEntry_ = static_cast<int>(i);
                return sys::Status::failure(
                    sys::errPathFileAccess,
                    text::join(
                        {"'", folder, "\\", old.name,
                         "' is a folder, where the package puts a file: move the folder out of "
                         "the game folder, and start the installer again"}));
            }
            planned.kind = JournalTarget::Keep;
            planned.name = inside + old.name;
            planned.attributes = old.attributes;
            planned.keep = ++keeps;
            target.leaf = old.name;
        }
        if (entries_[i].recorded) {
            planned.file = *entries_[i].recorded;
        }
        planned.size = sources_[i].length;
        auto prior = kept_.find(names::upper(planned.name));
        if (prior == kept_.end()) prior = kept_.find(key);
        if (prior != kept_.end()) {
            target.prior = prior->second;
            kept_.erase(prior);
        }
        target.path = text::join({folder_, "\\", planned.name});
        target.entries.push_back(static_cast<int>(i));
        byKey.emplace(key, targets_.size());
        targets_.push_back(std::move(target));
        journal_.targets.push_back(std::move(planned));
    }
    return sys::Status::success();
}

namespace {

// An update's read of a file in the game folder that failed, in the player's
// words: the file, why the installer reads it (`why`, after a comma), and the
// system's reason.
sys::Status NotRead(const std::wstring& path, text::Part why, const sys::Status& read) {
    const std::wstring cause = read.cause().empty() ? read.description() : read.cause();
    return sys::Status::failure(
        read.number(), text::join({"The installer could not read '", path, "'", why, ": ", cause}),
        cause);
}

}  // namespace

// An update's part of the plan (none for a package the record does not hold):
// which targets stay as they are, which hold the player's own file, which go
// under a later package's file, and which of the recorded version's files go.
sys::Status InstallTransaction::planUpdate() {
    if (place_ < 0) {
        mapEntryPaths();
        return sys::Status::success();
    }
    // The new version's bytes of each target: what the package records, else
    // its file (or its span of the exe) hashed, as the planner has them; and
    // what each target holds now, where a later package does not hold its
    // name (that file stays, whatever it holds). The hashes are taken on the
    // workers; the targets are then weighed in their order, so the first
    // failure is the first target's that fails.
    struct Hashed {
        sys::Status nowRead, bytesRead;
        std::optional<RecordedFile> now, bytes;
    };
    std::vector<Hashed> hashed(targets_.size());
    const auto laterHolds = [&](size_t i) {
        return later_.count(names::upper(journal_.targets[i].name)) > 0;
    };
    RunTasks(workerCount_, targets_.size(), [&](size_t i, int, int&) {
        Hashed& h = hashed[i];
        const Entry& last = entries_[static_cast<size_t>(targets_[i].entries.back())];
        if (!laterHolds(i)) h.nowRead = HashIfThere(targets_[i].path, h.now);
        h.bytes = last.recorded;
        if (!h.bytes) {
            RecordedFile file;
            h.bytesRead = HashFile(last.source, file, last.span);
            if (h.bytesRead.ok()) h.bytes = file;
        }
        return sys::Status::success();
    });
    std::vector<Target> targets;
    std::vector<JournalTarget> lines;
    for (size_t i = 0; i < targets_.size(); ++i) {
        Target& target = targets_[i];
        JournalTarget& plan = journal_.targets[i];
        const std::optional<RecordedFile>& now = hashed[i].now;
        if (!hashed[i].nowRead.ok()) {
            return NotRead(
                target.path,
                target.prior ? text::Part(", which the add-on's earlier version put there, to see "
                                          "whether you changed it")
                             : text::Part(""),
                hashed[i].nowRead);
        }
        if (!hashed[i].bytesRead.ok()) return hashed[i].bytesRead;
        const std::optional<RecordedFile>& bytes = hashed[i].bytes;
        if (laterHolds(i)) {
            planUnder(target, plan, *bytes);
            if (!target.under) {
                untouched_.push_back({target.entries, target.prior});
                continue;
            }
        } else if (target.prior && now && now == bytes && target.entries.size() == 1) {
            RecordedTarget same = *target.prior;
            same.put = *now;
            untouched_.push_back({target.entries, same});
            continue;
        } else if (target.prior && now != target.prior->put) {
            // Changed by the player since: the player's own, kept under the new
            // version's file (or nothing, where the player removed it).
            if (now) keptAsYours_.push_back(target.path);
            target.prior.reset();
        }
        targets.push_back(std::move(target));
        lines.push_back(std::move(plan));
    }
    // The kept files this transaction writes, numbered on from the record's
    // last, in the journal's order.
    int keeps = record_.lastKeep;
    for (JournalTarget& line : lines) {
        if (line.kind == JournalTarget::Keep || line.kind == JournalTarget::Under) {
            line.keep = ++keeps;
        }
    }
    targets_ = std::move(targets);
    journal_.targets = std::move(lines);
    int workKeeps = 0;
    for (const auto& [key, t] : kept_) {
        sys::Status st = planDropped(t, workKeeps);
        if (!st.ok()) return st;
    }
    kept_.clear();
    for (const auto& [key, t] : covered_) passDropped(t);
    covered_.clear();
    mapEntryPaths();
    return sys::Status::success();
}

// A name that a later package holds: its file stays on top, and the new
// version's file goes under it, as that package's kept file (`under`, the
// journal's Under). Where that package kept the very file the recorded version
// put there, the package's old file under it stays the package's, and where
// the new version's file has the same bytes nothing changes (no `under`).
// Else what that package kept (the game's file, nothing, or a file the player
// had changed, which stays the player's) becomes what the package keeps, and
// the recorded version's old file goes, as under a file the player changed.
void InstallTransaction::planUnder(Target& target, JournalTarget& plan, const RecordedFile& bytes) {
    const std::wstring key = names::upper(plan.name);
    const InstallRecord::Above above = later_.at(key);
    const RecordedTarget& theirs = record_.packages[static_cast<size_t>(above.package)]
                                       .targets[static_cast<size_t>(above.target)];
    const auto mine = covered_.find(key);
    const bool exact = mine != covered_.end() && theirs.replaced && theirs.old == mine->second.put;
    if (exact) {
        target.prior = mine->second;
        if (bytes == mine->second.put && target.entries.size() == 1) {
            covered_.erase(mine);
            return;
        }
    } else {
        RecordedTarget under;
        PassOldFile(theirs, under);
        under.name = plan.name;
        target.prior = under;
        if (mine != covered_.end() && theirs.replaced) keptAsYours_.push_back(target.path);
    }
    if (mine != covered_.end()) covered_.erase(mine);
    target.under = above;
    plan.kind = JournalTarget::Under;
    plan.attributes = 0;
    plan.file = bytes;
    plan.size = -1;
}

// A name only the recorded version had, which a later package holds: that
// package takes over the old file under it, as a take-back passes it on,
// where it kept the recorded version's file. Where it kept a file the player
// had changed, that stays its kept file, and the recorded version's old file
// goes.
void InstallTransaction::passDropped(const RecordedTarget& mine) {
    const InstallRecord::Above above = later_.at(names::upper(mine.name));
    RecordedTarget& theirs = record_.packages[static_cast<size_t>(above.package)]
                                 .targets[static_cast<size_t>(above.target)];
    if (theirs.replaced && theirs.old == mine.put) PassOldFile(mine, theirs);
}

void InstallTransaction::mapEntryPaths() {
    entryPaths_.assign(entries_.size(), L"");
    for (const Target& t : targets_) {
        for (int e : t.entries) entryPaths_[static_cast<size_t>(e)] = t.path;
    }
    for (const Untouched& u : untouched_) {
        for (int e : u.entries) {
            entryPaths_[static_cast<size_t>(e)] =
                text::join({folder_, "\\", Normalized(entries_[static_cast<size_t>(e)].name)});
        }
    }
}

// A file that only the recorded version had: taken back where it is still what
// that version put there (the journal's Restore or Remove), the player's where
// it is not. A kept file that is not what the record says leaves the package's
// file where it is, as a take-back leaves it.
sys::Status InstallTransaction::planDropped(const RecordedTarget& t, int& workKeeps) {
    const std::wstring path = text::join({folder_, "\\", t.name});
    std::optional<RecordedFile> now;
    sys::Status st = HashIfThere(path, now);
    if (!st.ok()) {
        return NotRead(path,
                       ", which the add-on's earlier version put there and this one no longer "
                       "has, to see whether you changed it",
                       st);
    }
    if (now != t.put) {
        if (now) keptAsYours_.push_back(path);
        return st;
    }
    std::wstring rootReal;
    st = sys::realPath(folder_, rootReal);
    if (!st.ok()) return st;
    const std::wstring why =
        LinkInItem(folder_, rootReal, t, t.replaced ? TakeBackItem::PutBack : TakeBackItem::Remove);
    if (!why.empty()) return Untrusted(why);
    if (t.replaced) {
        std::optional<RecordedFile> kept;
        st = HashIfThere(RecordKeptFileOf(folder_, t.keep), kept);
        if (!st.ok()) return st;
        if (kept != t.old) return st;
    }
    sys::FileInfo info;
    st = sys::fileInfo(path, info);
    if (!st.ok()) return st;
    JournalTarget line;
    line.kind = t.replaced ? JournalTarget::Restore : JournalTarget::Remove;
    line.name = t.name;
    line.attributes = info.attributes;
    line.workKeep = ++workKeeps;
    line.file = t.put;
    if (t.replaced) {
        line.keep = t.keep;
        line.restored = t.old;
    }
    Target target;
    target.path = path;
    target.dropped = t;
    targets_.push_back(std::move(target));
    journal_.targets.push_back(std::move(line));
    takenBack_.push_back(path);
    return st;
}

int64_t InstallTransaction::lengthOf(int entry) const {
    return sources_[static_cast<size_t>(entry)].length;
}

sys::Status InstallTransaction::start() {
    expect({Phase::Prepared}, "start");
    sys::Status st = onDisk();
    phase_ = st.ok() ? Phase::Working : Phase::Failed;
    if (!st.ok()) return st;
    const int workers =
        std::min<int>(workerCount_, std::max<int>(1, static_cast<int>(targets_.size())));
    shared_->logs.resize(static_cast<size_t>(workers));
    for (const Untouched& u : untouched_) {
        for (int e : u.entries) tell(News::Unchanged, e);
    }
    // A file that goes under a later package's leaves the one on the disk as it is.
    for (const Target& t : targets_) {
        if (!t.under) continue;
        for (int e : t.entries) tell(News::Unchanged, e);
    }
    shared_->runner.start(workers, targets_.size(), [this](size_t target, int worker, int& entry) {
        return install(target, worker, entry);
    });
    return st;
}

bool InstallTransaction::next(std::vector<News>& news) {
    expect({Phase::Working}, "next");
    Shared& s = *shared_;
    ui::waitForWork([&s] {
        const bool working = s.runner.running();
        Hold hold(s.runner.lock());
        return s.read == s.news.size() && working;
    });
    ui::waitForWork([&s] { return s.runner.running(); }, PaceMs);
    Hold hold(s.runner.lock());
    s.woken = false;
    news.assign(s.news.begin() + static_cast<std::ptrdiff_t>(s.read), s.news.end());
    s.read = s.news.size();
    return !news.empty();
}

sys::Status InstallTransaction::finish() {
    expect({Phase::Working}, "finish");
    phase_ = Phase::Failed;
    sys::Status st = shared_->runner.finish();
    shared_->logs.clear();
    failedEntry_ = shared_->runner.failedItem();
    if (st.ok()) phase_ = Phase::Finished;
    return st;
}

int InstallTransaction::failedEntry() const {
    return failedEntry_;
}

const InstallTransaction::Entry& InstallTransaction::entryOf(int entry) const {
    return entries_[static_cast<size_t>(entry)];
}

const std::wstring& InstallTransaction::targetOf(int entry) const {
    return entryPaths_[static_cast<size_t>(entry)];
}

void InstallTransaction::tell(News::Kind kind, int entry) {
    bool wake = false;
    {
        Hold hold(shared_->runner.lock());
        shared_->news.push_back({kind, entry});
        wake = !std::exchange(shared_->woken, true);
    }
    if (wake) ui::wake();
}

// The entries of one target, in their order: each copied to the worker's staging
// file and moved onto the target; before the first, the old file is kept in the
// record folder.
sys::Status InstallTransaction::install(size_t t, int worker, int& entry) {
    Target& target = targets_[t];
    const JournalTarget& plan = journal_.targets[t];
    if (target.dropped) {
        entry = -1;
        if (shared_->runner.stopping()) return sys::Status::success();
        bool hardLinks = hardLinks_.load();
        sys::Status st =
            TakeBackFile(folder_, journal_, plan, target.dropped->attributes, hardLinks);
        if (!hardLinks) hardLinks_ = false;
        return st;
    }
    if (target.under) return writeUnder(target, plan, worker, entry);
    const std::wstring staging = StagingFileOf(folder_, worker + 1);
    for (size_t j = 0; j < target.entries.size(); ++j) {
        entry = target.entries[j];
        if (shared_->runner.stopping()) return sys::Status::success();
        tell(News::Started, entry);
        sys::Status st = copy(entries_[static_cast<size_t>(entry)], staging, target.put);
        bool linked = false;  // the old file is still at the target's name
        if (st.ok() && j == 0 && plan.existed()) st = keep(target, plan, linked);
        if (st.ok() && !plan.file) st = logPut(worker, t);
        // R4: the old file is kept before the whole staging file takes its name.
        if (st.ok()) {
            st = j == 0 && !linked ? MoveConfirmed(staging, target.path)
                                   : ReplaceConfirmed(staging, target.path);
        }
        // The package file's read-only attribute, which the staging copy lacks.
        uint32_t attributes = sources_[static_cast<size_t>(entry)].attributes;
        if (st.ok() && j + 1 == target.entries.size() && (attributes & sys::attrReadOnly)) {
            st = sys::setAttributes(target.path, attributes);
        }
        if (!st.ok()) return st;
        tell(News::Installed, entry);
    }
    return sys::Status::success();
}

// The new version's file for a name a later package holds, copied to the
// staging file and moved into the record folder as the journal's kept file: the
// bytes the plan weighed (its last entry's, which is the one installed), with
// the attributes an installation of it gives the target.
sys::Status InstallTransaction::writeUnder(Target& target, const JournalTarget& plan, int worker,
                                           int& entry) {
    entry = target.entries.back();
    if (shared_->runner.stopping()) return sys::Status::success();
    const Entry& e = entries_[static_cast<size_t>(entry)];
    const std::wstring staging = StagingFileOf(folder_, worker + 1);
    const std::wstring kept = RecordKeptFileOf(folder_, plan.keep);
    sys::Status st = copy(e, staging, target.put);
    if (st.ok() && target.put != *plan.file) st = Damaged(L"file", e.name);
    if (st.ok()) st = MoveConfirmed(staging, kept);
    sys::FileInfo info;
    if (st.ok()) st = sys::fileInfo(kept, info);
    const uint32_t attributes = sources_[static_cast<size_t>(entry)].attributes;
    target.underAttributes = (attributes & sys::attrReadOnly) ? attributes : info.attributes;
    return st;
}

// Copies an entry's package file (or its span of the exe) to the staging file,
// hashing the bytes written on the way, on this worker, and checks them: against
// what the package records of them (length and SHA-256) where it does, or else
// against the CRC-32 the archive gives them. Bytes other than those fail the copy.
// The SHA-256 is taken of every file, for the record; the CRC-32 only where no
// SHA-256 is recorded to check the bytes by, since one hash of them is enough.
sys::Status InstallTransaction::copy(const Entry& entry, const std::wstring& staging,
                                     RecordedFile& put) {
    sha256::Hasher hasher;
    const bool byCrc = entry.crc && !entry.recorded;
    uint32_t crc = 0;
    int64_t length = 0;
    sys::Status st =
        sys::copyDurably(entry.source, staging, entry.span, [&](const char* data, size_t size) {
            hasher.add(data, size);
            if (byCrc) crc = crc32::update(crc, data, size);
            length += static_cast<int64_t>(size);
        });
    if (!st.ok()) return st;
    put = {length, hasher.finish()};
    if (entry.recorded) return Verify(L"file", entry.name, length, &put.sha, *entry.recorded);
    if (byCrc && crc != *entry.crc) return Damaged(L"file", entry.name);
    return st;
}

// Notes the file about to take the target's name in the worker's hash log, so
// that a recovery knows it for the file the installation put there (R5).
sys::Status InstallTransaction::logPut(int worker, size_t target) {
    std::unique_ptr<sys::FileWriter>& log = shared_->logs[static_cast<size_t>(worker)];
    sys::Status st;
    if (!log) {
        log = std::make_unique<sys::FileWriter>();
        st = log->create(HashLogOf(folder_, worker + 1));
    }
    if (st.ok()) st = log->write(HashLogLine(target, targets_[target].put));
    return st;
}

// Keeps the old file of a target in the record folder, hashed first where the
// record is to name it: by a second name where the volume has hard links, so that
// the staging file then replaces it in one rename (`linked`), or else moved
// there. A file the system shows as a link is moved, as the link itself; a link
// that it shows as a plain file is not touched.
sys::Status InstallTransaction::keep(Target& target, const JournalTarget& plan, bool& linked) {
    const std::wstring kept = journal_.keptFileOf(folder_, plan);
    const bool shownAsLink = (plan.attributes & sys::attrLink) != 0;
    sys::Status st;
    if (!shownAsLink) {
        // Opened as the rename over it opens it: an old file that the game holds
        // open stops the installation before this target changes.
        std::wstring real;
        st = sys::realPath(target.path, real, true);
        if (!st.ok()) return st;
        std::wstring why =
            LinkRefusal(real, folderReals_[target.folder], target.leaf, plan.attributes);
        if (!why.empty()) {
            why = text::join(
                {"it is ", why,
                 ", and the installer cannot replace a link without changing the file it leads "
                 "to: put the file itself in the link's place, and start the installer again"});
            return sys::Status::failure(
                sys::errPathFileAccess,
                text::join({"Path/File access error: '", target.path, "': ", why}), why);
        }
    }
    if (!target.prior) {
        st = HashFile(target.path, target.old);
        if (!st.ok()) return st;
    }
    linked = false;
    if (!shownAsLink && hardLinks_.load()) {
        st = sys::linkFile(target.path, kept);
        linked = st.ok();
        if (st.number() == sys::errUnsupported) {
            hardLinks_ = false;
            st = sys::Status::success();
        }
    }
    if (st.ok() && !linked) st = MoveConfirmed(target.path, kept);
    // Kept files are never read-only, so that nothing stops their removal (nor,
    // while the kept name is a second name of the target, the rename over it).
    if (st.ok() && (plan.attributes & sys::attrReadOnly)) {
        st = sys::setAttributes(kept, plan.attributes & ~sys::attrReadOnly);
    }
    return st;
}

// The record after the commit: the package, with what it put in place, at the
// end of the record as it was without it.
InstallRecord InstallTransaction::newRecord() {
    InstallRecord record = record_;
    record.number = journal_.record;
    RecordedPackage package = package_;
    package.targets.clear();
    for (size_t t = 0; t < targets_.size(); ++t) {
        const Target& target = targets_[t];
        const JournalTarget& plan = journal_.targets[t];
        if (target.dropped) continue;
        RecordedTarget r;
        if (target.under) {
            // The later package keeps the new file under its own.
            RecordedTarget& theirs = record.packages[static_cast<size_t>(target.under->package)]
                                         .targets[static_cast<size_t>(target.under->target)];
            theirs.replaced = true;
            theirs.keep = plan.keep;
            theirs.attributes = target.underAttributes;
            theirs.old = target.put;
        }
        if (target.prior) {
            r = *target.prior;
        } else if (plan.existed()) {
            r.replaced = true;
            r.keep = plan.keep;
            r.attributes = plan.attributes;
            r.old = target.old;
        }
        r.name = plan.name;
        r.put = target.put;
        record.lastKeep = std::max(record.lastKeep, plan.keep);
        package.targets.push_back(std::move(r));
    }
    for (const Untouched& u : untouched_) {
        if (u.recorded) package.targets.push_back(*u.recorded);
    }
    // An update keeps the package's place among the others.
    if (package.targets.empty()) return record;
    const size_t place = place_ >= 0 ? static_cast<size_t>(place_) : record.packages.size();
    record.packages.insert(record.packages.begin() + static_cast<std::ptrdiff_t>(place),
                           std::move(package));
    return record;
}
