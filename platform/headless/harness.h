// The headless backend as the tests use it: one Session is one run of a program
// on a virtual machine (drives mapped onto host folders, an executable folder, a
// command line), with a virtual clock, a scripted user and a transcript.
//
// Time is virtual. It advances only when the program waits (a modal window, a
// wait on a condition, the event loop between events) and then jumps straight to
// the next thing due: a timer tick or a scripted step. Nothing ever sleeps, so a
// 30-second countdown costs a test nothing and runs the same way every time.
//
// The scripted user is a list of steps taken in order:
//   answer(...)  the next message box gets this answer (a box that finds no answer
//                step at the head of the script fails the run: "unexpected box");
//   when(...)    waits until a condition holds, then acts;
//   after(...)   waits a span of virtual time after the previous step, then acts.
// Steps run whenever the program lets events run (the event loop, doEvents), as a
// real user's clicks would. A program that waits while no timer runs and the next
// step cannot become ready is stuck, and the run fails with "stuck".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/headless/machine.h"

namespace headless {

struct BoxRecord {
    ui::MessageBox box;
    ui::BoxAnswer answer;
};

// A new run of a program on the machine the last session ran on.
struct SameMachine {};

class Session {
public:
    // Installs the headless backend; a fresh machine and clock. Only one session
    // is live at a time: starting a second one throws std::logic_error.
    Session();
    // The same, but what outlasts a process on a machine (the user's list of
    // installed programs) stays as the last session left it. The drives are
    // mapped anew, as for a fresh machine; their folders keep what is in them.
    explicit Session(SameMachine);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- the machine -------------------------------------------------------
    // Drive `letter` stands for the host folder `root` (created if missing).
    void mapDrive(wchar_t letter, const std::filesystem::path& root, std::wstring label = L"");
    // A drive in the list that cannot be read (a drive with no medium).
    void addUnreadyDrive(wchar_t letter);
    void setExeFolder(std::wstring windowsPath);
    // The running exe's file name in that folder ("setup.exe" unless set): a file
    // on the machine's drive, if the test writes one there.
    void setExeName(std::wstring name);
    void setCommandLine(std::wstring args);
    void setCurrentFolder(std::wstring windowsPath);  // also sets the current drive
    // Starting programs and opening addresses fail from now on (a missing game),
    // with `why` as the system's description when one is given.
    void failStarts(std::wstring why = L"");
    // The window of the form named `formName` cannot be made from now on (the
    // system is out of window resources): showing it throws ui::WindowError.
    void failWindow(const std::string& formName);
    // The host path of a Windows path on a mapped drive.
    std::filesystem::path host(const std::wstring& windowsPath) const;

    // --- the scripted user -------------------------------------------------
    // The next message box gets `answer`. If `expect` is not empty, the box's
    // text must contain it, else the run fails. The box stays open `delayMs` of
    // virtual time first (timers that are on keep ticking meanwhile).
    Session& answer(ui::BoxAnswer answer, std::wstring expect = L"", int delayMs = 0);
    Session& when(std::string what, std::function<bool()> condition, std::function<void()> act);
    // From now on a box with only an OK button that finds no answer step is
    // answered OK: for runs whose boxes are not known in advance.
    Session& okEveryBox();
    Session& after(int ms, std::function<void()> act);
    // Shorthands for when(...): the step waits until the form is loaded and
    // visible (and the button enabled), then acts on it.
    Session& click(ui::Form* (*form)(), std::string button);
    // Runs `act` as soon as `form` is loaded and visible.
    Session& onForm(ui::Form* (*form)(), std::function<void(ui::Form&)> act);

    // --- running -----------------------------------------------------------
    // Runs the program's start-up procedure and then its events, until it ends
    // (endProgram, or no form left once the start-up has returned), it fails, or
    // `limitMs` of virtual time have passed (which fails it).
    void run(const std::function<void()>& startup, int64_t limitMs = 3'600'000);

    // --- what happened -----------------------------------------------------
    int64_t now() const;   // virtual milliseconds since the session began
    bool ended() const;    // the program ended
    int exitCode() const;  // the code it ended with; -1 while it has not ended
    bool killed() const;   // the program was killed by the file layer's seam (machine.h)
    // Why the run failed ("unexpected box: ...", "stuck: ...", a handler's
    // exception, "time limit"), "" when it did not.
    const std::string& failure() const;
    bool scriptDone() const;          // every scripted step was taken
    std::string pendingStep() const;  // the step the script stopped at, if any
    // The transcript, one line an event:
    //   "load NAME", "show NAME", "hide NAME", "unload NAME",
    //   "front NAME" (a shown form brought forward), "cannot make NAME",
    //   "box TITLE | TEXT -> ANSWER", "start PATH", "browse URL", "end", "killed"
    const std::vector<std::string>& transcript() const;
    std::string transcriptText() const;  // lines joined by "\n"
    const std::vector<BoxRecord>& boxes() const;
    const std::vector<std::wstring>& started() const;  // programs started
    const std::vector<std::wstring>& browsed() const;  // addresses opened
    const std::vector<ConsoleLine>& console() const;   // lines written to the console
    // Tick times (virtual ms) of a timer by name, for checking a countdown.
    std::vector<int64_t> ticksOf(const std::string& timerName) const;
    // Every caption a label was given, in order ("frmAR5a.lblDetails"): what the
    // page showed, however briefly.
    std::vector<std::wstring> captionsOf(const std::string& formAndLabel) const;
    // Each time the program asked for its windows to be shown before long work:
    // the names of the forms then shown, in the order they were loaded.
    const std::vector<std::string>& shownBeforeLongWork() const;

    struct Impl;

private:
    Impl* impl_;
};

// The control of `form` named `name`, cast to its kind; throws if there is none.
template <class C>
C& control(ui::Form& form, const std::string& name) {
    ui::Control* c = form.find(name);
    C* typed = dynamic_cast<C*>(c);
    if (!typed) throw std::runtime_error("no control " + name + " on " + form.name());
    return *typed;
}

}  // namespace headless
