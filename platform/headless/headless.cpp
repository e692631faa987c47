// The headless backend: the forms model without a screen, a virtual clock that
// jumps to whatever is due next, and the scripted user of a test session.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/backend.h"
#include "platform/headless/harness.h"
#include "platform/headless/machine.h"
#include "platform/hostpath.h"
#include "platform/text.h"

namespace headless {

namespace {

// Thrown to unwind a run: the program ended, or the run failed.
struct ProgramEnded {
    int exitCode;
};
struct RunFailed {
    std::string why;
};

struct Step {
    enum Type { Answer, When, After } type;
    std::string what;
    // Set only for When steps; runReadyStep may call it many times before it turns true.
    std::function<bool()> condition;
    std::function<void()> act;
    // For an Answer this is how long the box stays open, for an After the wait counted from
    // lastStep.
    int delayMs = 0;
    ui::BoxAnswer answer = ui::BoxAnswer::OK;
    // A part of the text the box must contain; empty accepts whatever box opens.
    std::wstring expect;
};

std::string answerName(ui::BoxAnswer a) {
    switch (a) {
        case ui::BoxAnswer::OK:
            return "OK";
        case ui::BoxAnswer::Yes:
            return "Yes";
        case ui::BoxAnswer::No:
            return "No";
    }
    return "?";
}

}  // namespace

struct Session::Impl : ui::Backend {
    // Virtual milliseconds. Only advance and a delayed answer in messageBox move them.
    int64_t now = 0;
    int64_t limit = 0;
    // When the last step ran or the last scripted box closed; the delay of an After step counts
    // from here.
    int64_t lastStep = 0;
    // Strictly in order: a front step that is not ready holds back all the steps behind it.
    // Answers are taken by messageBox, the other types by runReadyStep.
    std::deque<Step> script;
    std::vector<std::string> transcript;
    std::vector<BoxRecord> boxes;
    // The pointers are not owned, so a timer has to leave the map before its form goes.
    std::map<ui::Timer*, int64_t> due;  // next tick of each running timer
    std::map<std::string, std::vector<int64_t>> ticks;
    std::map<std::string, std::vector<std::wstring>> captions;  // of labels, by "form.label"
    std::vector<std::string> longWork;  // the forms shown at each showBeforeLongWork
    bool ended = false;
    bool killed = false;
    int exitCode = -1;
    std::string failure;
    // Work on other threads wakes the window thread's waitForWork.
    std::mutex wakeLock;
    std::condition_variable woken;
    // Guarded by wakeLock. It remembers a wake that arrives before waitForWork starts to wait,
    // which the condition variable alone would lose.
    bool wakePending = false;
    bool okEveryBox = false;
    // Above zero while a delayed box is open; runReadyStep then holds back the scripted user.
    int boxDepth = 0;
    std::set<std::string> unmakeable;  // forms whose window cannot be made

    void log(std::string line) { transcript.push_back(std::move(line)); }

    // --- ui::Backend -------------------------------------------------------
    void formLoaded(ui::Form& f) override {
        if (unmakeable.count(f.name())) {
            log("cannot make " + f.name());
            throw ui::WindowError(sys::Status::failure(
                ui::errWindowNotMade,
                text::join({L"The window ", text::fromUtf8(f.name()), L" could not be opened"})));
        }
        log("load " + f.name());
        for (ui::Timer* t : f.timers()) timerChanged(*t);
    }
    void formUnloaded(ui::Form& f) override {
        log("unload " + f.name());
        for (ui::Timer* t : f.timers()) due.erase(t);
    }
    void formChanged(ui::Form& f, ui::Prop p) override {
        if (p == ui::Prop::Visible) log((f.visible() ? "show " : "hide ") + f.name());
        if (p == ui::Prop::Front) log("front " + f.name());
    }
    void controlChanged(ui::Control& c, ui::Prop p) override {
        if (auto* label = dynamic_cast<ui::Label*>(&c); label && p == ui::Prop::Text) {
            captions[c.form().name() + "." + c.name()].push_back(label->caption());
        }
    }
    void timerChanged(ui::Timer& t) override {
        if (t.enabled() && t.form().loaded() && t.interval() > 0) {
            due[&t] = now + t.interval();
        } else {
            due.erase(&t);
        }
    }

