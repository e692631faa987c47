#include "setup/engine/TakeBack.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>

#include "platform/forms.h"
#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/engine/Links.h"
#include "setup/engine/TaskRunner.h"

namespace {

// What the file `name` below the game folder holds now.
sys::Status Current(const std::wstring& folder, const std::wstring& name,
                    std::optional<RecordedFile>& now) {
    return HashIfThere(text::join({folder, "\\", name}), now);
}

// The target `name` of the nearest package below `package` that wrote it (the
// one whose file the package kept), as its place in the record; none where no
// package did.
std::optional<TargetChange> WrittenBelow(const InstallRecord& record, size_t package,
                                         const std::wstring& name) {
    for (size_t i = package; i-- > 0;) {
        const std::vector<RecordedTarget>& targets = record.packages[i].targets;
        for (size_t j = 0; j < targets.size(); ++j) {
            if (names::same(targets[j].name, name)) return TargetChange{i, j, targets[j]};
        }
    }
    return std::nullopt;
}

// Whether `after` fits `record`: every target of another package that it
// changes is there, of the name it gives.
bool Fits(const InstallRecord& record, const RecordAfter& after) {
    return std::all_of(after.others.begin(), after.others.end(), [&](const TargetChange& c) {
        return c.package < record.packages.size() &&
               c.target < record.packages[c.package].targets.size() &&
               record.packages[c.package].targets[c.target].name == c.now.name;
    });
}

// A package's targets by their names, as the record spells them.
std::map<std::wstring, const RecordedTarget*> ByName(const RecordedPackage& package) {
    std::map<std::wstring, const RecordedTarget*> byName;
    for (const RecordedTarget& t : package.targets) byName.emplace(t.name, &t);
    return byName;
}

// What the plan finds of one target on the disk, found on a worker.
struct Looked {
    sys::Status status;
    std::optional<RecordedFile> now;   // the file at the target's name
    std::optional<RecordedFile> kept;  // the old file it would put back
    std::wstring link;                 // what of it is a link (LinkInItem)
};

}  // namespace

std::wstring LinkInItem(const std::wstring& folder, const std::wstring& rootReal,
                        const RecordedTarget& t, TakeBackItem::Kind kind) {
    if (kind != TakeBackItem::PutBack && kind != TakeBackItem::Remove) return L"";
    std::wstring why = LinkAt(text::join({folder, "\\", t.name}));
    if (why.empty() && kind == TakeBackItem::PutBack) {
        why = LinkOnTheWay(folder, rootReal, RecordKeptNameOf(t.keep));
    }
    return why;
}

