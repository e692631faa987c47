#!/usr/bin/env bash
# The real setup.exe of the kit under Wine, driven through its windows by
# e2e_setup.exe (one package folder per case, in a fresh work folder).
#   e2e_setup.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR] [e2e_setup options...]
set -euo pipefail
kit="$(cd "$1" && pwd)" win="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] && [[ "$1" != --* ]] && shift  # the host test folder: not needed here

driver="$win/tools/e2e_setup.exe"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin e2e_setup "$kit/Redist/setup.exe" "$driver"

# The cases mostly wait for six-second loading screens, so several run at once.
wine "$driver" "$(winpath "$kit")" "$(winpath "$work")" --jobs 4 "$@"
