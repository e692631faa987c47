// What a user does in the controls of either program's windows, as the scripted
// user's steps of both programs' tests take it. Each step fails the test when the
// control does not offer what the user means to use.
#pragma once

#include <string>

#include "platform/forms.h"

void typeInto(ui::TextBox& box, const std::wstring& text);
// Opens `path` in a folder list as a user does: up to the root, then down one
// level at a time, double-clicking each folder on the way.
void openFolder(ui::DirList& dir, const std::wstring& path);
void selectFile(ui::FileList& list, const std::wstring& name);  // a click
void pickFile(ui::FileList& list, const std::wstring& name);    // a double click
