/*
 * Finds a window's DPI and provides frames, fonts and colours for the forms. loadDpiFunctions has
 * to run first: it fills two pointers that dpiOf, perWindowDpi and adjustFrameForDpi test at each
 * call, falling back to older behaviour while they are null.
 */
#include "platform/win32/dpi.h"

#include <map>
#include <utility>

#include "platform/win32/systemdll.h"

namespace win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

GetDpiForWindowFn getDpiForWindow = nullptr;
AdjustForDpiFn adjustForDpi = nullptr;

}  // namespace

void loadDpiFunctions() {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    getDpiForWindow = systemFunction<GetDpiForWindowFn>(user, "GetDpiForWindow");
    adjustForDpi = systemFunction<AdjustForDpiFn>(user, "AdjustWindowRectExForDpi");
}

UINT dpiOf(HWND hwnd) {
    if (getDpiForWindow) {
        UINT dpi = getDpiForWindow(hwnd);
        // Zero means the call failed, for instance on an invalid handle; the screen's DPI then
        // serves.
        if (dpi) return dpi;
    }
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

bool perWindowDpi() {
    return getDpiForWindow != nullptr;
}

void adjustFrameForDpi(RECT& r, DWORD style, DWORD exStyle, UINT dpi) {
    if (adjustForDpi) {
        adjustForDpi(&r, style, FALSE, exStyle, dpi);
    } else {
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
}

HFONT fontFor(FontKind kind, UINT dpi) {
    static std::map<std::pair<int, UINT>, HFONT> fonts;
    auto key = std::make_pair(static_cast<int>(kind), dpi);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    LOGFONTW lf{};
    bool banner = kind == FontKind::Banner;
    // Sizes are in hundredths of a point, 7200 to the inch: at 96 DPI, 825 gives -11 and 1425
    // gives -19. The minus sign asks for character height, without the internal leading.
    lf.lfHeight = -MulDiv(banner ? 1425 : 825, static_cast<int>(dpi), 7200);
    lf.lfWeight = banner ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = kind == FontKind::Link;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    wcscpy(lf.lfFaceName, banner ? L"Times New Roman" : L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    fonts[key] = font;
    return font;
}

int sysColorIndex(ui::SysColor c) {
    // Any colour other than WindowBackground comes out as the button face.
    return c == ui::SysColor::WindowBackground ? COLOR_WINDOW : COLOR_BTNFACE;
}

}  // namespace win32
