#include "setup/InstallTransaction.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/crc32.h"
#include "platform/forms.h"
#include "platform/names.h"
#include "setup/Links.h"

// Work handed out to the workers a task at a time until every task is taken or
// the work stops: the first failure stops it, and so does an exception on a
// worker, which is kept to be thrown again on the window thread. Guarded by the
// lock of its owner. (Not in the anonymous namespace: InstallTransaction::Shared,
// a type with linkage, holds one.)
struct TaskList {
    size_t count = 0;
    size_t next = 0;  // the next task a worker takes
    int running = 0;  // workers still at work
    bool stop = false;
    sys::Status failure;
    int failedItem = -1;  // what the first failure was of, as the task said
    std::exception_ptr error;
};

namespace {

using Hold = std::lock_guard<sys::Mutex>;

// A worker's part: runs task(i, item) for each task i it takes, until there is
// none or the work stops; a failing task sets `item` to what the failure is of.
// Then wakes the window thread, which waits for `running` to come to 0.
template <class Task>
void TakeTasks(sys::Mutex& lock, TaskList& list, Task task) {
    try {
        while (true) {
            size_t next;
            {
                Hold hold(lock);
                if (list.stop || list.next == list.count) break;
                next = list.next++;
            }
            int item = -1;
            sys::Status st = task(next, item);
            if (!st.ok()) {
                Hold hold(lock);
                if (list.failure.ok()) {
                    list.failure = st;
                    list.failedItem = item;
                }
                list.stop = true;
                break;
            }
        }
    } catch (...) {
        Hold hold(lock);
        if (!list.error) list.error = std::current_exception();
        list.stop = true;
    }
    {
        Hold hold(lock);
        --list.running;
    }
    ui::wake();
}

// "sub/x.ar" -> "sub\x.ar": the name with its parts joined by "\".
std::wstring Normalized(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return name;
}

}  // namespace

struct InstallTransaction::Shared {
    sys::Mutex lock;
    std::vector<News> news;
    size_t read = 0;     // news taken by the window thread
    bool woken = false;  // the window thread has been woken for news it has not taken
    TaskList tasks;      // a task for each target
};

InstallTransaction::InstallTransaction(std::wstring folder, std::wstring packageName)
    : folder_(std::move(folder)), shared_(std::make_unique<Shared>()) {
    journal_.packageName = std::move(packageName);
}

InstallTransaction::~InstallTransaction() {
    workers_.reset();
}