sys::Status PlanTakeBack(const std::wstring& folder, const InstallRecord& record, size_t package,
                         TakeBackPlan& plan, Expected* expected, int workers) {
    const RecordedPackage& mine = record.packages[package];
    plan = TakeBackPlan{mine.name, {}, {}, L"", record.number};
    std::wstring rootReal;
    if (sys::Status st = sys::realPath(folder, rootReal); !st.ok()) return st;
    std::vector<RecordedTarget> changed;
    const std::vector<InstallRecord::Above> above = record.above(package);
    // The files to look at, hashed on the workers: first the files in place that
    // the package was the newest to write, then, of those still its own, the
    // old files it would put back (and what of either is a link).
    std::vector<Looked> looked(mine.targets.size());
    std::vector<size_t> todo;
    for (size_t i = 0; i < mine.targets.size(); ++i) {
        const std::wstring key = names::upper(mine.targets[i].name);
        if (above[i].package >= 0) continue;
        if (expected && expected->count(key)) {
            looked[i].now = expected->at(key);
        } else {
            todo.push_back(i);
        }
    }
    sys::Status st = RunTasks(workers, todo.size(), [&](size_t k, int, int&) {
        Looked& l = looked[todo[k]];
        return Current(folder, mine.targets[todo[k]].name, l.now);
    });
    if (!st.ok()) return st;
    todo.clear();
    for (size_t i = 0; i < mine.targets.size(); ++i) {
        if (above[i].package < 0 && looked[i].now == mine.targets[i].put) todo.push_back(i);
    }
    RunTasks(workers, todo.size(), [&](size_t k, int, int&) {
        const RecordedTarget& t = mine.targets[todo[k]];
        Looked& l = looked[todo[k]];
        const TakeBackItem::Kind kind = t.replaced ? TakeBackItem::PutBack : TakeBackItem::Remove;
        l.link = LinkInItem(folder, rootReal, t, kind);
        if (l.link.empty() && kind == TakeBackItem::PutBack) {
            l.status = Current(folder, RecordKeptNameOf(t.keep), l.kept);
        }
        return sys::Status::success();
    });
    for (size_t i = 0; i < mine.targets.size(); ++i) {
        const RecordedTarget& t = mine.targets[i];
        const std::wstring key = names::upper(t.name);
        TakeBackItem item{TakeBackItem::PutBack, t.name, L""};
        if (above[i].package >= 0) {
            const size_t holder = static_cast<size_t>(above[i].package);
            const size_t target = static_cast<size_t>(above[i].target);
            const RecordedTarget& theirs = record.packages[holder].targets[target];
            item.laterPackage = record.packages[holder].name;
            if (theirs.replaced && theirs.old == t.put) {
                TargetChange passed{holder, target, theirs};
                item.kind = TakeBackItem::PassedOn;
                PassOldFile(t, passed.now);
                plan.after.others.push_back(std::move(passed));
            } else {
                // What the later package keeps is the player's: it stays its
                // kept file, and this package keeps its own old file.
                item.kind = TakeBackItem::ChangedUnder;
                changed.push_back(t);
            }
            plan.items.push_back(std::move(item));
            continue;
        }
        const Looked& l = looked[i];
        if (l.now != t.put) {
            item.kind = TakeBackItem::Changed;
            changed.push_back(t);
            plan.items.push_back(std::move(item));
            continue;
        }
        item.kind = t.replaced ? TakeBackItem::PutBack : TakeBackItem::Remove;
        plan.untrusted = l.link;
        if (!plan.untrusted.empty()) return Untrusted(plan.untrusted);
        if (!l.status.ok()) return l.status;
        if (item.kind == TakeBackItem::PutBack && l.kept != t.old) {
            item.kind = TakeBackItem::Lost;
            // The file that stays is an installer's, not the player's: the
            // package below, whose own file was the one lost, takes it as
            // its file, so that its take-back still puts its original back.
            if (std::optional<TargetChange> below = WrittenBelow(record, package, t.name)) {
                below->now.put = t.put;
                plan.after.others.push_back(std::move(*below));
            }
        }
        if (expected) {
            (*expected)[key] = item.kind == TakeBackItem::PutBack ? l.kept
                               : item.kind == TakeBackItem::Lost  ? l.now
                                                                  : std::nullopt;
        }
        plan.items.push_back(std::move(item));
    }
    plan.after.left = std::move(changed);
    return sys::Status::success();
}

void ApplyTakeBack(InstallRecord& record, size_t package, const RecordAfter& after) {
    for (const TargetChange& c : after.others) record.packages[c.package].targets[c.target] = c.now;
    if (after.left.empty()) {
        record.packages.erase(record.packages.begin() + static_cast<std::ptrdiff_t>(package));
    } else {
        record.packages[package].targets = after.left;
    }
}

sys::Status PlanTakeBackAll(const std::wstring& folder, const InstallRecord& record,
                            std::vector<TakeBackPlan>& plans, int workers) {
    plans.clear();
    Expected expected;
    // The newest is the last: a take-back leaves the places of those below it.
    InstallRecord now = record;
    for (size_t i = record.packages.size(); i-- > 0;) {
        plans.emplace_back();
        sys::Status st = PlanTakeBack(folder, now, i, plans.back(), &expected, workers);
        if (!st.ok()) return st;
        ApplyTakeBack(now, i, plans.back().after);
        ++now.number;
    }
    return sys::Status::success();
}

