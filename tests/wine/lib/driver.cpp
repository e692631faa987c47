/*
 * Drives another program from outside, through its windows. The usual path is that start gives a
 * Process, its id leads waitWindow or waitMessageBox to a window, and press, answer or sendKey
 * then act on that window. The functions that wait for a window or a process to appear look again
 * at short intervals and give an empty value when time runs out. Clicks and keys are posted and
 * not sent, so the calls return before the program has reacted, and the caller has to wait for the
 * effect. A Process owns the program it stands for and ends it when destroyed.
 */
#include "lib/driver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdio>

namespace e2e {
namespace {

// The time between two looks. The loops test their deadline after looking, so even a timeout of 0
// looks once.
constexpr int PollMs = 50;

BOOL CALLBACK collectChild(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    // TRUE keeps the enumeration going; FALSE would end it at the first window.
    return TRUE;
}

// The system's enumeration goes down through all levels, so controls inside frames and panels are
// listed too, not just direct children.
std::vector<HWND> children(HWND top) {
    std::vector<HWND> found;
    EnumChildWindows(top, collectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What collectTop needs and fills, handed through the callback's single parameter.
struct TopSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTop(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<TopSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->pid && IsWindowVisible(hwnd)) search->found.push_back(hwnd);
    return TRUE;
}

Control describe(HWND top, HWND hwnd) {
    Control c;
    c.hwnd = hwnd;
    c.id = GetDlgCtrlID(hwnd);
    c.cls = className(hwnd);
    c.text = windowText(hwnd);
    c.style = GetWindowLongW(hwnd, GWL_STYLE);
    // The control's own flag, unlike IsWindowVisible, which is also false when a parent is hidden.
    c.visible = (c.style & WS_VISIBLE) != 0;
    c.enabled = IsWindowEnabled(hwnd) != FALSE;
    GetWindowRect(hwnd, &c.rect);
    // Turns the rectangle from screen coordinates into those of the top window's client area; its
    // two corners are passed as two points.
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&c.rect), 2);
    return c;
}

bool sameCaption(const std::wstring& a, const std::wstring& b) {
    return withoutAccessKeys(a) == withoutAccessKeys(b);
}

}  // namespace

// The source is left empty, so its destructor neither ends the program nor closes the handle that
// now belongs here.
Process::Process(Process&& other) noexcept : handle_(other.handle_), pid_(other.pid_) {
    other.handle_ = nullptr;
    other.pid_ = 0;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The program held so far is ended and its handle closed before the new one is taken over;
        // the test above keeps self-assignment from ending the program.
        this->~Process();
        handle_ = other.handle_;
        pid_ = other.pid_;
        other.handle_ = nullptr;
        other.pid_ = 0;
    }
    return *this;
}

// Dropping a Process ends a program that is still running, including one that was only found by
// waitChild or startFromUnixShell. A caller that wants it to live on must keep the object.
Process::~Process() {
    if (!handle_) return;
    if (running()) kill();
    CloseHandle(handle_);
}

