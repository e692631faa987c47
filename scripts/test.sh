#!/usr/bin/env bash
# The test command: installs what is missing, builds both builds, and runs every
# test (the host suites and the tests of the real exes under Wine).
#
#   scripts/test.sh              everything
#   scripts/test.sh -R wine_     only tests whose name matches (ctest options)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

quillet_install
quillet_build

# The Wine tests always run on a virtual display of their own, never on the
# desktop of whoever runs this.
source "$QUILLET_ROOT/tests/wine/env.sh"
unset DISPLAY
wine_display_up
trap wine_env_down EXIT

say "Tests"
ctest --test-dir "$QUILLET_ROOT/build/host" --output-on-failure -j"$QUILLET_JOBS" "$@"