    // The clock does not move here. The cap of 1000 steps bounds the loop should the steps keep
    // adding new ones to the script.
    void doEvents() override {
        // What a user did meanwhile, and the ticks that are due now.
        for (int guard = 0; guard < 1000 && runReadyStep(); ++guard) {
        }
        fireDueTimers();
    }

    // Nothing is held back here; what a test wants to know is what was shown.
    void showBeforeLongWork() override {
        std::string shown;
        for (ui::Form* f : ui::loadedForms()) {
            if (f->visible()) shown += (shown.empty() ? "" : " ") + f->name();
        }
        // One entry for each call, even when no form is visible and the text is empty.
        longWork.push_back(shown);
    }

    void waitWhile(const std::function<bool()>& condition) override {
        // The condition is turned round so that this wait shares runUntil's loop, its time limit
        // and its check for a stuck run.
        runUntil([&] { return !condition(); });
    }

    // Virtual time stands still while the program waits for its workers, which
    // work in real time; only a minute without a sign from them is "stuck".
    void waitForWork(const std::function<bool()>& condition, int timeoutMs) override {
        while (condition()) {
            // A step may have ended the wait, so the condition is tested again before anything
            // else is done.
            if (runReadyStep()) continue;
            fireDueTimers();
            // With a timeout of zero or more the call makes one round and returns, whether or not
            // the condition still holds; the caller has to test it again.
            if (timeoutMs >= 0) return;
            std::unique_lock<std::mutex> hold(wakeLock);
            // The predicate covers both a wake that came before this wait and a spurious wakeup.
            if (!woken.wait_for(hold, std::chrono::minutes(1), [this] { return wakePending; })) {
                throw RunFailed{"stuck: the work on other threads gave no sign for a minute"};
            }
            // Cleared while the lock is held, so a wake from here on counts for the next wait.
            wakePending = false;
        }
    }

    void wake() override {
        {
            // Set under the lock, so it cannot slip in between the waiter's look at the flag and
            // its falling asleep.
            std::lock_guard<std::mutex> hold(wakeLock);
            wakePending = true;
        }
        woken.notify_all();
    }

    // Steps go before time: the clock jumps only when the script has nothing ready, and the
    // condition is tested again after each step or jump. A wait that can never end leaves through
    // the RunFailed that advance throws.
    void runUntil(const std::function<bool()>& done) override {
        while (!done()) {
            if (runReadyStep()) continue;
            advance();
        }
    }