namespace {

// What the check before the first change finds of each item of a plan, on the
// workers: what of it is a link, its kept file and the file in place.
struct Checked {
    std::wstring link;
    bool kept = true;     // there, of the record's size
    sys::Status present;  // the file in place, and its attributes
    uint32_t attributes = 0;
};

// The journal of a plan: a line for each file it puts back or removes, with
// the package's file as it is now (`checked`, the attributes of each).
sys::Status JournalOf(const TakeBackPlan& plan, const InstallRecord& record,
                      const std::vector<Checked>& checked, Journal& journal,
                      std::vector<int>& lines) {
    journal = Journal{};
    journal.takeBack = true;
    journal.record = record.number + 1;
    journal.packageName = plan.packageName;
    const auto byName = ByName(record.packages[static_cast<size_t>(record.find(plan.packageName))]);
    int workKeeps = 0;
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const TakeBackItem& item = plan.items[i];
        lines.push_back(-1);
        if (item.kind != TakeBackItem::PutBack && item.kind != TakeBackItem::Remove) continue;
        const RecordedTarget* t = byName.at(item.name);
        if (!checked[i].present.ok()) return checked[i].present;
        JournalTarget line;
        line.kind =
            item.kind == TakeBackItem::PutBack ? JournalTarget::Restore : JournalTarget::Remove;
        line.name = item.name;
        line.attributes = checked[i].attributes;
        line.workKeep = ++workKeeps;
        line.file = t->put;
        if (t->replaced) {
            line.keep = t->keep;
            line.restored = t->old;
        }
        lines.back() = static_cast<int>(journal.targets.size());
        journal.targets.push_back(std::move(line));
    }
    return sys::Status::success();
}

// Every file the plan changes checked once more, just before the first change:
// none is a link, and every kept file it puts back is there, of its size. (The
// plan, made under the same lock, has hashed them.) Each item is looked at on
// a worker; `checked` is what was found, for the journal.
sys::Status CheckBeforeChange(const std::wstring& folder, const TakeBackPlan& plan,
                              const InstallRecord& record, int workers,
                              std::vector<Checked>& checked, bool& untrusted, int& failedItem) {
    std::wstring rootReal;
    sys::Status st = sys::realPath(folder, rootReal);
    if (!st.ok()) return st;
    const auto byName = ByName(record.packages[static_cast<size_t>(record.find(plan.packageName))]);
    std::vector<const RecordedTarget*> targets(plan.items.size(), nullptr);
    for (size_t i = 0; i < plan.items.size(); ++i) {
        const auto found = byName.find(plan.items[i].name);
        if (found != byName.end()) targets[i] = found->second;
    }
    checked.assign(plan.items.size(), {});
    RunTasks(workers, plan.items.size(), [&](size_t i, int, int&) {
        const TakeBackItem& item = plan.items[i];
        const RecordedTarget* t = targets[i];
        Checked& c = checked[i];
        if (!t) return sys::Status::success();
        c.link = LinkInItem(folder, rootReal, *t, item.kind);
        sys::FileInfo info;
        if (item.kind == TakeBackItem::PutBack) {
            c.kept = sys::fileInfo(RecordKeptFileOf(folder, t->keep), info).ok() &&
                     info.length == t->old.size;
        }
        if (item.kind == TakeBackItem::PutBack || item.kind == TakeBackItem::Remove) {
            c.present = sys::fileInfo(text::join({folder, "\\", item.name}), info);
            c.attributes = info.attributes;
        }
        return sys::Status::success();
    });
    for (size_t i = 0; st.ok() && i < plan.items.size(); ++i) {
        if (!targets[i]) continue;
        const RecordedTarget* t = targets[i];
        if (!checked[i].link.empty()) {
            untrusted = true;
            return Untrusted(checked[i].link);
        }
        if (!checked[i].kept) {
            failedItem = static_cast<int>(i);
            st = sys::Status::failure(
                sys::errFileNotFound,
                text::join({"the file it replaced, kept as '", RecordKeptFileOf(folder, t->keep),
                            "', has gone or changed since the take-back was "
                            "planned: start the installer again"}));
        }
    }
    return st;
}

}  // namespace

