// The message boxes of both programs, one helper for each kind of box. The error
// report that ends a program is the other kind (ErrorReport.h).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/forms.h"
#include "platform/program.h"

// The product's name: the caption of the wizards' windows and the title of most
// of their boxes.
inline constexpr const wchar_t* ProductTitle = L"Quillet 2.0";

// Where the boxes go while a run is unattended (setup.exe /VERYSILENT, ...):
// each box becomes a line of the run's log, and the run's end is its last line.
class UnattendedBoxes {
public:
    virtual ~UnattendedBoxes() = default;
    // Writes one line of the log.
    virtual void line(const std::wstring& text) = 0;
    // Writes the last line, naming the exit code, and ends the program with it.
    [[noreturn]] virtual void end(ExitCode code) = 0;
};
// From now on the boxes go to `sink` (nullptr: they are boxes again).
void SetUnattendedBoxes(UnattendedBoxes* sink);
// The sink while the run is unattended, else nullptr.
UnattendedBoxes* UnattendedSink();
// A step of the work for the log of an unattended run; nothing otherwise.
void LogStep(const std::wstring& text);

// `words` ended with a full stop, unless they end a sentence already: the
// system's reasons, which a message goes on from, come without one.
std::wstring Sentence(const std::wstring& words);

// A message with one button, OK. Unattended: the line "<title>: <text>".
void Tell(const std::wstring& text, const std::wstring& title, ui::BoxIcon icon);

// A question with Yes and No; Enter gives `preset`. True when the user says Yes.
// Unattended, every question is answered No, which goes on with the work
// without giving anything up (the only question that can come, Cancel's, then
// cancels nothing), and the log has "<title>: <question> No".
bool Ask(const std::wstring& question, const std::wstring& title, ui::BoxAnswer preset);

// What a box speaks of: the name of a package, which the box quotes, or words
// that stand for packages ("every recorded add-on"), which it does not quote.
struct Subject {
    // A name, from any text.
    Subject(std::wstring name) : text(std::move(name)) {}
    Subject(std::wstring words, bool isName) : text(std::move(words)), named(isName) {}
    std::wstring text;
    bool named = true;
};
// The subject as a box writes it, followed by `end`: a name in quotes, with `end`
// (a question's "?") inside them, as the wizards' Cancel question has it.
std::wstring InWords(const Subject& subject, const std::wstring& end = L"");

// What Cancel asks in both wizards: "Are you sure you want to cancel the <work>
// of '<name>?'", No preset. On Yes it tells that the work was terminated early
// and that `program` can be run again, and ends the program with `code`; on No
// it returns. The subject is read anew for each box.
void ConfirmCancelOf(const std::wstring& work, const std::function<Subject()>& subject,
                     const std::wstring& program, ExitCode code = ExitCancelled);
