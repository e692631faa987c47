#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds, and runs every
# test (the host suites and the tests of the real exes under Wine), and the host
# suites again in a build under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/test.sh              everything
#   scripts/test.sh -R wine_     only tests whose name matches (ctest options)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

quillet_install
quillet_build

# The Wine tests mostly wait for the programs they drive, so the sanitizer build
# and its run of the host suites use the processors meanwhile: they run beside the
# tests below (in a process group of their own, ended with the run), their output
# in build/host-asan.log, shown when they are done.
# The first report of either sanitizer ends the test that made it, and so fails
# the run. The Wine tests run the Windows build and are not run again.
sanitized_log="$QUILLET_ROOT/build/host-asan.log"
times="$QUILLET_ROOT/build/host/ctest-times.xml"
sanitized_times="$QUILLET_ROOT/build/host-asan/ctest-times.xml"
rm -f "$times" "$sanitized_times"
set -m
(
    quillet_build_sanitized
    say "Host suites under the sanitizers"
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$QUILLET_ROOT/build/host-asan" --output-on-failure -j"$QUILLET_JOBS" \
        --output-junit "$sanitized_times" -E '^wine_' "$@"
) >"$sanitized_log" 2>&1 &
sanitized=$!
set +m

# Each ctest run leaves its per-test times in a JUnit file; the end of the run
# shows them per suite, so that one sees where the time goes, whatever failed.
trap 'kill -- -$sanitized 2>/dev/null || true
      quillet_test_times Tests "$times"
      quillet_test_times "Under the sanitizers" "$sanitized_times"' EXIT

# The Wine tests never use the desktop of whoever runs this: each starts a virtual
# display of its own. Those of different Wine prefixes run side by side
# (tests/CMakeLists.txt), on top of the jobs for the host suites.
unset DISPLAY
say "Tests"
status=0
ctest --test-dir "$QUILLET_ROOT/build/host" --output-on-failure \
    -j"$((QUILLET_JOBS + $(quillet_wine_lanes "$QUILLET_ROOT/build/host")))" \
    --output-junit "$times" "$@" || status=$?

sanitized_status=0
wait "$sanitized" || sanitized_status=$?
cat "$sanitized_log"
[ "$sanitized_status" = 0 ] || status=$sanitized_status
exit "$status"
