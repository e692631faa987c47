#include "setup/unattended/UnattendedCommand.h"

#include <vector>

#include "common/Arguments.h"
#include "platform/names.h"
#include "platform/text.h"

namespace {

// One switch of the line: its name in capitals, and its value after "=".
struct Word {
    std::wstring text;  // as given
    std::wstring name;
    std::optional<std::wstring> value;
};

Word WordOf(const std::wstring& argument) {
    Word w{argument, L"", std::nullopt};
    const size_t equals = argument.find(L'=');
    w.name = text::upper(argument.substr(0, equals));
    if (equals != std::wstring::npos) w.value = argument.substr(equals + 1);
    return w;
}

// A /WAIT value: decimal digits alone, at most UnattendedCommand::LongestWait.
std::optional<int> SecondsOf(const std::wstring& value) {
    if (value.empty() || value.size() > 6) return std::nullopt;
    int seconds = 0;
    for (wchar_t c : value) {
        if (c < L'0' || c > L'9') return std::nullopt;
        seconds = seconds * 10 + (c - L'0');
    }
    if (seconds > UnattendedCommand::LongestWait) return std::nullopt;
    return seconds;
}

bool Opens(const Word& w) {
    return w.name == L"/SILENT" || w.name == L"/VERYSILENT" || w.name == L"/REMOVE" ||
           w.name == L"/LIST";
}

// What has been read of the line, with the word each setting came from.
class Reader {
public:
    void read(const Word& w) {
        if (w.name == L"/SILENT" || w.name == L"/VERYSILENT") {
            if (w.value) return refuse(text::join({"The switch '", w.text, "' takes no value"}));
            set(display_, w.name, w, false);
        } else if (w.name == L"/DIR") {
            if (needsValue(w)) set(folder_, *w.value, w, true);
        } else if (w.name == L"/LOG") {
            if (needsValue(w)) set(log_, *w.value, w, true);
        } else if (w.name == L"/REMOVE") {
            if (needsValue(w)) set(remove_, *w.value, w, false);
        } else if (w.name == L"/WAIT") {
            if (!needsValue(w)) return;
            if (!SecondsOf(*w.value)) {
                return refuse(
                    text::join({"The switch '", w.text, "' needs a number of seconds from 0 to ",
                                text::dec(UnattendedCommand::LongestWait)}));
            }
            set(wait_, *w.value, w, false);
        } else if (w.name == L"/WHATIF" || w.name == L"/LIST" || w.name == L"/ALLOWOLDER") {
            if (w.value) return refuse(text::join({"The switch '", w.text, "' takes no value"}));
            set(w.name == L"/LIST"     ? list_
                : w.name == L"/WHATIF" ? whatIf_
                                       : allowOlder_,
                w.name, w, false);
        } else {
            refuse(text::join({"Unknown switch '", w.text, "'"}));
        }
    }

    UnattendedCommand result() {
        if (refusal_.empty() && folder_.value.empty()) {
            refuse(L"The switch /DIR=\"<game folder>\" is missing");
        }
        UnattendedCommand c;
        c.display = display_.value == L"/VERYSILENT" ? UnattendedCommand::VerySilent
                                                     : UnattendedCommand::Silent;
        c.folder = folder_.value;
        c.log = log_.value;
        if (!remove_.value.empty()) {
            c.action = remove_.value == L"*" ? UnattendedCommand::TakeBackAll
                                             : UnattendedCommand::TakeBackOne;
            c.packageName = remove_.value;
        }
        if (!wait_.word.empty()) c.waitSeconds = *SecondsOf(wait_.value);
        // Listing is an action of its own, which changes nothing anyway.
        if (!list_.word.empty()) {
            if (!remove_.word.empty())
                refuse(
                    text::join({"The switch '", remove_.word, "' contradicts '", list_.word, "'"}));
            if (!whatIf_.word.empty())
                refuse(
                    text::join({"The switch '", whatIf_.word, "' contradicts '", list_.word, "'"}));
            c.action = UnattendedCommand::List;
        }
        c.whatIf = !whatIf_.word.empty();
        c.allowOlder = !allowOlder_.word.empty();
        c.refusal = refusal_;
        return c;
    }

private:
    struct Setting {
        std::wstring value;
        std::wstring word;  // the word that gave it
    };

    bool needsValue(const Word& w) {
        if (w.value && !w.value->empty()) return true;
        refuse(text::join({"The switch '", w.text, "' needs a value: ", w.name, "=\"...\""}));
        return false;
    }

    // A setting given a second time must say the same.
    void set(Setting& s, const std::wstring& value, const Word& w, bool path) {
        if (s.word.empty()) {
            s = {value, w.text};
        } else if (path ? !names::same(s.value, value) : s.value != value) {
            refuse(text::join({"The switch '", w.text, "' contradicts '", s.word, "'"}));
        }
    }

    // The first refusal is the one named.
    void refuse(const std::wstring& why) {
        if (refusal_.empty()) refusal_ = why;
    }

    Setting display_, folder_, log_, remove_, wait_, whatIf_, list_, allowOlder_;
    std::wstring refusal_;
};

}  // namespace

std::optional<UnattendedCommand> ReadUnattendedCommand(const std::wstring& commandLine) {
    const std::vector<std::wstring> arguments = SplitArguments(commandLine);
    if (arguments.empty() || !Opens(WordOf(arguments[0]))) return std::nullopt;
    Reader reader;
    for (const std::wstring& argument : arguments) reader.read(WordOf(argument));
    return reader.result();
}
