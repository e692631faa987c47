// What a screen reader learns of a control through the accessibility interface
// (MSAA): the standard object of its window class, with the name, keyboard
// shortcut and role that the control itself gives. A list, box or bar is named
// by the label just before it on its form, as Windows names a control after the
// static text before it; a hyperlink is a link, not the button it is drawn on.
#pragma once

#include "platform/win32/peers.h"

namespace win32 {

// The answer to WM_GETOBJECT for the control's client object; 0 where the
// control changes nothing of what Windows tells (Windows answers then).
LRESULT accessibleObject(const ControlPeer& cp, WPARAM wp);

}  // namespace win32
