// A program on the kit's own entry point that meets, at start-up, the internal
// error named on its command line: a check of the standard library's that fails
// (an index past a vector's end, a position past a string's end, a string past
// its largest size), an exception of the forms layer, or a fault that no handler
// catches, in our code or in a system DLL, on the window thread, in a handler
// (one called from the system's callback dispatcher too) or on a worker. The Wine test reads the
// box it ends with and its exit code.
#include <windows.h>

#include <richedit.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/threads.h"

namespace {

void writeThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// Recursion that the compiler can neither drop nor turn into a loop, and that
// only the stack's end stops.
volatile bool deeper = true;
int recurse(int n) {
    volatile char frame[512];
    frame[0] = static_cast<char>(n);
    return deeper ? recurse(n + 1) + frame[0] : 0;
}

// The bytes of kernel32's RtlMoveMemory (MinGW's headers make it memmove), read
// from an address that is not there: the fault is inside the system's DLL.
void faultInSystemDll() {
    using Move = void(WINAPI*)(void*, const void*, SIZE_T);
    auto move = reinterpret_cast<Move>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "RtlMoveMemory")));
    char to[64];
    move(to, reinterpret_cast<const void*>(16), sizeof to);
}

struct Source {
    std::string bytes;
    size_t at = 0;
};

DWORD CALLBACK streamIn(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* s = reinterpret_cast<Source*>(cookie);
    size_t n = std::min(static_cast<size_t>(size), s->bytes.size() - s->at);
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    *done = static_cast<LONG>(n);
    return 0;
}

// RTF nested 1,000 deep streamed straight into a rich edit control, past the
// rich text box's bound: under Wine the control faults inside riched20.dll.
void faultInRichEdit() {
    LoadLibraryExW(L"msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HWND edit = CreateWindowExW(0, L"RICHEDIT50W", L"", ES_MULTILINE, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    Source source{"{\\rtf1 " + std::string(1000, '{') + "deep" + std::string(1000, '}') + "}"};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = streamIn;
    SendMessageW(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

// A form whose timer's handler faults: the fault comes through DispatchMessage
// and the form's window procedure.
class Ticking : public ui::Form {
public:
    Ticking() : ui::Form("Ticking", L"Faulty", 3000, 2000) {
        tmrFault.onTick = [] { writeThroughNull(); };
    }
    ui::Timer tmrFault{*this, "tmrFault", 100, true};
};

// A form whose close-box handler faults, closed by a message that another
// thread sends: the window thread runs it inside GetMessage, from the system's
// callback dispatcher, which (on 64-bit Windows and under Wine) would swallow
// the fault and go on as if the handler had returned.
class Closing : public ui::Form {
public:
    Closing() : ui::Form("Closing", L"Faulty closing", 3000, 2000) {
        closeBox = true;
        onQueryUnload = [](bool&, ui::UnloadMode) { writeThroughNull(); };
    }
};

DWORD WINAPI sendClose(void*) {
    HWND form = nullptr;
    while (!(form = FindWindowW(nullptr, L"Faulty closing"))) Sleep(50);
    SendMessageW(form, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

// The installer's title, as the programs' boxes have it.
const wchar_t* const programTitle = L"Quillet 2.0";

void programStartup() {
    std::wstring fault = sys::commandLineArgs();
    volatile size_t past = 3;  // so that the compiler cannot see the check fail
    if (fault == L"vector_at") {
        std::vector<int> none;
        none.at(past) = 1;
    } else if (fault == L"substr") {
        std::string two = "ab";
        two = two.substr(past);
    } else if (fault == L"length") {
        std::string s;
        s.reserve(s.max_size() + past);
    } else if (fault == L"forms") {
        throw ui::Error("a fault of the program");
    } else if (fault == L"null_write") {
        writeThroughNull();
    } else if (fault == L"system_dll") {
        faultInSystemDll();
    } else if (fault == L"sent_message") {
        static Closing form;
        form.show();
        CloseHandle(CreateThread(nullptr, 0, sendClose, nullptr, 0, nullptr));
    } else if (fault == L"rich_edit") {
        faultInRichEdit();
    } else if (fault == L"handler") {
        static Ticking form;
        form.show();
    } else if (fault == L"worker") {
        sys::Workers one(1, [](int) { writeThroughNull(); });
    } else if (fault == L"worker_throws") {
        sys::Workers one(1, [](int) { throw ui::Error("a fault on a worker"); });
    } else if (fault == L"stack_overflow") {
        recurse(0);
    } else if (fault == L"abort") {
        std::abort();
    } else if (fault == L"terminate") {
        std::terminate();
    }
}
