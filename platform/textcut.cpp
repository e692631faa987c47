#include "platform/textcut.h"

#include <algorithm>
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
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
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
                                                 "shppict",
                                                 "pgdsctbl"};
    for (std::string_view w : words) {
        if (w == word) return true;
    }
    return false;
}

// One token of an RTF document: a group's start or end, a control word with its
// parameter, a control symbol (\ and one character), a hex escape (\'hh) or a
// character of text. Line breaks are not part of the text and give no token.
struct Token {
    enum Kind { Open, Close, Word, Symbol, Hex, Char } kind = Char;
    size_t at = 0;          // where the token starts
    std::string_view word;  // a control word's letters; a hex escape's two digits
    long parameter = 0;     // a control word's number, 0 when it has none
    char c = 0;             // a control symbol's or a text character
};

// Reads the tokens of an RTF document one by one. With `skipBinary` the data of
// \binN (N bytes) is skipped, as the RTF rules say; without it the data is read
// as RTF, as a reader that knows no \bin does.
class Lexer {
public:
    Lexer(std::string_view rtf, bool skipBinary) : s_(rtf), skipBinary_(skipBinary) {}

    bool next(Token& t) {
        while (i_ < s_.size() && (s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
        if (i_ >= s_.size()) return false;
        t = Token{};
        t.at = i_;
        char c = s_[i_];
        if (c == '{' || c == '}') {
            t.kind = c == '{' ? Token::Open : Token::Close;
            ++i_;
        } else if (c != '\\') {
            t.kind = Token::Char;
            t.c = c;
            ++i_;
        } else if (i_ + 1 < s_.size() && isLetter(s_[i_ + 1])) {
            t.kind = Token::Word;
            size_t k = i_ + 1;
            while (k < s_.size() && isLetter(s_[k])) ++k;
            t.word = s_.substr(i_ + 1, k - i_ - 1);
            size_t digits = k;
            if (digits < s_.size() && s_[digits] == '-') ++digits;
            while (digits < s_.size() && isDigit(s_[digits])) ++digits;
            t.parameter = std::strtol(std::string(s_.substr(k, digits - k)).c_str(), nullptr, 10);
            k = digits;
            if (k < s_.size() && s_[k] == ' ') ++k;
            if (skipBinary_ && t.word == "bin" && t.parameter > 0) {
                k += std::min(static_cast<size_t>(t.parameter), s_.size() - k);
            }
            i_ = k;
        } else if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
            t.kind = Token::Hex;
            t.word = s_.substr(i_ + 2, 2);
            i_ = std::min(i_ + 4, s_.size());
        } else {
            t.kind = Token::Symbol;
            t.c = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
            i_ = std::min(i_ + 2, s_.size());
        }
        return true;
    }

    // Whether the group that the last token opened is a destination, by the
    // token that follows it.
    bool opensDestination() const {
        Lexer ahead = *this;
        Token t;
        if (!ahead.next(t)) return false;
        return (t.kind == Token::Symbol && t.c == '*') ||
               (t.kind == Token::Word && isDestination(t.word));
    }

private:
    std::string_view s_;
    bool skipBinary_;
    size_t i_ = 0;
};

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
    out += text::join({"\r\n", toAnsi(note), "\r\n"});
    return out;
}

std::string cutRtf(std::string_view rtf, std::wstring_view note) {
    std::vector<bool> open;  // for each open group: a destination
    size_t safe = 0;         // the last point between two tokens of the body
    size_t safeDepth = 0;    // the groups open there
    bool skipNext = false;   // the token after \uN is its fallback, not a point to cut
    bool started = false;    // \rtf has been read: what follows may be body
    Lexer lexer(rtf, true);
    Token t;
    while (lexer.next(t)) {
        if (started && !open.empty() && !open.back() && !skipNext) {
            safe = t.at;
            safeDepth = open.size();
        }
        skipNext = false;
        if (t.kind == Token::Open) {
            open.push_back((!open.empty() && open.back()) || lexer.opensDestination());
        } else if (t.kind == Token::Close) {
            if (!open.empty()) open.pop_back();
        } else if (t.kind == Token::Word) {
            if (t.word == "u") skipNext = true;
            if (t.word == "rtf") started = true;
        }
    }
    if (safeDepth == 0) return text::join({"{\\rtf1\\ansi ", rtfText(note), "\\par}"});
    std::string out(rtf.substr(0, safe));
    out += text::join({"\\par\\pard\\plain ", rtfText(note), "\\par"});
    out.append(safeDepth, '}');
    return out;
}

