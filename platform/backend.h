// What a backend of the forms layer needs beside the windows' API (forms.h): the
// interface the model calls when a form or control changes, the one backend of the
// process, and the backend's object behind each form and control.
#pragma once

#include <functional>

#include "platform/forms.h"

namespace ui {

// What changed on a control or form, so that a backend updates only that.
enum class Prop {
    Text,  // caption or text
    Enabled,
    Visible,
    Value,      // check/option state, progress value, up-down value
    Range,      // progress minimum and maximum
    Style,      // progress look, fonts, colours, read-only
    Items,      // list contents
    Selection,  // list index
    Cursor,
    Front,  // a form that is already shown comes to the front
};

class Backend {
public:
    virtual ~Backend() = default;
    // Creates the window and its controls, hidden; throws WindowError, leaving
    // nothing made, when it cannot.
    virtual void formLoaded(Form& f) = 0;
    virtual void formUnloaded(Form& f) = 0;
    virtual void formChanged(Form& f, Prop p) = 0;  // Visible, Front, Text, Cursor
    virtual void controlChanged(Control& c, Prop p) = 0;
    virtual void timerChanged(Timer& t) = 0;  // enabled switched (restart interval)
    virtual void doEvents() = 0;
    virtual void showBeforeLongWork() = 0;  // paint what has changed, before long work
    virtual void waitWhile(const std::function<bool()>& condition) = 0;
    virtual void waitForWork(const std::function<bool()>& condition, int timeoutMs) = 0;
    virtual void wake() = 0;  // any thread
    virtual BoxAnswer messageBox(const MessageBox& box) = 0;
    [[noreturn]] virtual void endProgram(int exitCode) = 0;
    // Runs events until done() is true.
    virtual void runUntil(const std::function<bool()>& done) = 0;
};

void setBackend(Backend* b);
Backend& backend();

// The backend's object behind a form or control while it is loaded (nullptr
// otherwise); only the backend sets and reads it.
void*& peer(Form& f);
void*& peer(Control& c);

// What the program asked to be done as it ends (ui::atProgramEnd), with its exit
// code: a backend calls it once the last handler has run, at endProgram and
// when run returns.
void programEnds(int exitCode);

// Forgets every form without running a handler, for a backend that ends a
// program without ending the process (the headless one, between test runs).
void abandonAllForms();

}  // namespace ui
