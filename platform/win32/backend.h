// The Win32 backend of the forms layer: every form a top-level window, every
// control a standard Windows control, so that screen readers and automation
// clients read and press them as a user does.
#pragma once

#include "platform/backend.h"

namespace win32 {

// The one backend of the process; the first call loads the common controls.
ui::Backend& backend();

}  // namespace win32
