#!/usr/bin/env bash
# The host build's private-profile functions against Windows' own (kernel32
# under Wine): the same cases run in both, and their output must match byte
# for byte. Under Wine, every section read once must also give each key as
# kernel32's key read gives it.
#   profile.test.sh KIT_DIR WIN_BUILD_DIR HOST_TEST_DIR
set -euo pipefail
win="$2" host="$3"

oracle="$win/tools/profile_oracle.exe"
runner="$host/profile_runner"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin profile "$oracle" "$runner"
mkdir "$work/host" "$work/wine"

"$runner" "$work/host" >"$work/host.txt"
wine "$oracle" "$(winpath "$work/wine")" >"$work/wine.txt"

if grep -q ' DIFFERS ' "$work/wine.txt"; then
    echo "profile: a section read once and Windows' key reads differ:"
    grep ' DIFFERS ' "$work/wine.txt"
    exit 1
fi
if ! diff -u --label windows --label host "$work/wine.txt" "$work/host.txt" >"$work/diff.txt"; then
    echo "profile: the host functions differ from Windows' (- windows, + host):"
    cat "$work/diff.txt"
    exit 1
fi
echo "profile: $(wc -l <"$work/host.txt") result lines agree"