bool Process::running() const {
    // A process handle is signalled when the process ends, so a wait of zero that times out means
    // it still runs.
    return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::waitExit(int timeoutMs) const {
    // An empty Process and one that is still running at the deadline both give no value.
    if (!handle_ || WaitForSingleObject(handle_, timeoutMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
}

void Process::kill() const {
    if (!handle_) return;
    TerminateProcess(handle_, 255);
    // TerminateProcess only starts the end of the process; the wait, at most 5 seconds, lets it
    // finish.
    WaitForSingleObject(handle_, 5000);
}

// Gives an empty Process when the program cannot be started. The arguments are added as they
// stand, so the caller does any quoting; an empty folder means the current one.
Process start(const std::wstring& exe, const std::wstring& args, const std::wstring& folder) {
    std::wstring command = L"\"" + exe + L"\"";
    if (!args.empty()) command += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi))
        return {};
    CloseHandle(pi.hThread);
    // The program is ready to be driven once its first message loop waits for input.
    WaitForInputIdle(pi.hProcess, 10000);
    // The process handle passes to the Process, which closes it.
    return Process(pi.hProcess, pi.dwProcessId);
}

namespace {

// Wine's own conversions between Windows and Unix paths (kernel32 exports).
std::string unixPathOf(const std::wstring& path) {
    using ToUnix = char* (*)(const wchar_t*);
    // Looked up at run time because only Wine's kernel32 has this function; where it is missing,
    // the result is an empty path.
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* converted = toUnix ? toUnix(path.c_str()) : nullptr;
    if (!converted) return "";
    std::string unix(converted);
    // Wine allocates the converted path on the process heap, so it is freed there and not with
    // free or delete.
    HeapFree(GetProcessHeap(), 0, converted);
    return unix;
}

std::wstring dosPathOf(const char* unix) {
    using ToDos = wchar_t* (*)(const char*);
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    wchar_t* converted = toDos ? toDos(unix) : nullptr;
    if (!converted) return L"";
    std::wstring dos(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return dos;
}

// A word for the shell: in single quotes, each quote in it closed and escaped.
std::string shellWord(const std::string& word) {
    std::string quoted = "'";
    // A single-quoted shell word cannot contain a quote, so it is closed, an escaped quote added,
    // and it is opened again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A word of a Windows command line: in double quotes, with the backslashes
// before a quote doubled and the quote escaped.
std::wstring commandWord(const std::wstring& word) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // For two backslashes and a quote this writes 2 * 2 + 1 = 5 backslashes before the quote,
        // which are read back as two backslashes and a plain quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled so that the closing quote stays a closing quote.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring widened(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// The first running process that `wanted` takes, opened to be waited for,
// read and ended; null when none runs.
template <typename Wanted>
Process findProcess(Wanted wanted) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    Process found;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found.started();
         more = Process32NextW(snapshot, &entry)) {
        // These rights are what Process needs later: waiting, reading the exit code and
        // terminating. Processes that do not grant them are passed over.
        HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE,
                               FALSE, entry.th32ProcessID);
        if (!h) continue;
        if (wanted(entry, h)) {
            // The handle goes to `found`, which also ends the loop; the handle of a process that
            // is not wanted is closed at once.
            found = Process(h, entry.th32ProcessID);
        } else {
            CloseHandle(h);
        }
    }
    CloseHandle(snapshot);
    return found;
}

// The running process whose executable is `exe`.
Process findRunning(const std::wstring& exe) {
    return findProcess([&](const PROCESSENTRY32W&, HANDLE h) {
        wchar_t image[4096];
        // In: the buffer's size; out: the path's length. It therefore has to be set anew for each
        // process.
        DWORD n = 4096;
        // Compares full paths without regard to case, so `exe` must be a full path in the form the
        // system reports.
        return QueryFullProcessImageNameW(h, 0, image, &n) && _wcsicmp(image, exe.c_str()) == 0;
    });
}

}  // namespace

Process waitChild(const Process& parent, int timeoutMs) {
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    do {
        Process p = findProcess([&](const PROCESSENTRY32W& entry, HANDLE) {
            // Only direct children match; a grandchild carries the id of the process between.
            return entry.th32ParentProcessID == parent.pid();
        });
        if (p.started()) return p;
        Sleep(PollMs);
    } while (GetTickCount64() < until);
    return {};
}

std::wstring imagePath(const Process& p) {
    // Opens a handle of its own by process id, and gives an empty path when that or the query
    // fails.
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.pid());
    if (!h) return L"";
    wchar_t image[4096];
    DWORD n = 4096;
    std::wstring path = QueryFullProcessImageNameW(h, 0, image, &n) ? std::wstring(image, n) : L"";
    CloseHandle(h);
    return path;
}

// Starts the program as a user of a Unix terminal would, by a shell that changes to the folder and
// runs wine. The process created here is the shell's, so the program itself is looked for by its
// path among the running ones. A copy that already runs would be found just as well, so none
// should be running before the call.
Process startFromUnixShell(const std::wstring& exe, const std::wstring& folder, int timeoutMs) {
    std::string script =
        "cd " + shellWord(unixPathOf(folder)) + " && exec wine " + shellWord(unixPathOf(exe));
    // Quoted twice: the paths for the shell inside the script, then the whole script as one word
    // of the Windows command line.
    std::wstring command =
        commandWord(dosPathOf("/bin/sh")) + L" -c " + commandWord(widened(script));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return {};
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    do {
        Process p = findRunning(exe);
        if (p.started()) return p;
        Sleep(PollMs);
    } while (GetTickCount64() < until);
    return {};
}

