// The start of a text too long to show in full: a readme of any size is shown
// up to a bound, with a note in place of the rest.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Plain text (in the ANSI code page) cut after its last line break, or at its
// end when it has none, followed by an empty line and `note` on a line of its
// own.
std::string cutPlainText(std::string_view ansi, std::wstring_view note);

// The start of an RTF document that was cut off anywhere: it ends at the last
// point between two tokens of the document's body (never inside a control word,
// a font table, a picture or another destination, whose remains would show as
// garbage or hide what follows), the note follows as a plain paragraph of its
// own, and every group still open is closed. A start that holds no body at all
// gives a document with the note alone.
std::string cutRtf(std::string_view rtf, std::wstring_view note);

}  // namespace text
