#include "platform/textcut.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/text.h"

namespace text {

namespace {

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Groups whose text is not part of the document's body. A group that starts
// with "\*" is one too, whatever its word.
bool isDestination(std::string_view word) {
    static constexpr std::string_view words[] = {"fonttbl",
                                                 "colortbl",
                                                 "stylesheet",
                                                 "info",
                                                 "pict",
                                                 "object",
                                                 "header",
                                                 "headerl",
                                                 "headerr",
                                                 "headerf",
                                                 "footer",
                                                 "footerl",
                                                 "footerr",
                                                 "footerf",
                                                 "footnote",
                                                 "field",
                                                 "fldinst",
                                                 "listtable",
                                                 "listoverridetable",
                                                 "rsidtbl",
                                                 "filetbl",
                                                 "revtbl",
                                                 "xmlnstbl",
                                                 "themedata",
                                                 "colorschememapping",
                                                 "datastore",
                                                 "latentstyles",
                                                 "generator",
                                                 "bkmkstart",
                                                 "bkmkend",
                                                 "nonshppict",
                                                 "shppict"};
    for (std::string_view w : words) {
        if (w == word) return true;
    }
    return false;
}

// The note as RTF text: braces and backslashes escaped, every byte beyond ASCII
// as \'hh of the ANSI code page.
std::string rtfText(std::wstring_view note) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : toAnsi(note)) {
        auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x80) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string cutPlainText(std::string_view ansi, std::wstring_view note) {
    size_t end = ansi.rfind('\n');
    std::string out(ansi.substr(0, end == std::string_view::npos ? ansi.size() : end + 1));
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    out += "\r\n" + toAnsi(note) + "\r\n";
    return out;
}

std::string cutRtf(std::string_view rtf, std::wstring_view note) {
    struct Group {
        bool destination;
    };
    std::vector<Group> open;
    size_t safe = 0;        // the last point between two tokens of the body
    size_t safeDepth = 0;   // the groups open there
    bool skipNext = false;  // the token after \uN is its fallback, not a point to cut
    bool started = false;   // \rtf has been read: what follows may be body
    size_t i = 0;
    auto inDestination = [&] { return !open.empty() && open.back().destination; };
    while (i < rtf.size()) {
        char c = rtf[i];
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (started && !inDestination() && !open.empty() && !skipNext) {
            safe = i;
            safeDepth = open.size();
        }
        skipNext = false;
        if (c == '{') {
            bool destination = inDestination();
            size_t j = i + 1;
            if (rtf.substr(j, 2) == "\\*") {
                destination = true;
            } else if (j < rtf.size() && rtf[j] == '\\') {
                size_t k = j + 1;
                while (k < rtf.size() && isLetter(rtf[k])) ++k;
                if (isDestination(rtf.substr(j + 1, k - j - 1))) destination = true;
            }
            open.push_back({destination});
            ++i;
        } else if (c == '}') {
            if (!open.empty()) open.pop_back();
            ++i;
        } else if (c == '\\') {
            size_t j = i + 1;
            if (j < rtf.size() && isLetter(rtf[j])) {
                size_t k = j;
                while (k < rtf.size() && isLetter(rtf[k])) ++k;
                std::string_view word = rtf.substr(j, k - j);
                size_t digits = k;
                if (digits < rtf.size() && rtf[digits] == '-') ++digits;
                while (digits < rtf.size() && isDigit(rtf[digits])) ++digits;
                long parameter =
                    std::strtol(std::string(rtf.substr(k, digits - k)).c_str(), nullptr, 10);
                k = digits;
                if (k < rtf.size() && rtf[k] == ' ') ++k;
                if (word == "bin" && parameter > 0) k += static_cast<size_t>(parameter);
                if (word == "u") skipNext = true;
                if (word == "rtf") started = true;
                i = k;
            } else if (rtf.substr(j, 1) == "'") {
                i = j + 3;
            } else {
                i = j + 1;
            }
        } else {
            ++i;
        }
    }
    if (safeDepth == 0) return "{\\rtf1\\ansi " + rtfText(note) + "\\par}";
    std::string out(rtf.substr(0, safe));
    out += "\\par\\pard\\plain " + rtfText(note) + "\\par";
    out.append(safeDepth, '}');
    return out;
}

}  // namespace text
