// The window of a form: its class and frame, where it opens, its window
// procedure (which hands the controls' notifications to their kinds), the
// focus, and the keys that belong to the form.
#pragma once

#include "platform/win32/peers.h"

namespace win32 {

// Registers the window class of the forms; once, before the first form is made.
void registerFormClass();

// Makes the form's window, hidden, sized for its client area at its DPI; throws
// WindowError when Windows will not.
void makeFormWindow(FormPeer& fp);

// Puts the window in the middle of its monitor.
void centre(FormPeer& fp);

// Windows' cursor for the model's mouse pointer; null for the default arrow.
HCURSOR cursorOf(ui::MouseShape shape);

// Hands a message of the thread to its window, with the keys of our forms first:
// Enter and Esc belong to the form, the rest to the dialog manager.
void dispatch(MSG& m);

}  // namespace win32
