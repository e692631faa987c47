#include "lib/check.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace check {
namespace {

struct Registry {
    std::vector<std::pair<std::string, CaseFunction>> cases;
};

// The list is a local static, built on first use. The registrars that fill it are static objects
// of other source files, and C++ does not fix the order in which different files' statics are set
// up.
Registry& registry() {
    static Registry r;
    return r;
}

std::vector<std::wstring> programArgs;
std::wstring currentCase;
// Set to zero by runHere and raised by fail; a case passes when it is still zero at the end.
int failures = 0;

void print(const std::string& text) {
    // Flushed at once: a child that is terminated on a timeout never flushes its buffers, and
    // whatever it had printed would be lost from its log.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string utf8(const std::wstring& text) {
    // The conversion call rejects a length of zero, so empty text is answered here.
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// One argument quoted for CreateProcessW as the C runtime splits command lines.
std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // A run of backslashes stays as it is unless a quote follows; then it is doubled, plus one
        // to escape the quote. One backslash before a quote gives 1 * 2 + 1 = 3 backslashes and
        // the quote.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// Runs one case in this process; true when it passed.
bool runHere(const std::string& name, CaseFunction function) {
    currentCase = wide(name);
    failures = 0;
    try {
        function();
    } catch (const Abort&) {
        // the failed REQUIRE has been reported
    } catch (const std::exception& e) {
        fail("(case)", 0, std::string("exception: ") + e.what());
    }
    return failures == 0;
}

// One selected case and the process that runs it. The handle stays null until launch succeeds;
// main closes it once the process has ended.
struct Child {
    std::string name;
    HANDLE process = nullptr;
    std::wstring logPath;
    ULONGLONG started = 0;
    bool passed = false;
    bool timedOut = false;
};

// Gives empty text when the file cannot be opened, so a missing log does not stop the report.
std::string readFile(const std::wstring& path) {
    std::string text;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(f);
    return text;
}

bool launch(Child& child, const std::wstring& self, int index) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The runner's process id and the case's index make the name unique, among the children of
    // this run as well as between runners at work at the same time.
    child.logPath = std::wstring(temp) + L"check-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(index) + L".log";
    // The handle must be inheritable, and CreateProcessW below told to pass handles on, for the
    // child to write into the log.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE log = CreateFileW(child.logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    if (log == INVALID_HANDLE_VALUE) return false;
    // The child gets the same own arguments as the runner, so that it passes the argument count
    // check in main and its cases see the same args().
    std::wstring command = quoted(self);
    for (const auto& a : programArgs) command += L" " + quoted(a);
    command += L" --child " + quoted(wide(child.name));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = log;
    si.hStdError = log;
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &si, &pi);
    // The child has its own copy of the handle. Were this one left open, report could not delete
    // the log.
    CloseHandle(log);
    if (!ok) return false;
    CloseHandle(pi.hThread);
    child.process = pi.hProcess;
    child.started = GetTickCount64();
    return true;
}

void report(const Child& child) {
    double seconds = (GetTickCount64() - child.started) / 1000.0;
    char line[200];
    std::snprintf(line, sizeof line, "[ %s ] %s (%.1f s)%s\n", child.passed ? "PASS" : "FAIL",
                  child.name.c_str(), seconds, child.timedOut ? " timed out" : "");
    print("[ RUN  ] " + child.name + "\n" + readFile(child.logPath) + line);
    DeleteFileW(child.logPath.c_str());
}

}  // namespace

// Runs while statics are being set up, before wmain, so the list is complete when main reads it.
Registrar::Registrar(const char* name, CaseFunction function) {
    registry().cases.emplace_back(name, function);
}

const std::vector<std::wstring>& args() {
    return programArgs;
}
std::wstring caseName() {
    return currentCase;
}

void fail(const char* file, int line, const std::string& message) {
    ++failures;
    print(std::string(file) + ":" + std::to_string(line) + ": " + message + "\n");
}

void note(const std::string& message) {
    print("    " + message + "\n");
}

