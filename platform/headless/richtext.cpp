/*
 * Renders a box's bytes as text: RTF markup is stripped first, then ANSI is decoded.
 */
#include "platform/headless/richtext.h"

#include "platform/text.h"
#include "platform/textcut.h"

namespace headless {

std::wstring plainText(const ui::RichTextBox& box) {
    const std::string& content = box.content();
    return text::fromAnsi(box.isRtf() ? text::rtfPlainText(content) : content);
}

}  // namespace headless
