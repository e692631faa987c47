#!/usr/bin/env bash
# The real packsmith.exe of the kit under Wine, driven through its windows by
# e2e_packsmith.exe (a copy of the kit and the author's files per case).
#   e2e_packsmith.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR] [e2e_packsmith options...]
# Screenshots of the builder's pages go to build/e2e-shots/ as PNG.
set -euo pipefail
kit="$(cd "$1" && pwd)" win="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] && [[ "$1" != --* ]] && shift  # the host test folder: not needed here

driver="$win/tools/e2e_packsmith.exe"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin e2e_packsmith "$kit/packsmith.exe" "$kit/filecopy.avi" "$kit/Redist/setup.exe" \
    "$driver"
shots="$QUILLET_SOURCE_DIR/build/e2e-shots"
mkdir -p "$shots"

# A small disk for the full-disk case: a tmpfs of its own, drive Q: for Wine.
# Mounting needs root; elsewhere that case says it was skipped.
small="$work/small-disk"
mkdir -p "$small"
if mount -t tmpfs -o size=4m tmpfs "$small" 2>/dev/null; then
    ln -sfn "$small" "$WINEPREFIX/dosdevices/q:"
    trap 'wine_env_down; rm -f "$WINEPREFIX/dosdevices/q:"; umount "$small" || true; rm -rf "$work"' EXIT
else
    echo "e2e_packsmith: no small disk for the full-disk case (mounting a tmpfs needs root)" >&2
fi

status=0
wine "$driver" "$(winpath "$kit")" "$(winpath "$work")" "$(winpath "$shots")" --jobs 3 "$@" ||
    status=$?
for bmp in "$shots"/builder_*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
exit $status
