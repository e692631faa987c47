/*
 * Joins the driver's window calls with the check functions, so that a case reads as a row of
 * steps: prepare a folder, copy a program, wait for its page, answer its boxes, check its exit
 * code. Paths come from the test program's arguments by position. REQUIRE guards a result that the
 * next line depends on, CHECK one that the step can go on without.
 */
#include "lib/steps.h"

#include <optional>

#include "lib/check.h"

namespace e2e {

std::wstring caseFolder(const std::wstring& tag) {
    const std::wstring& work = check::args()[1];
    // The result is ignored because the folder usually exists already, from an earlier case.
    CreateDirectoryW(work.c_str(), nullptr);
    return work + L"\\" + check::caseName() + tag;
}

bool copyFromKit(const std::wstring& name, const std::wstring& to) {
    const std::wstring from = check::args()[0] + L"\\" + name;
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
    // The length test comes first, as a shorter name would put the pointer before its start. The
    // comparison ignores case, so "SETUP.EXE" counts too.
    if (name.size() < 4 || _wcsicmp(name.c_str() + name.size() - 4, L".exe") != 0) return true;
    std::wstring fromFolder = from.substr(0, from.rfind(L'\\') + 1);
    std::wstring toFolder = to.substr(0, to.rfind(L'\\') + 1);
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((fromFolder + L"*.dll").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        // After one failed copy `ok` stays false and no more are tried; the loop merely runs out.
        ok = ok &&
             CopyFileW((fromFolder + d.cFileName).c_str(), (toFolder + d.cFileName).c_str(), FALSE);
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return ok;
}

std::wstring toolsFolder() {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A path that does not fit returns MAX_PATH, and the result is then an empty string rather
    // than a cut path.
    std::wstring path(self, n < MAX_PATH ? n : 0);
    return path.substr(0, path.rfind(L'\\'));
}

std::string rightsOf(HANDLE process) {
    HANDLE token = nullptr;
    // Stays the answer when the token cannot be opened, which therefore reads as "default".
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
        GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
        CloseHandle(token);
    }
    return type == TokenElevationTypeFull      ? "full"
           : type == TokenElevationTypeLimited ? "limited"
                                               : "default";
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    // The condition is tested before the clock, so it gets one try even with a timeout of 0.
    while (!done()) {
        if (GetTickCount64() >= until) return false;
        pause(50);
    }
    return true;
}

bool hasText(HWND top, const std::wstring& text) {
    return findByText(top, text).has_value();
}

HWND waitPage(DWORD pid, const std::wstring& marker, int timeoutMs) {
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    do {
        for (HWND w : topWindows(pid)) {
            // A window may have been hidden since the list was taken, so visibility is asked
            // again.
            if (!isMessageBox(w) && IsWindowVisible(w) && hasText(w, marker)) return w;
        }
        pause(50);
    } while (GetTickCount64() < until);
    check::fail(__FILE__, __LINE__, "no window shows " + check::show(marker));
    throw check::Abort{};
}

MessageBoxView expectBox(DWORD pid, const std::wstring& title, const std::wstring& text) {
    std::optional<MessageBoxView> box = waitMessageBox(pid, title, QuickMs);
    REQUIRE(box);
    // A wrong text is noted as found, and the box is still returned so that the caller can answer
    // it.
    if (!CHECK(box->text.find(text) != std::wstring::npos)) check::note(check::show(box->text));
    return *box;
}

void answerAndWait(const MessageBoxView& box, const std::wstring& caption, int timeoutMs) {
    REQUIRE(answer(box, caption));
    CHECK(waitGone(box.hwnd, timeoutMs));
}

void expectEnd(const Process& p, DWORD code, int timeoutMs) {
    std::optional<DWORD> exitCode = p.waitExit(timeoutMs);
    REQUIRE(exitCode);
    CHECK_EQ(*exitCode, code);
}

void screenshotTo(HWND window, const std::wstring& name) {
    // Lifts the window without moving, resizing or activating it, so the keyboard focus stays
    // where the case left it.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pause(600);
    CHECK(screenshot(window, check::args()[2] + L"\\" + name + L".bmp"));
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace e2e
