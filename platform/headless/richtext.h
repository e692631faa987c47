// Reading a rich text box as the user does, for the tests: the box holds the
// file's bytes, and only the real control renders them.
#pragma once

#include <string>

#include "platform/forms.h"

namespace headless {

// The text the box shows: of RTF, its text without the markup
// (text::rtfPlainText); a plain file as it stands, from the ANSI code page.
std::wstring plainText(const ui::RichTextBox& box);

}  // namespace headless
