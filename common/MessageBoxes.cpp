#include "common/MessageBoxes.h"

#include "platform/names.h"
#include "platform/program.h"
#include "platform/text.h"

namespace {

UnattendedBoxes* quietSink = nullptr;

}  // namespace

void SetUnattendedBoxes(UnattendedBoxes* sink) {
    quietSink = sink;
}

UnattendedBoxes* UnattendedSink() {
    return quietSink;
}

void LogStep(const std::wstring& text) {
    if (quietSink) quietSink->line(text);
}

std::wstring Sentence(const std::wstring& words) {
    if (!words.empty() && (words.back() == L'.' || words.back() == L'!' || words.back() == L'?')) {
        return words;
    }
    return text::join({words, L"."});
}

void Tell(const std::wstring& text, const std::wstring& title, ui::BoxIcon icon) {
    if (quietSink) return quietSink->line(text::join({title, L": ", text}));
    ui::MessageBox box;
    box.text = text;
    box.title = title;
    box.icon = icon;
    box.buttons = ui::BoxButtons::OK;
    ui::msgBox(box);
}

bool Ask(const std::wstring& question, const std::wstring& title, ui::BoxAnswer preset) {
    if (quietSink) {
        quietSink->line(text::join({title, L": ", question, L" No"}));
        return false;
    }
    ui::MessageBox box;
    box.text = question;
    box.title = title;
    box.icon = ui::BoxIcon::Question;
    box.buttons = ui::BoxButtons::YesNo;
    box.defaultButton = preset == ui::BoxAnswer::No ? 2 : 1;
    return ui::msgBox(box) == ui::BoxAnswer::Yes;
}

std::wstring InWords(const Subject& subject, const std::wstring& end) {
    if (subject.named) return text::join({L"'", subject.text, end, L"'"});
    return subject.text + end;
}

void ConfirmCancelOf(const std::wstring& work, const std::function<Subject()>& subject,
                     const std::wstring& program, ExitCode code) {
    if (!Ask(text::join({L"Are you sure you want to cancel the ", work, L" of ",
                         InWords(subject(), L"?")}),
             ProductTitle, ui::BoxAnswer::No)) {
        return;
    }
    std::wstring Work = work;
    if (!Work.empty()) Work[0] = names::upper(Work[0]);
    Tell(text::join({Work, L" of ", InWords(subject()),
                     L" was terminated early.  Your system isn't changed, and you may run ",
                     program, L" at another time if you want."}),
         ProductTitle, ui::BoxIcon::Information);
    ui::endProgram(code);
}
