// A program on the kit's own entry point that meets, at start-up, the internal
// error named on its command line: a check of the standard library's that fails
// (an index past a vector's end, a position past a string's end, a string past
// its largest size) or an exception of the forms layer. The Wine test reads the
// box it ends with and its exit code.
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"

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
    }
}
