#!/usr/bin/env bash
# The real setup.exe of the kit under Wine, driven through its windows by
# e2e_setup.exe (one package folder per case, in a fresh work folder).
#   e2e_setup.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR] [e2e_setup options...]
set -euo pipefail
kit="$(cd "$1" && pwd)" win="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] && [[ "$1" != --* ]] && shift  # the host test folder: not needed here

driver="$win/tools/e2e_setup.exe"
for f in "$kit/Redist/setup.exe" "$driver"; do
    [ -f "$f" ] || { echo "e2e_setup: $f is missing (build the Windows build first)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/e2e_setup.XXXXXX")"
trap 'wine_env_down; rm -rf "$work"' EXIT
wine_env_up

# The cases mostly wait for six-second loading screens, so several run at once.
wine "$driver" "$(winpath "$kit")" "$(winpath "$work")" --jobs 4 "$@"
