#include "lib/access.h"

#include <oleacc.h>

#include <algorithm>
#include <map>

#include "lib/check.h"
#include "lib/driver.h"
#include "lib/steps.h"

namespace e2e {

namespace {

using AccessibleFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
using ComInitFn = HRESULT(WINAPI*)(void*, DWORD);
using FreeStringFn = void(WINAPI*)(BSTR);

const IID accessibleId = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

HMODULE systemDll(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <class F>
F function(const wchar_t* dll, const char* name) {
    HMODULE module = systemDll(dll);
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                  : nullptr;
}

std::wstring take(BSTR s) {
    static const auto freeString = function<FreeStringFn>(L"oleaut32.dll", "SysFreeString");
    std::wstring out = s ? std::wstring(s) : std::wstring();
    if (s && freeString) freeString(s);
    return out;
}

Reading read(HWND control) {
    static const auto init = function<ComInitFn>(L"ole32.dll", "CoInitializeEx");
    static const auto fromWindow =
        function<AccessibleFromWindowFn>(L"oleacc.dll", "AccessibleObjectFromWindow");
    static const bool com = init && SUCCEEDED(init(nullptr, COINIT_MULTITHREADED));
    REQUIRE(com && fromWindow);
    Reading r;
    r.hwnd = control;
    IAccessible* object = nullptr;
    if (FAILED(fromWindow(control, static_cast<DWORD>(OBJID_CLIENT), accessibleId,
                          reinterpret_cast<void**>(&object))) ||
        !object)
        return r;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR s = nullptr;
    if (object->get_accName(self, &s) == S_OK) r.name = take(s);
    s = nullptr;
    if (object->get_accKeyboardShortcut(self, &s) == S_OK) r.shortcut = take(s);
    VARIANT role{};
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) r.role = role.lVal;
    object->Release();
    return r;
}

std::string utf8(const std::wstring& s) {
    return check::show(s);
}

}  // namespace

void toFront(HWND page) {
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(page);
    REQUIRE(waitUntil([&] { return GetForegroundWindow() == page && focusOf(page); }));
}

bool pressKeys(HWND page, const std::vector<WORD>& chord) {
    HWND before = focusOf(page);
    std::vector<INPUT> keys;
    auto key = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        keys.push_back(in);
    };
    for (WORD vk : chord) key(vk, false);
    for (auto vk = chord.rbegin(); vk != chord.rend(); ++vk) key(*vk, true);
    REQUIRE(GetForegroundWindow() == page);
    UINT n = static_cast<UINT>(keys.size());
    REQUIRE(SendInput(n, keys.data(), sizeof(INPUT)) == n);
    return waitUntil([&] {
        HWND now = focusOf(page);
        return now && now != before;
    });
}

std::vector<Reading> focusable(HWND top) {
    std::vector<Reading> out;
    for (const Control& c : controls(top)) {
        if (c.visible && c.enabled && (c.style & WS_TABSTOP) && IsWindowVisible(c.hwnd))
            out.push_back(read(c.hwnd));
    }
    return out;
}

void checkKeysAndNames(HWND page, const std::vector<Stop>& order,
                       const std::vector<std::wstring>& shared) {
    const std::wstring banner = windowText(page) + L" / " + [&] {
        for (const Control& c : controls(page))
            if (c.cls == L"Static" && !c.text.empty()) return c.text;
        return std::wstring();
    }();
    check::note("page " + utf8(banner));
    std::vector<Reading> seen = focusable(page);
    std::map<HWND, std::wstring> nameOf;
    std::map<std::wstring, int> keys;
    std::vector<std::wstring> names;
    for (const Reading& r : seen) {
        nameOf[r.hwnd] = r.name;
        names.push_back(r.name);
        if (!r.shortcut.empty()) ++keys[r.shortcut];
        auto want = std::find_if(order.begin(), order.end(),
                                 [&](const Stop& s) { return s.name == r.name; });
        if (want == order.end()) {
            check::fail(__FILE__, __LINE__,
                        "a focusable control that is not in the page's order: " + utf8(r.name));
        } else {
            CHECK_EQ(r.role, want->role);
        }
    }
    std::vector<std::wstring> wanted;
    for (const Stop& s : order) wanted.push_back(s.name);
    std::sort(names.begin(), names.end());
    std::sort(wanted.begin(), wanted.end());
    for (const auto& [key, count] : keys) {
        bool allowed = std::find(shared.begin(), shared.end(), key) != shared.end();
        if (count > 1 && !allowed)
            check::fail(__FILE__, __LINE__, "access key twice: " + utf8(key));
    }
    CHECK(names == wanted);  // every one named, none twice

    toFront(page);
    const int n = static_cast<int>(order.size());
    auto indexOf = [&](HWND focus) {
        for (int i = 0; i < n; ++i)
            if (nameOf.count(focus) && order[static_cast<size_t>(i)].name == nameOf[focus])
                return i;
        return -1;
    };
    int at = indexOf(focusOf(page));
    REQUIRE(at >= 0);
    for (int shift = 0; shift < 2; ++shift) {
        for (int k = 0; k < n; ++k) {
            if (!pressKeys(page, shift ? std::vector<WORD>{VK_SHIFT, VK_TAB}
                                       : std::vector<WORD>{VK_TAB})) {
                check::fail(__FILE__, __LINE__,
                            std::string(shift ? "Shift+Tab" : "Tab") + " stays on " +
                                utf8(nameOf[focusOf(page)]));
                return;
            }
            at = (at + (shift ? n - 1 : 1)) % n;
            CHECK_EQ(nameOf[focusOf(page)], order[static_cast<size_t>(at)].name);
        }
    }
}

}  // namespace e2e