bool Control::isPushButton() const {
    if (_wcsicmp(cls.c_str(), L"Button") != 0) return false;
    // Check boxes, radio buttons and group boxes share the class "Button"; the low bits of the
    // style tell them apart.
    LONG type = style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool Control::isDefaultButton() const {
    return _wcsicmp(cls.c_str(), L"Button") == 0 && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// EnumWindows goes from the top of the z-order down, so the first window in the list is the
// uppermost visible one of the process.
std::vector<HWND> topWindows(DWORD pid) {
    TopSearch search{pid, {}};
    EnumWindows(collectTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring windowText(HWND hwnd) {
    // WM_GETTEXT rather than GetWindowText: for a control of another process only
    // the message reaches the control's own text.
    DWORD_PTR length = 0;
    // The time limit keeps a program that hangs from blocking the caller; the text is then empty.
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    // One character more for the closing null, which WM_GETTEXT writes but does not count; the
    // resize below cuts it off again.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got);
    return text;
}

std::wstring className(HWND hwnd) {
    wchar_t name[256];
    int n = GetClassNameW(hwnd, name, 256);
    return std::wstring(name, n > 0 ? n : 0);
}

SIZE clientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

bool isMessageBox(HWND hwnd) {
    // A message box is a dialog whose text is a static control with the id that
    // the system's message boxes give it.
    return className(hwnd) == L"#32770" && GetDlgItem(hwnd, 0xFFFF) != nullptr;
}

// `boxes` chooses between message boxes and other windows, which may bear the same title. The
// title must match exactly.
HWND waitWindow(DWORD pid, const std::wstring& title, bool boxes, int timeoutMs) {
    ULONGLONG until = GetTickCount64() + timeoutMs;
    do {
        for (HWND hwnd : topWindows(pid))
            if (isMessageBox(hwnd) == boxes && windowText(hwnd) == title) return hwnd;
        Sleep(PollMs);
    } while (GetTickCount64() < until);
    return nullptr;
}

bool waitGone(HWND hwnd, int timeoutMs) {
    ULONGLONG until = GetTickCount64() + timeoutMs;
    do {
        // A window that is merely hidden counts as gone too.
        if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return true;
        Sleep(PollMs);
    } while (GetTickCount64() < until);
    return false;
}

// A picture of the moment: texts and states are not updated, and the handles go stale when the
// window closes.
std::vector<Control> controls(HWND top) {
    std::vector<Control> list;
    for (HWND hwnd : children(top)) list.push_back(describe(top, hwnd));
    return list;
}

std::optional<Control> findByText(HWND top, const std::wstring& text) {
    // Compares the raw text, so a caption with an access key must be given with its ampersand,
    // unlike in press.
    for (const Control& c : controls(top))
        if (c.text == text) return c;
    return std::nullopt;
}

std::vector<Control> findByClass(HWND top, const std::wstring& cls) {
    std::vector<Control> found;
    for (const Control& c : controls(top))
        if (_wcsicmp(c.cls.c_str(), cls.c_str()) == 0) found.push_back(c);
    return found;
}

// The first push button with the caption decides: if it is hidden or disabled, the answer is false
// and no other is tried.
bool press(HWND top, const std::wstring& caption) {
    for (const Control& c : controls(top)) {
        if (!c.isPushButton() || !sameCaption(c.text, caption)) continue;
        if (!c.visible || !c.enabled) return false;
        // Posted, because a sent click returns only when the handler does, and a handler that
        // opens a message box would hold the caller until the box closes. True means that the
        // click was queued, not that it was handled.
        return PostMessageW(c.hwnd, BM_CLICK, 0, 0) != FALSE;
    }
    return false;
}

std::optional<MessageBoxView> readMessageBox(HWND box) {
    if (!IsWindow(box) || !isMessageBox(box)) return std::nullopt;
    MessageBoxView view;
    view.hwnd = box;
    view.title = windowText(box);
    view.text = windowText(GetDlgItem(box, 0xFFFF));
    for (const Control& c : controls(box)) {
        if (!c.isPushButton() || !c.visible) continue;
        view.buttons.push_back(withoutAccessKeys(c.text));
        // The default button is the one whose style says so when the box is read; with none, the
        // field keeps its initial value.
        if (c.isDefaultButton()) view.defaultButton = withoutAccessKeys(c.text);
    }
    return view;
}

std::optional<MessageBoxView> waitMessageBox(DWORD pid, const std::wstring& title, int timeoutMs) {
    HWND box = waitWindow(pid, title, true, timeoutMs);
    if (!box) return std::nullopt;
    return readMessageBox(box);
}

bool answer(const MessageBoxView& box, const std::wstring& caption) {
    return press(box.hwnd, caption);
}

// GetFocus knows only the calling thread's focus, so the thread that owns the window is asked. A
// focus outside `top` gives null.
HWND focusOf(HWND top) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) && info.hwndFocus &&
        (info.hwndFocus == top || IsChild(top, info.hwndFocus)))
        return info.hwndFocus;
    return nullptr;
}

void sendKey(HWND top, UINT vk) {
    HWND focus = focusOf(top);
    HWND target = focus ? focus : top;
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // The low word is the repeat count, with the scan code from bit 16. Enter, scan code 0x1C,
    // gives 0x001C0001 for the press and 0xC01C0001 for the release, whose bits 30 and 31 say that
    // the key was down and is going up.
    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

bool doubleClickItem(HWND list, const std::wstring& item) {
    // Starting at -1 searches the whole list from its first item.
    LRESULT found = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(item.c_str()));
    if (found < 0) return false;
    int index = static_cast<int>(found);
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    // Near the end of a list the item cannot be scrolled to the very top, so the real top index is
    // read back. With item 9, top 6 and a height of 16, the click lands at 3 * 16 + 8 = 56, the
    // middle of the item's row.
    int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    LPARAM at = MAKELPARAM(8, (index - top) * height + height / 2);
    // The four messages of a real double click, in their order; the list sees the second press as
    // WM_LBUTTONDBLCLK.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    return true;
}

int progressPos(HWND bar) {
    DWORD_PTR pos = 0;
    SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &pos);
    return static_cast<int>(pos);
}

