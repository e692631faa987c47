/*
 * Drives the text, folder and file controls through their user-level calls, looking each item up
 * first so that a missing one fails the test with its name.
 */
#include "user_steps.h"

#include <gtest/gtest.h>

#include "platform/text.h"

void typeInto(ui::TextBox& box, const std::wstring& text) {
    box.userType(text);
}

void openFolder(ui::DirList& dir, const std::wstring& path) {
    ASSERT_TRUE(dir.userOpen(0).ok());
    // The search starts after "C:\": for "C:\Games\MM" it opens "C:\Games" (at = 8), then the
    // whole path (npos). A bare root skips the loop.
    for (size_t at = path.find(L'\\', 3); dir.path() != path; at = path.find(L'\\', at + 1)) {
        int i = dir.indexOfPath(path.substr(0, at));
        ASSERT_GE(i, 0) << "no folder to open on the way to " << text::toUtf8(path);
        ASSERT_TRUE(dir.userOpen(i).ok()) << "cannot open " << text::toUtf8(path.substr(0, at));
        // npos + 1 wraps to 0, which would restart the search at the drive.
        if (at == std::wstring::npos) break;
    }
    ASSERT_EQ(dir.path(), path);
}

namespace {

// A click (select) or a double click (pick) on the file `name` of a list.
void onFile(ui::FileList& list, const std::wstring& name, void (ui::FileList::*click)(int)) {
    int i = list.indexOf(name);
    ASSERT_GE(i, 0) << "the file list does not offer " << text::toUtf8(name);
    (list.*click)(i);
}

}  // namespace

void selectFile(ui::FileList& list, const std::wstring& name) {
    onFile(list, name, &ui::FileList::userSelect);
}

void pickFile(ui::FileList& list, const std::wstring& name) {
    onFile(list, name, &ui::FileList::userDoubleClick);
}