RtfNesting rtfNesting(std::string_view rtf) {
    RtfNesting most;
    for (bool skipBinary : {true, false}) {
        Lexer lexer(rtf, skipBinary);
        Token t;
        size_t depth = 0;
        while (lexer.next(t)) {
            if (t.kind == Token::Open) {
                most.groups = std::max(most.groups, ++depth);
            } else if (t.kind == Token::Close) {
                if (depth > 0) --depth;
            } else if (t.kind == Token::Word) {
                if (t.word == "intbl") most.tables = std::max(most.tables, 1L);
                if (t.word == "itap") most.tables = std::max(most.tables, t.parameter);
                if (t.word == "nestcell" || t.word == "nestrow" || t.word == "nesttableprops") {
                    most.tables = std::max(most.tables, 2L);
                }
            }
        }
    }
    return most;
}

std::string rtfPlainText(std::string_view rtf) {
    struct Group {
        bool skipped;   // a destination, or inside one: none of its text shows
        long fallback;  // \ucN: the characters that stand in for a \uN
    };
    std::vector<Group> open;
    std::string out;
    long fallbackLeft = 0;  // of the last \uN's fallback, still to drop
    auto show = [&](std::string_view shown) {
        if (open.empty() || open.back().skipped) return;
        if (fallbackLeft > 0) {
            --fallbackLeft;
            return;
        }
        out += shown;
    };
    auto showWide = [&](wchar_t c) { show(toAnsi(std::wstring_view(&c, 1))); };
    Lexer lexer(rtf, true);
    Token t;
    while (lexer.next(t)) {
        switch (t.kind) {
            case Token::Open: {
                Group g = open.empty() ? Group{false, 1} : open.back();
                // A field shows its result; only its instruction is skipped.
                Lexer ahead = lexer;
                Token first;
                bool field =
                    ahead.next(first) && first.kind == Token::Word && first.word == "field";
                if (!field && lexer.opensDestination()) g.skipped = true;
                open.push_back(g);
                fallbackLeft = 0;
                break;
            }
            case Token::Close:
                if (open.empty()) break;  // a group that never started
                open.pop_back();
                fallbackLeft = 0;
                if (open.empty()) return out;  // the document's own group: its end
                break;
            case Token::Word: {
                std::string_view w = t.word;
                if (w == "par" || w == "line" || w == "sect" || w == "page" || w == "row" ||
                    w == "nestrow") {
                    show("\r\n");
                } else if (w == "tab" || w == "cell" || w == "nestcell") {
                    show("\t");
                } else if (w == "uc") {
                    if (!open.empty()) open.back().fallback = std::max(0L, t.parameter);
                } else if (w == "u") {
                    showWide(
                        static_cast<wchar_t>(t.parameter < 0 ? t.parameter + 65536 : t.parameter));
                    if (!open.empty()) fallbackLeft = open.back().fallback;
                } else if (w == "emdash") {
                    showWide(L'\u2014');
                } else if (w == "endash") {
                    showWide(L'\u2013');
                } else if (w == "bullet") {
                    showWide(L'\u2022');
                } else if (w == "lquote") {
                    showWide(L'\u2018');
                } else if (w == "rquote") {
                    showWide(L'\u2019');
                } else if (w == "ldblquote") {
                    showWide(L'\u201c');
                } else if (w == "rdblquote") {
                    showWide(L'\u201d');
                } else if (fallbackLeft > 0 && !open.empty() && !open.back().skipped) {
                    --fallbackLeft;  // a control word in a fallback counts as one character
                }
                break;
            }
            case Token::Symbol:
                if (t.c == '\\' || t.c == '{' || t.c == '}') {
                    show(std::string_view(&t.c, 1));
                } else if (t.c == '~') {
                    showWide(L'\u00a0');
                } else if (t.c == '_') {
                    show("-");
                }
                break;
            case Token::Hex: {
                // A malformed or cut-off escape gives nothing, as rich edit reads it.
                int high = t.word.size() == 2 ? hexDigit(t.word[0]) : -1;
                int low = t.word.size() == 2 ? hexDigit(t.word[1]) : -1;
                if (high >= 0 && low >= 0) {
                    char b = static_cast<char>(high * 16 + low);
                    show(std::string_view(&b, 1));
                }
                break;
            }
            case Token::Char:
                if (t.c != '\0') show(std::string_view(&t.c, 1));
                break;
        }
    }
    return out;
}

}  // namespace text
