// The installer side of the installation benchmark: starts a package's real
// setup.exe with the destination as its current folder, walks it to the review
// page through its windows, and prints the milliseconds from pressing Install to
// the finish page. Then it presses Finish.
//
//   bench_setup.exe <package folder> <destination folder>
#include <cstdio>
#include <string>

#include "lib/driver.h"

using namespace e2e;

namespace {

// The visible window of `pid` that shows `marker`, polled every `stepMs`.
HWND waitPage(const Process& p, const std::wstring& marker, int timeoutMs, int stepMs = 20) {
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    do {
        for (HWND w : topWindows(p.pid())) {
            if (!isMessageBox(w) && IsWindowVisible(w) && findByText(w, marker)) return w;
        }
        pause(stepMs);
    } while (GetTickCount64() < until);
    std::fwprintf(stderr, L"bench_setup: no window shows '%ls'\n", marker.c_str());
    p.kill();
    std::exit(1);
}

// The finish page, watched without disturbing the installer: reading a control's
// text sends the installer a message it must answer between its copies, so while
// it works only window styles are looked at (the finish page is the one visible
// page with a close box; the readme gate, which has one too, is hidden by then).
// Polled every PollMs: often enough for times of seconds, seldom enough not to
// keep Wine's server busy with window lists while the installer copies.
constexpr int PollMs = 10;

HWND waitFinishPage(const Process& p, int timeoutMs) {
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    do {
        for (HWND w : topWindows(p.pid())) {
            if (IsWindowVisible(w) && !isMessageBox(w) &&
                (GetWindowLongW(w, GWL_STYLE) & WS_SYSMENU)) {
                return w;
            }
        }
        pause(PollMs);
    } while (GetTickCount64() < until);
    std::fwprintf(stderr, L"bench_setup: the finish page did not come\n");
    p.kill();
    std::exit(1);
}

void pressOrDie(const Process& p, HWND top, const std::wstring& caption) {
    if (press(top, caption)) return;
    std::fwprintf(stderr, L"bench_setup: cannot press '%ls'\n", caption.c_str());
    p.kill();
    std::exit(1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: bench_setup.exe <package folder> <destination>\n");
        return 2;
    }
    std::wstring package = argv[1], destination = argv[2];
    Process p = start(package + L"\\setup.exe", L"", destination);
    if (!p.started()) return 1;
    const int Long = 600'000;
    HWND gate = waitPage(p,
                         L"In order to install this file, you must read its author's (or "
                         L"authors') readme.",
                         60'000);
    while (!findByText(gate, L"&Next -->")) pause(20);
    pressOrDie(p, gate, L"Next -->");
    pressOrDie(p, waitPage(p, L"Welcome to the Quillet Wizard", 10'000), L"Next >>");
    pressOrDie(p, waitPage(p, L"Visit Author's web site?", 10'000), L"Next >>");
    pressOrDie(p, waitPage(p, L"Where do you want to install?", 10'000), L"Next >>");
    HWND review = waitPage(p, L"Ready to Install", 10'000);

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    pressOrDie(p, review, L"Install");
    HWND finish = waitFinishPage(p, Long);
    QueryPerformanceCounter(&end);
    if (!findByText(finish, L"Install Completed")) {
        std::fwprintf(stderr, L"bench_setup: the page after Install is not the finish page\n");
        p.kill();
        return 1;
    }
    std::printf("%.1f\n",
                1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
    std::fflush(stdout);
    press(finish, L"Finish");
    p.waitExit(10'000);
    return 0;
}