// Copies the pixels from the screen and does not ask the window to paint, so anything that lies
// over the window shows in the picture.
bool screenshot(HWND top, const std::wstring& bmpPath) {
    RECT r{};
    if (!GetWindowRect(top, &r)) return false;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up, as BMP files store rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
        // A bitmap must not be selected in a device context when it is deleted.
        SelectObject(memory, old);
        // GDI may hold drawing calls back; the pixels are read straight from memory below, so the
        // copy has to be complete.
        GdiFlush();
    }
    if (ok) {
        // BMP rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, stored as 304.
        DWORD rowBytes = (w * 3 + 3) & ~3u;
        DWORD imageBytes = rowBytes * h;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        // The pixels follow the two headers, at 14 + 40 = 54 bytes.
        file.bfOffBits = sizeof file + sizeof bi.bmiHeader;
        file.bfSize = file.bfOffBits + imageBytes;
        HANDLE f =
            CreateFileW(bmpPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ok = f != INVALID_HANDLE_VALUE;
        if (ok) {
            DWORD written = 0;
            ok = WriteFile(f, &file, sizeof file, &written, nullptr) &&
                 WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &written, nullptr) &&
                 WriteFile(f, bits, imageBytes, &written, nullptr);
            CloseHandle(f);
        }
    }
    // This also frees the memory behind `bits`, so it comes after the file has been written.
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

void pause(int ms) {
    Sleep(ms);
}

std::wstring withoutAccessKeys(const std::wstring& caption) {
    std::wstring out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Skips the ampersand and takes the next character as it is: "&Next" gives "Next", and "A
        // && B" gives "A & B". One at the very end is kept.
        if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

}  // namespace e2e
