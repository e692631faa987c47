#include "platform/headless/richtext.h"

#include <algorithm>
#include <cctype>

#include "platform/text.h"

namespace headless {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::wstring plainText(const ui::RichTextBox& box) {
    const std::string& content = box.content();
    if (!box.isRtf()) return text::fromAnsi(content);
    // A reader's view of RTF: text outside control words and destination groups.
    std::string out;
    int depth = 0;
    int skipDepth = -1;
    for (size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c == '{') {
            ++depth;
            if (i + 2 < content.size() && content[i + 1] == '\\' && content[i + 2] == '*' &&
                skipDepth < 0) {
                skipDepth = depth;
            }
        } else if (c == '}') {
            if (depth == skipDepth) skipDepth = -1;
            --depth;
        } else if (c == '\\') {
            size_t j = i + 1;
            if (j < content.size() && !isalpha(static_cast<unsigned char>(content[j]))) {
                if (content[j] == '\'') {
                    // \'hh is one byte in hex; a malformed or cut-off escape takes
                    // its two characters and gives nothing, as rich edit reads it.
                    size_t end = std::min(j + 3, content.size());
                    int high = end == j + 3 ? hexDigit(content[j + 1]) : -1;
                    int low = end == j + 3 ? hexDigit(content[j + 2]) : -1;
                    if (skipDepth < 0 && high >= 0 && low >= 0) {
                        out += static_cast<char>(high * 16 + low);
                    }
                    i = end - 1;
                } else {
                    if (skipDepth < 0 &&
                        (content[j] == '\\' || content[j] == '{' || content[j] == '}')) {
                        out += content[j];
                    }
                    i = j;
                }
                continue;
            }
            std::string word;
            while (j < content.size() && isalpha(static_cast<unsigned char>(content[j]))) {
                word += content[j++];
            }
            while (j < content.size() &&
                   (isdigit(static_cast<unsigned char>(content[j])) || content[j] == '-')) {
                ++j;
            }
            if (j < content.size() && content[j] == ' ') ++j;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
                word == "pict") {
                if (skipDepth < 0) skipDepth = depth;
            }
            if (skipDepth < 0 && (word == "par" || word == "line")) out += "\r\n";
            if (skipDepth < 0 && word == "tab") out += '\t';
            i = j - 1;
        } else if (c != '\r' && c != '\n' && skipDepth < 0) {
            out += c;
        }
    }
    return text::fromAnsi(out);
}

}  // namespace headless