sys::Status TakeBackFile(const std::wstring& folder, const Journal& journal, const JournalTarget& t,
                         uint32_t attributes, bool& hardLinks) {
    const std::wstring target = text::join({folder, "\\", t.name});
    const std::wstring taken = journal.keptFileOf(folder, t);
    bool linked = false;
    sys::Status st;
    if (t.kind == JournalTarget::Restore && hardLinks) {
        st = sys::linkFile(target, taken);
        linked = st.ok();
        if (st.number() == sys::errUnsupported) {
            hardLinks = false;
            st = sys::Status::success();
        }
    }
    if (st.ok() && !linked) st = MoveConfirmed(target, taken);
    // Work files are never read-only (and while the kept name is a second name
    // of the target, neither is the target, so the rename over it goes).
    if (st.ok() && (t.attributes & sys::attrReadOnly)) {
        st = sys::setAttributes(taken, t.attributes & ~sys::attrReadOnly);
    }
    if (!st.ok() || t.kind == JournalTarget::Remove) return st;
    const std::wstring kept = RecordKeptFileOf(folder, t.keep);
    st = linked ? ReplaceConfirmed(kept, target) : MoveConfirmed(kept, target);
    if (st.ok()) {
        sys::FileInfo now;
        st = sys::fileInfo(target, now);
        if (st.ok() &&
            (now.attributes & sys::SettableAttributes) != (attributes & sys::SettableAttributes)) {
            st = sys::setAttributes(target, attributes);
        }
    }
    return st;
}

TakeBackTransaction::TakeBackTransaction(std::wstring folder, TakeBackPlan plan, int workers)
    : Transaction(std::move(folder), "TakeBackTransaction", workers),
      plan_(std::move(plan)),
      workers_(std::max(1, workers)) {}

sys::Status TakeBackTransaction::prepare() {
    expect({Phase::Planned}, "prepare");
    sys::Status st = onDisk();
    phase_ = Phase::Refused;
    if (!st.ok()) return st;
    InstallRecord& record = record_;
    std::wstring why;
    const RecordState read = ReadRecordInTransaction(folder_, record, why);
    if (read == RecordState::Damaged) {
        damagedRecord_ = true;
        return sys::Status::failure(sys::errPathFileAccess, DamagedRecordText(folder_, why), why);
    }
    const int index = record.find(plan_.packageName);
    if (read != RecordState::Read || record.number != plan_.record || index < 0 ||
        !Fits(record, plan_.after)) {
        return sys::Status::failure(
            sys::errPathFileAccess,
            text::join({"The record of '", folder_,
                        "' has changed since the take-back was planned: ",
                        (why.empty() ? L"start the installer again" : why)}));
    }
    index_ = static_cast<size_t>(index);
    std::vector<Checked> checked;
    st = CheckBeforeChange(folder_, plan_, record, workers_, checked, untrusted_, failedItem_);
    if (!st.ok()) return st;
    package_ = record.packages[index_];
    change_ = changeIn(record, index_);
    st = JournalOf(plan_, record, checked, journal_, lines_);
    if (st.ok())
        st = writeJournal(text::join({"the take-back of '", plan_.packageName, "'"}));  // R3
    if (!st.ok()) return st;
    // The folders the package's files are kept in while it runs (R4).
    phase_ = Phase::Failed;
    for (int keep = 1; st.ok() && keep <= journal_.keeps(); keep += KeepsPerFolder) {
        st = sys::makeDir(KeepFolderOf(folder_, keep));
    }
    if (st.ok()) phase_ = Phase::Prepared;
    return st;
}

