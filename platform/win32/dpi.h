// Scale and type: twips to the pixels of a window's monitor, the fonts of the
// forms, and the system colours that the model names.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/forms.h"

namespace win32 {

// Looks up the functions of newer Windows that tell a window's own DPI; without
// them every window has the DPI of the screen.
void loadDpiFunctions();

// The DPI of a window's monitor.
UINT dpiOf(HWND hwnd);

// True when windows have a DPI of their own (the icons are then scaled to it).
bool perWindowDpi();

// The frame of a window with the given client area, style and DPI.
void adjustFrameForDpi(RECT& r, DWORD style, DWORD exStyle, UINT dpi);

// Twips in pixels at this DPI.
inline int px(int twips, UINT dpi) {
    return MulDiv(twips, static_cast<int>(dpi), 1440);
}

// Pixels of a 96-DPI design in pixels at this DPI.
inline int scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

enum class FontKind { Dialog, Banner, Link };

// One font per kind and DPI, kept for the life of the process.
HFONT fontFor(FontKind kind, UINT dpi);

// Windows' colour index of the model's system colour.
int sysColorIndex(ui::SysColor c);

}  // namespace win32
