// Runs the private-profile cases against Windows' own functions (kernel32) and
// prints their results, for comparison with the host build's functions.
//
//   profile_oracle.exe <empty folder>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tests/profile/profile_cases.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_oracle <empty folder>\n");
        return 2;
    }
    // The host's output has LF line ends; so must ours, to compare byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    profilecases::Runner runner({argv[1], argv[1], L'\\'}, stdout);
    profilecases::runAll(runner);
    return 0;
}
