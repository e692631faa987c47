// What a readme becomes before the rich text box shows it: the start of a text
// too long to show in full, with a note in place of the rest, and the text of an
// RTF document nested deeper than the box takes.
#pragma once

#include <cstddef>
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

// How deeply an RTF document nests, as a reader that honours \binN (and skips
// its data) and one that does not (and reads the data as RTF) would see it,
// whichever is deeper. An escaped brace (\{, \}) is no group; a } with no group
// open closes none.
struct RtfNesting {
    size_t groups = 0;  // the most groups open at once, the document's own among them
    long tables = 0;    // 1: a table; 2: a table in a cell of another (\itap2, \nestcell); ...
};
RtfNesting rtfNesting(std::string_view rtf);

// The text an RTF document shows, without its markup, in the ANSI code page:
// the body without font, colour and style tables, pictures, headers, footers,
// field instructions and "\*" groups; \par, \line, \row and kin as line breaks,
// \tab and \cell as tabs, \'hh as its byte, \uN as its character (and its
// fallback dropped), \{ \} \\ as the character. It ends where the document's
// group closes.
std::string rtfPlainText(std::string_view rtf);

}  // namespace text
