// A command line's words, as both programs read them. Inline, so that each
// program's units, compiled as one for the exe, hold it without an object of its
// own.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

// The arguments of a command line as Windows programs split it: at blanks
// outside double quotes; 2n backslashes before a quote stand for n and the quote
// opens or closes a quoted part, 2n+1 for n and a quote; a doubled quote inside
// a quoted part stands for a quote; other backslashes stand for themselves.
inline std::vector<std::wstring> SplitArguments(const std::wstring& commandLine) {
    const std::wstring& s = commandLine;
    std::vector<std::wstring> arguments;
    std::wstring current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < s.size();) {
        const wchar_t c = s[i];
        if (!quoted && (c == L' ' || c == L'\t')) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == L'\\') {
            size_t slashes = 0;
            for (; i < s.size() && s[i] == L'\\'; ++i) ++slashes;
            if (i < s.size() && s[i] == L'"') {
                current.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    current += L'"';
                    ++i;
                }  // else the quote opens or closes a quoted part, next
            } else {
                current.append(slashes, L'\\');
            }
        } else if (c == L'"') {
            if (quoted && i + 1 < s.size() && s[i + 1] == L'"') {
                current += L'"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            current += c;
            ++i;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

// One argument as a command line gives it for SplitArguments to read back whole:
// in double quotes, a quote inside as \", and the backslashes before a quote or
// before the closing quote doubled ("C:\" is written "C:\\").
inline std::wstring QuoteArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t slashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
        } else {
            if (c == L'"') quoted.append(slashes + 1, L'\\');
            slashes = 0;
        }
        quoted += c;
    }
    quoted.append(slashes, L'\\');
    return text::join({quoted, "\""});
}
