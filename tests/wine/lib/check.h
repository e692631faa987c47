// A small test framework for the programs that run under Wine: cases registered
// by name, checks that print both sides readably (wide strings with their line
// breaks made visible), and a runner that can run the cases side by side, each in
// a child process of its own, since a case mostly waits for the program it drives.
//
//   CASE(prompt_no) { ... CHECK_EQ(text, L"..."); REQUIRE(window); ... }
//   int wmain(int argc, wchar_t** argv) { return check::main(argc, argv, 2, L"<kit> <work>"); }
//
// Command line of such a program: its own arguments, then any of
//   --jobs N      run up to N cases at a time (default 1; each in a child process)
//   --only NAME   run only this case (may be repeated)
// The last line printed is exactly "N passed, N failed" (cases), and the exit
// code is non-zero when any case failed.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace check {

using CaseFunction = void (*)();

struct Registrar {
    Registrar(const char* name, CaseFunction function);
};

// Thrown by REQUIRE to stop the case at the first check it cannot go on without.
struct Abort {};

// The program's own arguments (options of the runner removed).
const std::vector<std::wstring>& args();
// The name of the case that is running (a case uses it to name its own files).
std::wstring caseName();

int main(int argc, wchar_t** argv, size_t argCount, const wchar_t* usage);

// Recording of results; the macros below call these.
void fail(const char* file, int line, const std::string& message);
void note(const std::string& message);  // printed with the case's output
std::string show(const std::wstring& value);
std::string show(const std::string& value);
std::string show(const wchar_t* value);
std::string show(const char* value);
std::string show(bool value);
template <class T>
requires std::is_arithmetic_v<T> std::string show(T value) {
    return std::to_string(value);
}
template <class T>
std::string show(const std::optional<T>& value) {
    return value ? show(*value) : std::string("(nothing)");
}

// Where two texts first differ, for the failure message; npos when they don't.
size_t firstDifference(const std::wstring& a, const std::wstring& b);

template <class A, class B>
bool checkEq(const A& actual, const B& expected, const char* actualText, const char* expectedText,
             const char* file, int line) {
    if (actual == expected) return true;
    std::ostringstream out;
    out << "CHECK_EQ(" << actualText << ", " << expectedText << ")\n"
        << "    actual:   " << show(actual) << "\n"
        << "    expected: " << show(expected);
    if constexpr (std::is_convertible_v<A, std::wstring> &&
                  std::is_convertible_v<B, std::wstring>) {
        size_t at = firstDifference(std::wstring(actual), std::wstring(expected));
        out << "\n    first difference at character " << at;
    }
    fail(file, line, out.str());
    return false;
}

}  // namespace check

#define CASE(name)                                                      \
    static void case_##name();                                          \
    static const check::Registrar registrar_##name(#name, case_##name); \
    static void case_##name()

#define CHECK(condition) \
    ((condition) ? true : (check::fail(__FILE__, __LINE__, "CHECK(" #condition ")"), false))

#define CHECK_EQ(actual, expected) \
    check::checkEq((actual), (expected), #actual, #expected, __FILE__, __LINE__)

// Like CHECK, but the case stops here when it fails.
#define REQUIRE(condition)                                              \
    do {                                                                \
        if (!(condition)) {                                             \
            check::fail(__FILE__, __LINE__, "REQUIRE(" #condition ")"); \
            throw check::Abort{};                                       \
        }                                                               \
    } while (0)