std::string show(const std::wstring& value) {
    std::string out = "L\"";
    for (wchar_t c : value) {
        switch (c) {
            case L'\r':
                out += "\\r";
                break;
            case L'\n':
                out += "\\n";
                break;
            case L'\t':
                out += "\\t";
                break;
            case L'"':
                out += "\\\"";
                break;
            case L'\\':
                out += "\\\\";
                break;
            default:
                // The other control characters are shown in hex: a bell, 7, becomes \x07.
                if (c < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(c));
                    out += hex;
                } else {
                    out += utf8(std::wstring(1, c));
                }
        }
    }
    return out + "\"";
}
std::string show(const std::string& value) {
    return show(wide(value));
}
std::string show(const wchar_t* value) {
    return value ? show(std::wstring(value)) : "(null)";
}
std::string show(const char* value) {
    return value ? show(std::string(value)) : "(null)";
}
std::string show(bool value) {
    return value ? "true" : "false";
}

// When one text is the start of the other, the answer is the shorter one's length: "ab" and "abc"
// differ at 2.
size_t firstDifference(const std::wstring& a, const std::wstring& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i == a.size() && i == b.size() ? std::wstring::npos : i;
}

int main(int argc, wchar_t** argv, size_t argCount, const wchar_t* usage) {
    std::vector<std::string> only;
    std::string child;
    size_t jobs = 1;
    // A case's bound: only a hang reaches it, the slowest case on a loaded machine
    // takes a fraction of it.
    int timeoutSeconds = 1200;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--jobs" && hasValue) {
            jobs = std::max(1, _wtoi(argv[++i]));
        } else if (a == L"--only" && hasValue) {
            only.push_back(utf8(argv[++i]));
        } else if (a == L"--child" && hasValue) {
            child = utf8(argv[++i]);
        } else if (a == L"--timeout" && hasValue) {
            timeoutSeconds = std::max(1, _wtoi(argv[++i]));
        } else {
            programArgs.push_back(a);
        }
    }
    if (programArgs.size() != argCount) {
        print("usage: " + utf8(argv[0]) + " " + utf8(usage) +
              " [--jobs N] [--only CASE]... [--timeout SECONDS]\n");
        return 2;
    }

    auto& cases = registry().cases;
    if (!child.empty()) {
        for (auto& [name, function] : cases)
            if (name == child) return runHere(name, function) ? 0 : 1;
        print("no case " + child + "\n");
        return 2;
    }

    std::vector<Child> selected;
    for (auto& [name, function] : cases) {
        bool wanted = only.empty();
        for (const auto& o : only) wanted = wanted || o == name;
        if (wanted) {
            selected.emplace_back();
            selected.back().name = name;
        }
    }
    for (const auto& o : only) {
        bool known = false;
        for (auto& [name, function] : cases) known = known || name == o;
        if (!known) {
            print("no case " + o + "\n");
            return 2;
        }
    }

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    size_t next = 0, passed = 0, failed = 0;
    std::vector<Child*> running;
    // Results are printed in the order the cases finish, each case's output whole.
    while (next < selected.size() || !running.empty()) {
        while (running.size() < jobs && next < selected.size()) {
            Child& c = selected[next];
            if (launch(c, self, static_cast<int>(next))) {
                running.push_back(&c);
            } else {
                c.started = GetTickCount64();
                print("[ FAIL ] " + c.name + ": could not start a child process\n");
                ++failed;
            }
            ++next;
        }
        std::vector<HANDLE> handles;
        for (Child* c : running) handles.push_back(c->process);
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, 200);
        for (size_t i = 0; i < running.size();) {
            Child& c = *running[i];
            bool done = WaitForSingleObject(c.process, 0) == WAIT_OBJECT_0;
            if (!done && GetTickCount64() - c.started > timeoutSeconds * 1000ULL) {
                TerminateProcess(c.process, 99);
                WaitForSingleObject(c.process, 5000);
                c.timedOut = true;
                done = true;
            }
            if (!done) {
                ++i;
                continue;
            }
            DWORD code = 1;
            GetExitCodeProcess(c.process, &code);
            CloseHandle(c.process);
            c.passed = code == 0 && !c.timedOut;
            (c.passed ? passed : failed)++;
            report(c);
            running.erase(running.begin() + i);
        }
    }
    print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
    return failed == 0 ? 0 : 1;
}

}  // namespace check
