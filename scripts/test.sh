#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds, and runs every
# test (the host suites and the tests of the real exes under Wine), then the host
# suites again in a build under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/test.sh              everything
#   scripts/test.sh -R wine_     only tests whose name matches (ctest options)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

quillet_install
quillet_build
quillet_build_sanitized

# The Wine tests always run on a virtual display of their own, never on the
# desktop of whoever runs this.
source "$QUILLET_ROOT/tests/wine/env.sh"
unset DISPLAY
wine_display_up
# Each ctest run leaves its per-test times in a JUnit file; the end of the run
# shows them per suite, so that one sees where the time goes, whatever failed.
times="$QUILLET_ROOT/build/host/ctest-times.xml"
sanitized_times="$QUILLET_ROOT/build/host-asan/ctest-times.xml"
rm -f "$times" "$sanitized_times"
trap 'quillet_test_times Tests "$times"
      quillet_test_times "Under the sanitizers" "$sanitized_times"
      wine_env_down' EXIT

say "Tests"
ctest --test-dir "$QUILLET_ROOT/build/host" --output-on-failure -j"$QUILLET_JOBS" \
    --output-junit "$times" "$@"

# The first report of either sanitizer ends the test that made it, and so fails
# the run. The Wine tests run the Windows build and are not run again.
say "Host suites under the sanitizers"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$QUILLET_ROOT/build/host-asan" --output-on-failure -j"$QUILLET_JOBS" \
    --output-junit "$sanitized_times" -E '^wine_' "$@"
