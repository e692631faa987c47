// The Win32 backend of the forms layer: every form a top-level window, every
// control a standard Windows control, so that screen readers and automation
// clients read and press them as a user does.
#pragma once

#include <string>

#include "platform/backend.h"

namespace win32 {

// The one backend of the process; the first call loads the common controls.
ui::Backend& backend();

// Tells the user that the program met an internal error, then ends it with
// ExitInternalError.
[[noreturn]] void fatal(const std::wstring& what);

}  // namespace win32