sys::Status TakeBackTransaction::run(const std::function<void(size_t item)>& step) {
    expect({Phase::Prepared}, "run");
    sys::Status st = onDisk();
    phase_ = Phase::Working;
    if (!st.ok()) {
        phase_ = Phase::Failed;
        return st;
    }
    const auto byName = ByName(package_);
    // The items with a file to take back are the workers' tasks; the rest are
    // done as the work begins. News of each item done is handed over under the
    // runner's lock, the window thread woken once for all it has not taken.
    std::vector<size_t> tasks, done;
    for (size_t i = 0; i < plan_.items.size(); ++i) (lines_[i] >= 0 ? tasks : done).push_back(i);
    std::atomic<bool> hardLinks{true};
    TaskRunner runner;
    size_t told = 0;
    bool woken = false;
    using Hold = std::lock_guard<sys::Mutex>;
    runner.start(workers_, tasks.size(), [&](size_t task, int, int& item) {
        const size_t i = tasks[task];
        item = static_cast<int>(i);
        if (runner.stopping()) return sys::Status::success();
        const JournalTarget& t = journal_.targets[static_cast<size_t>(lines_[i])];
        bool links = hardLinks.load();
        sys::Status taken =
            TakeBackFile(folder_, journal_, t, byName.at(t.name)->attributes, links);
        if (!links) hardLinks = false;
        if (!taken.ok()) return taken;
        bool wake = false;
        {
            Hold hold(runner.lock());
            done.push_back(i);
            wake = !std::exchange(woken, true);
        }
        if (wake) ui::wake();
        return taken;
    });
    while (true) {
        ui::waitForWork([&] {
            const bool working = runner.running();
            Hold hold(runner.lock());
            return told == done.size() && working;
        });
        ui::waitForWork([&] { return runner.running(); }, InstallTransaction::PaceMs);
        std::vector<size_t> news;
        {
            Hold hold(runner.lock());
            woken = false;
            news.assign(done.begin() + static_cast<std::ptrdiff_t>(told), done.end());
            told = done.size();
        }
        if (news.empty()) break;
        for (size_t i : news) {
            if (step) step(i);
        }
    }
    st = runner.finish();
    if (!st.ok()) failedItem_ = runner.failedItem();
    phase_ = st.ok() ? Phase::Finished : Phase::Failed;
    return st;
}

InstallRecord TakeBackTransaction::newRecord() {
    ApplyTakeBack(record_, index_, plan_.after);
    record_.number = journal_.record;
    return std::move(record_);
}

RecordChange TakeBackTransaction::changeIn(const InstallRecord& record, size_t index) const {
    RecordChange change;
    // The kept files the record names before and after, of the targets that change.
    std::set<int> before, after;
    auto keepOf = [](const RecordedTarget& t, std::set<int>& keeps) {
        if (t.replaced) keeps.insert(t.keep);
    };
    change.packages.push_back(plan_.packageName);
    for (const RecordedTarget& t : record.packages[index].targets) keepOf(t, before);
    for (const RecordedTarget& t : plan_.after.left) keepOf(t, after);
    for (const TargetChange& c : plan_.after.others) {
        const RecordedPackage& p = record.packages[c.package];
        keepOf(p.targets[c.target], before);
        keepOf(c.now, after);
        if (std::find(change.packages.begin(), change.packages.end(), p.name) ==
            change.packages.end()) {
            change.packages.push_back(p.name);
        }
    }
    // The kept files put back are gone from the record folder already.
    const auto byName = ByName(record.packages[index]);
    for (const TakeBackItem& item : plan_.items) {
        if (item.kind != TakeBackItem::PutBack) continue;
        change.taken.push_back(byName.at(item.name)->keep);
        before.erase(change.taken.back());
    }
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(change.dropped));
    return change;
}

TakeBackResult TakeBack(const std::wstring& folder, const TakeBackPlan& plan,
                        const std::function<void(size_t item)>& step, int workers) {
    TakeBackResult result;
    TakeBackTransaction t(folder, plan, workers);
    // A work folder there before the prepare is another program's, which the
    // prepare refuses: it is not one this run failed to remove.
    const bool another = sys::folderExists(WorkFolderOf(folder));
    result.status = t.prepare();
    if (result.status.ok()) result.status = t.run(step);
    if (result.status.ok()) result.status = t.commit();
    result.failedItem = t.failedItem();
    result.untrusted = t.untrusted();
    result.damagedRecord = t.damagedRecord();
    if (t.phase() == Transaction::Phase::Failed) {
        result.notRestored = t.rollBack();
    } else if (t.phase() == Transaction::Phase::Committed) {
        // What is left is the clean-up, which the next run finishes if this one
        // is cut short.
        result.committed = true;
        result.status = t.cleanUp();
        result.record = t.takeCommitted();
    } else if (t.phase() == Transaction::Phase::Refused && !another &&
               sys::folderExists(WorkFolderOf(folder))) {
        // Nothing changed, but a work folder stays for the next run to clear.
        result.notRestored.push_back({WorkFolderOf(folder), result.status.description()});
    }
    return result;
}