sys::Status InstallTransaction::prepare(const std::vector<Entry>& entries) {
    entries_ = entries;
    sources_.assign(entries.size(), {});
    for (size_t i = 0; i < entries.size(); ++i) {
        // A packed file has no attributes of its own.
        if (entries[i].span.length >= 0) {
            sources_[i].length = entries[i].span.length;
            continue;
        }
        sys::Status st = sys::fileInfo(entries[i].source, sources_[i]);
        if (st.ok() && entries[i].recorded) {
            st =
                Verify(L"file", entries[i].name, sources_[i].length, nullptr, *entries[i].recorded);
        }
        if (!st.ok()) {
            failedEntry_ = static_cast<int>(i);
            return st;
        }
    }
    sys::Status st = resolveTargets();
    if (!st.ok()) return st;

    st = sys::makeDir(WorkFolderOf(folder_));
    for (int keep = 1; st.ok() && keep <= journal_.keeps(); keep += KeepsPerFolder) {
        st = sys::makeDir(KeepFolderOf(folder_, keep));
    }
    if (st.ok()) st = WriteJournal(folder_, journal_);
    if (st.ok()) return st;
    // The work folder's own names mean nothing to the user: the reason does.
    std::wstring why = L"Setup could not prepare the installation in '" + folder_ + L"': " +
                       (st.cause.empty() ? st.description : st.cause);
    if (sys::folderExists(WorkFolderOf(folder_))) {
        sys::Status left = RemoveWorkFolder(folder_);
        if (!left.ok()) why += L"; its work folder could not be removed: " + left.description;
    }
    return sys::Status::failure(st.number, why, st.cause);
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
    int keeps = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        std::wstring name = Normalized(entries_[i].name);
        std::wstring key = names::upper(name);
        auto same = byKey.find(key);
        if (same != byKey.end()) {
            targets_[same->second].entries.push_back(static_cast<int>(i));
            targetOfEntry_.push_back(same->second);
            continue;
        }
        size_t slash = name.rfind(L'\\');
        std::wstring inside = slash == std::wstring::npos ? L"" : name.substr(0, slash + 1);
        std::wstring leaf = name.substr(inside.size());
        std::wstring folder = inside.empty() ? folder_ : folder_ + L"\\" + name.substr(0, slash);

        auto listing = listings.find(names::upper(inside));
        if (listing == listings.end()) {
            std::vector<sys::FolderEntry> found;
            sys::Status st = sys::listEntries(folder, found);
            if (!st.ok()) {
                failedEntry_ = static_cast<int>(i);
                if (!sys::folderExists(folder_)) {
                    return sys::Status::failure(sys::errPathNotFound,
                                                L"The game folder '" + folder_ + L"' has gone");
                }
                if (!sys::folderExists(folder)) {
                    return sys::Status::failure(
                        sys::errPathNotFound,
                        L"The game folder has no folder '" + name.substr(0, slash) + L"'");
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
        JournalTarget recorded{name, false, 0, 0};
        auto there = listing->second.names.find(names::upper(leaf));
        if (there != listing->second.names.end()) {
            const sys::FolderEntry& old = there->second;
            if (old.attributes & sys::attrFolder) {
                failedEntry_ = static_cast<int>(i);
                return sys::Status::failure(sys::errPathFileAccess,
                                            L"'" + folder + L"\\" + old.name + L"' is a folder");
            }
            recorded = {inside + old.name, true, old.attributes, ++keeps};
            target.leaf = old.name;
        }
        target.path = folder_ + L"\\" + recorded.name;
        target.entries.push_back(static_cast<int>(i));
        byKey.emplace(key, targets_.size());
        targetOfEntry_.push_back(targets_.size());
        targets_.push_back(std::move(target));
        journal_.targets.push_back(std::move(recorded));
    }
    return sys::Status::success();
}

int64_t InstallTransaction::lengthOf(int entry) const {
    return sources_[static_cast<size_t>(entry)].length;
}

void InstallTransaction::start(int workers) {
    workerCount_ = std::max(1, workers);
    int count = std::min<int>(workerCount_, std::max<int>(1, static_cast<int>(targets_.size())));
    shared_->tasks.count = targets_.size();
    shared_->tasks.running = count;
    workers_ = std::make_unique<sys::Workers>(count, [this](int w) { work(w); });
}

bool InstallTransaction::next(std::vector<News>& news) {
    Shared& s = *shared_;
    auto working = [&s] {
        Hold hold(s.lock);
        return s.tasks.running > 0;
    };
    ui::waitForWork([&s] {
        Hold hold(s.lock);
        return s.read == s.news.size() && s.tasks.running > 0;
    });
    ui::waitForWork(working, PaceMs);
    Hold hold(s.lock);
    s.woken = false;
    news.assign(s.news.begin() + static_cast<std::ptrdiff_t>(s.read), s.news.end());
    s.read = s.news.size();
    return !news.empty();
}

sys::Status InstallTransaction::finish() {
    workers_.reset();
    const TaskList& tasks = shared_->tasks;
    if (tasks.error) std::rethrow_exception(tasks.error);
    failedEntry_ = tasks.failedItem;
    return tasks.failure;
}

int InstallTransaction::failedEntry() const {
    return failedEntry_;
}

const std::wstring& InstallTransaction::targetOf(int entry) const {
    return targets_[targetOfEntry_[static_cast<size_t>(entry)]].path;
}

void InstallTransaction::tell(News::Kind kind, int entry) {
    bool wake = false;
    {
        Hold hold(shared_->lock);
        shared_->news.push_back({kind, entry});
        wake = !std::exchange(shared_->woken, true);
    }
    if (wake) ui::wake();
}

bool InstallTransaction::stopping() {
    Hold hold(shared_->lock);
    return shared_->tasks.stop;
}

// A worker: takes the next target until there is none or the work stops.
void InstallTransaction::work(int worker) {
    TakeTasks(shared_->lock, shared_->tasks,
              [this, worker](size_t target, int& entry) { return install(target, worker, entry); });
}

// The entries of one target, in their order: each copied to the worker's staging
// file and moved onto the target; before the first, the old file is moved away
// into the work folder.
sys::Status InstallTransaction::install(size_t t, int worker, int& entry) {
    const Target& target = targets_[t];
    const JournalTarget& plan = journal_.targets[t];
    const std::wstring staging = StagingFileOf(folder_, worker + 1);
    for (size_t j = 0; j < target.entries.size(); ++j) {
        entry = target.entries[j];
        if (stopping()) return sys::Status::success();
        tell(News::Started, entry);
        sys::Status st = copy(entries_[static_cast<size_t>(entry)], staging);
        bool linked = false;  // the old file is still at the target's name
        if (st.ok() && j == 0 && plan.existed) st = keep(target, plan, linked);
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

// Copies an entry's package file (or its span of the exe) to the staging file,
// checking the bytes written on the way, on this worker: against what the package
// records of them (length and SHA-256) where it does, or else against the CRC-32
// the archive gives them. Bytes other than those fail the copy.
sys::Status InstallTransaction::copy(const Entry& entry, const std::wstring& staging) {
    if (!entry.recorded && !entry.crc) return sys::copyDurably(entry.source, staging, entry.span);
    sha256::Hasher hasher;
    uint32_t crc = 0;
    int64_t length = 0;
    sys::Status st =
        sys::copyDurably(entry.source, staging, entry.span, [&](const char* data, size_t size) {
            if (entry.recorded) {
                hasher.add(data, size);
            } else {
                crc = crc32::update(crc, data, size);
            }
            length += static_cast<int64_t>(size);
        });
    if (!st.ok()) return st;
    if (!entry.recorded) return crc == *entry.crc ? st : Damaged(L"file", entry.name);
    const sha256::Digest digest = hasher.finish();
    return Verify(L"file", entry.name, length, &digest, *entry.recorded);
}

// Keeps the old file of a target in the work folder: by a second name where the
// volume has hard links, so that the staging file then replaces it in one
// rename (`linked`), or else moved there. A file the system shows as a link is
// moved, as the link itself; a link that it shows as a plain file is not touched.
sys::Status InstallTransaction::keep(const Target& target, const JournalTarget& plan,
                                     bool& linked) {
    const std::wstring kept = KeptFileOf(folder_, plan.keep);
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
            why = L"it is " + why +
                  L", and Setup cannot replace a link without changing the file it leads to";
            return sys::Status::failure(sys::errPathFileAccess,
                                        L"Path/File access error: '" + target.path + L"': " + why,
                                        why);
        }
    }
    linked = false;
    if (!shownAsLink && hardLinks_.load()) {
        st = sys::linkFile(target.path, kept);
        linked = st.ok();
        if (st.number == sys::errUnsupported) {
            hardLinks_ = false;
            st = sys::Status::success();
        }
    }
    if (st.ok() && !linked) st = MoveConfirmed(target.path, kept);
    // Work files are never read-only, so that nothing stops their removal (nor,
    // while the kept name is a second name of the target, the rename over it).
    if (st.ok() && (plan.attributes & sys::attrReadOnly)) {
        st = sys::setAttributes(kept, plan.attributes & ~sys::attrReadOnly);
    }
    return st;
}

sys::Status InstallTransaction::commit() {
    return RemoveFile(JournalPathOf(folder_));
}

// The old files a reinstall kept, one for each file it replaced, are removed on
// the workers, a keep folder to each at a time, while the page stays alive; then
// what is left of the work folder.
sys::Status InstallTransaction::cleanUp() {
    struct {
        sys::Mutex lock;
        TaskList tasks;  // a task for each keep folder
    } s;
    s.tasks.count = static_cast<size_t>((journal_.keeps() + KeepsPerFolder - 1) / KeepsPerFolder);
    if (s.tasks.count > 0) {
        s.tasks.running = std::min<int>(workerCount_, static_cast<int>(s.tasks.count));
        sys::Workers removing(s.tasks.running, [this, &s](int) {
            TakeTasks(s.lock, s.tasks, [this](size_t folder, int&) {
                return RemoveTree(
                    KeepFolderOf(folder_, 1 + static_cast<int>(folder) * KeepsPerFolder));
            });
        });
        ui::waitForWork([&s] {
            Hold hold(s.lock);
            return s.tasks.running > 0;
        });
    }
    if (s.tasks.error) std::rethrow_exception(s.tasks.error);
    if (!s.tasks.failure.ok()) return s.tasks.failure;
    return RemoveWorkFolder(folder_);
}

std::vector<NotRestored> InstallTransaction::rollBack() {
    std::vector<NotRestored> failed = UndoInstallation(folder_, journal_);
    if (failed.empty()) {
        sys::Status st = RemoveWorkFolder(folder_);
        if (!st.ok()) failed.push_back({WorkFolderOf(folder_), st.description});
    }
    return failed;
}
