#!/usr/bin/env bash
# Windows' order of names and its wildcard matches, under Wine, against the table
# that the host tests use and against the Win32 backend's listings.
#   names_check.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR]
set -euo pipefail
win="$(cd "$2" && pwd)"

checker="$win/tools/names_check.exe"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin names_check "$checker"
wine "$checker" "$(winpath "$work")"