    ui::BoxAnswer messageBox(const ui::MessageBox& box) override {
        std::string head = "box " + text::toUtf8(box.title) + " | " + text::toUtf8(box.text);
        // Only the front step counts: an Answer that waits behind a When or After step does not
        // serve this box.
        const bool scripted = !script.empty() && script.front().type == Step::Answer;
        // A scripted answer goes before okEveryBox, which covers boxes with just an OK button.
        // This way out takes no virtual time and leaves lastStep alone.
        if (!scripted && okEveryBox && box.buttons == ui::BoxButtons::OK) {
            log(head + " -> OK");
            boxes.push_back({box, ui::BoxAnswer::OK});
            return ui::BoxAnswer::OK;
        }
        if (!scripted) {
            log(head + " -> (no answer)");
            throw RunFailed{"unexpected box: " + text::toUtf8(box.title) + " | " +
                            text::toUtf8(box.text)};
        }
        // Taken off the script before timers run below: a handler may open a box of its own, which
        // must find the next answer at the front.
        Step step = std::move(script.front());
        script.pop_front();
        if (!step.expect.empty() && box.text.find(step.expect) == std::wstring::npos) {
            log(head + " -> (wrong box)");
            throw RunFailed{"box text lacks \"" + text::toUtf8(step.expect) +
                            "\": " + text::toUtf8(box.text)};
        }
        bool yesNo = box.buttons == ui::BoxButtons::YesNo;
        // True in both wrong cases: a YesNo box answered OK gives true == true, an OK box answered
        // Yes gives false == false.
        if (yesNo == (step.answer == ui::BoxAnswer::OK)) {
            throw RunFailed{"answer " + answerName(step.answer) + " does not fit box " +
                            text::toUtf8(box.title)};
        }
        if (step.delayMs > 0) {
            // The box's own loop keeps timers ticking while the user reads it.
            ++boxDepth;
            // With a delay of 250 and a 100 ms timer just started, the handler ticks at 100 and
            // 200, then the clock goes to 250 and the box closes.
            int64_t until = now + step.delayMs;
            while (true) {
                // Asked again each round, since a handler may have started, stopped or changed
                // timers.
                int64_t next = nextTimerDue();
                if (next < 0 || next > until) break;
                now = next;
                fireDueTimers();
            }
            now = until;
            fireDueTimers();  // skips what a running handler missed meanwhile
            --boxDepth;
        }
        // An After step that follows the answer counts from the closing of the box, not from its
        // opening.
        lastStep = now;
        log(head + " -> " + answerName(step.answer));
        boxes.push_back({box, step.answer});
        return step.answer;
    }

    // Thrown and not a real exit, so the test process lives on and run can note the exit code.
    [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }

    // --- the clock and the script -----------------------------------------
    // The clock never moves for a tick that cannot run: a timer whose handler
    // is running would only skip it.
    int64_t nextTimerDue() const {
        // -1 means that no timer can tick; the callers test for a value below zero.
        int64_t best = -1;
        for (auto& [t, when] : due) {
            if (t->ticking()) continue;
            if (best < 0 || when < best) best = when;
        }
        return best;
    }

    // Every tick that is due, in time order. The model skips the ticks of a timer
    // whose handler is still running, as a real window's timer loses them.
    void fireDueTimers() {
        while (true) {
            ui::Timer* next = nullptr;
            int64_t when = 0;
            // The whole map is searched again after each tick, because a handler may add or erase
            // entries and no iterator could be kept across it.
            for (auto& [t, w] : due) {
                if (w <= now && (!next || w < when)) {
                    next = t;
                    when = w;
                }
            }
            if (!next) return;
            // Set before the tick, so that a handler which stops or changes the timer has the last
            // word. It counts from the due time, not from now: a 100 ms timer due at 100, met at
            // 350, ticks for 100, 200 and 300 and is next due at 400.
            due[next] = when + next->interval();
            // Only ticks whose handler runs are noted for ticksOf, with the time on the clock and
            // not the time they were due.
            if (!next->ticking()) ticks[next->name()].push_back(now);
            next->tick();
        }
    }

    bool runReadyStep() {
        if (script.empty() || boxDepth > 0) return false;
        Step& head = script.front();
        // The two empty branches are the ready cases and fall through to the code below. An Answer
        // at the front ends in the else and stays until a box opens.
        if (head.type == Step::When && head.condition()) {
        } else if (head.type == Step::After && now >= lastStep + head.delayMs) {
        } else {
            return false;
        }
        // Moved out and popped before it acts: a click may open a box at once, and messageBox then
        // looks for its answer at the front of the script.
        Step step = std::move(script.front());
        script.pop_front();
        lastStep = now;
        log("user: " + step.what);
        step.act();
        return true;
    }

