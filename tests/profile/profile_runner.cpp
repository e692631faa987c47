// Runs the private-profile cases against the host build's functions; the folder
// is given as a host path and seen by the functions as drive Q:.
//
//   profile_runner <empty folder>
#include <cstdio>

#include "platform/hostpath.h"
#include "platform/text.h"
#include "tests/profile/profile_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_runner <empty folder>\n");
        return 2;
    }
    hostpath::mapDrive(L'Q', argv[1]);
    profilecases::Runner runner({L"Q:", text::fromUtf8(argv[1]), L'/'}, stdout);
    profilecases::runAll(runner);
    return 0;
}