    void advance() {
        // The clock goes to the earlier of the next tick and the front After step. With lastStep
        // 200 and a delay of 300 the step is due at 500, but a timer due at 450 comes first. The
        // step itself runs on the caller's next round.
        int64_t next = nextTimerDue();
        if (!script.empty() && script.front().type == Step::After) {
            int64_t at = lastStep + script.front().delayMs;
            if (next < 0 || at < next) next = at;
        }
        // A When step has no time of its own, so without a timer that can tick nothing is left to
        // make it come true.
        if (next < 0) {
            std::string waiting = script.empty() ? "no step left" : "step " + script.front().what;
            throw RunFailed{"stuck: the program waits while nothing can happen (" + waiting + ")"};
        }
        // Tested before the clock moves, so a failed run's now() does not show the time beyond the
        // limit.
        if (next > limit) throw RunFailed{"time limit of " + std::to_string(limit) + " ms"};
        // What is due next may already lie behind the clock, which must not go back for it.
        now = std::max(now, next);
        fireDueTimers();
    }
};

// ---------------------------------------------------------------------------

namespace {
// The session that holds the backend now: there is one machine and one set of
// forms, so a second session would take them from under the first.
bool sessionLive = false;
}  // namespace

Session::Session() : Session(SameMachine{}) {
    machine().programs.clear();
    machine().settings.clear();
}

Session::Session(SameMachine) {
    if (sessionLive) {
        throw std::logic_error(
            "a headless::Session is already live: end it before starting another run");
    }
    sessionLive = true;
    impl_ = new Impl;
    ui::abandonAllForms();
    hostpath::clearDrives();
    std::map<std::wstring, sys::ProgramEntry> programs = std::move(machine().programs);
    auto settings = std::move(machine().settings);
    machine() = Machine{};
    machine().programs = std::move(programs);
    machine().settings = std::move(settings);
    machine().transcript = &impl_->transcript;
    ui::setBackend(impl_);
}

Session::~Session() {
    // The forms go while the backend is still set. The transcript pointer and the backend both
    // lead into impl_, so they are withdrawn before it is deleted.
    ui::abandonAllForms();
    machine().transcript = nullptr;
    ui::setBackend(nullptr);
    delete impl_;
    sessionLive = false;
}

void Session::mapDrive(wchar_t letter, const std::filesystem::path& root, std::wstring label) {
    std::filesystem::create_directories(root);
    hostpath::mapDrive(letter, std::filesystem::absolute(root).string());
    // Kept in lower case, as the host layer lowers a path's drive letter before comparing it.
    machine().labels[static_cast<wchar_t>(towlower(letter))] = std::move(label);
}

void Session::addUnreadyDrive(wchar_t letter) {
    machine().unready.push_back(static_cast<wchar_t>(towlower(letter)));
}

void Session::setExeFolder(std::wstring p) {
    machine().exeFolder = std::move(p);
}
void Session::setExeName(std::wstring name) {
    machine().exeName = std::move(name);
}
void Session::setCommandLine(std::wstring args) {
    machine().commandLine = std::move(args);
}
void Session::setCurrentFolder(std::wstring p) {
    machine().currentFolder = std::move(p);
}
void Session::failStarts(std::wstring why) {
    machine().failStarts = true;
    machine().startFailure = std::move(why);
}

void Session::failWindow(const std::string& formName) {
    // Looked up by formLoaded, which throws a WindowError for this form each time it is loaded.
    impl_->unmakeable.insert(formName);
}

std::filesystem::path Session::host(const std::wstring& windowsPath) const {
    return std::filesystem::path(hostpath::toHost(std::wstring_view(windowsPath)));
}

Session& Session::answer(ui::BoxAnswer a, std::wstring expect, int delayMs) {
    // Used up by the box that opens while this step is at the front.
    Step s{Step::Answer, "answer " + answerName(a), {}, {}, delayMs, a, std::move(expect)};
    impl_->script.push_back(std::move(s));
    return *this;
}

Session& Session::okEveryBox() {
    impl_->okEveryBox = true;
    return *this;
}

Session& Session::when(std::string what, std::function<bool()> condition,
                       std::function<void()> act) {
    Step s{Step::When, std::move(what), std::move(condition), std::move(act), 0, {}, {}};
    impl_->script.push_back(std::move(s));
    return *this;
}

Session& Session::after(int ms, std::function<void()> act) {
    // Delays add up along the script: after(100) followed by after(200) act at 100 and 300, not at
    // 100 and 200.
    Step s{Step::After, "after " + std::to_string(ms) + " ms", {}, std::move(act), ms, {}, {}};
    impl_->script.push_back(std::move(s));
    return *this;
}

Session& Session::click(ui::Form* (*form)(), std::string button) {
    std::string what = "click " + button;
    return when(
        what,
        [form, button] {
            // The form is asked for at each test, because it need not exist yet when the script is
            // written.
            ui::Form* f = form();
            if (!f || !f->loaded() || !f->visible()) return false;
            // A missing control, or one that is no button, keeps the condition false, so the run
            // ends as stuck with this step named as pending.
            auto* b = dynamic_cast<ui::Button*>(f->find(button));
            return b && b->reachable();
        },
        [form, button] {
            ui::Form* f = form();
            // Needs no test of its own: runReadyStep calls this straight after the condition held,
            // with only a log line between.
            dynamic_cast<ui::Button*>(f->find(button))->click();
        });
}

Session& Session::onForm(ui::Form* (*form)(), std::function<void(ui::Form&)> act) {
    return when(
        "on form",
        [form] {
            ui::Form* f = form();
            return f && f->loaded() && f->visible();
        },
        [form, act] { act(*form()); });
}

void Session::run(const std::function<void()>& startup, int64_t limitMs) {
    impl_->limit = impl_->now + limitMs;
    try {
        impl_->exitCode = ui::run(startup);
        impl_->ended = true;
        impl_->log("end");
        ui::programEnds(impl_->exitCode);
    } catch (const ProgramEnded& e) {
        impl_->exitCode = e.exitCode;
        impl_->ended = true;
        impl_->log("end");
        ui::programEnds(impl_->exitCode);
    } catch (const Killed&) {
        impl_->killed = true;
        impl_->log("killed");
    } catch (const RunFailed& f) {
        impl_->failure = f.why;
        impl_->log("failed: " + f.why);
    } catch (const std::exception& e) {
        impl_->failure = std::string("exception: ") + e.what();
        impl_->log("failed: " + impl_->failure);
    }
    ui::abandonAllForms();
    impl_->due.clear();
}

int64_t Session::now() const {
    return impl_->now;
}
bool Session::ended() const {
    return impl_->ended;
}
bool Session::killed() const {
    return impl_->killed;
}
int Session::exitCode() const {
    return impl_->exitCode;
}
const std::string& Session::failure() const {
    return impl_->failure;
}
bool Session::scriptDone() const {
    return impl_->script.empty();
}
std::string Session::pendingStep() const {
    // After a stuck or failed run this names the step the program never got to.
    return impl_->script.empty() ? "" : impl_->script.front().what;
}
const std::vector<std::string>& Session::transcript() const {
    return impl_->transcript;
}
std::string Session::transcriptText() const {
    std::ostringstream out;
    for (const std::string& line : impl_->transcript) out << line << "\n";
    return out.str();
}
const std::vector<BoxRecord>& Session::boxes() const {
    return impl_->boxes;
}
const std::vector<std::wstring>& Session::started() const {
    // This is the machine's list and not the session's: the next session empties it when it resets
    // the machine.
    return machine().started;
}
const std::vector<std::wstring>& Session::browsed() const {
    return machine().browsed;
}

const std::vector<ConsoleLine>& Session::console() const {
    return machine().console;
}
const std::vector<std::string>& Session::shownBeforeLongWork() const {
    return impl_->longWork;
}
std::vector<std::wstring> Session::captionsOf(const std::string& formAndLabel) const {
    // find and not operator[], so asking for a label that never changed gives an empty list and
    // adds no entry.
    auto it = impl_->captions.find(formAndLabel);
    return it == impl_->captions.end() ? std::vector<std::wstring>{} : it->second;
}

std::vector<int64_t> Session::ticksOf(const std::string& timerName) const {
    auto it = impl_->ticks.find(timerName);
    return it == impl_->ticks.end() ? std::vector<int64_t>{} : it->second;
}

}  // namespace headless
