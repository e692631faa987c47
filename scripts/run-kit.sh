#!/usr/bin/env bash
# Builds the kit and runs it on the example package under Wine.
#
# With a display ($DISPLAY works): starts the package's setup.exe and the kit's
# packsmith.exe and leaves them to you. Without one: takes a tour of the windows
# on a virtual display and saves a picture of each under build/screenshots/.
#
#   scripts/run-kit.sh [PACKAGE_FOLDER]     (default: examples/demo)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

package="${1:-$QUILLET_ROOT/examples/demo}"

quillet_install
quillet_build

kit="$QUILLET_ROOT/build/kit"
for f in "$kit/Redist/setup.exe" "$kit/packsmith.exe"; do
    [ -f "$f" ] || echo "run-kit: $f was not built; what it would show is left out" >&2
done
[ -f "$kit/Redist/setup.exe" ] || exit 1

# The package runs from a copy, with the kit's setup.exe beside its install.ini,
# so that the example in the tree stays as it is.
name="$(basename "$package")"
run="$QUILLET_ROOT/build/run/$name"
rm -rf "$run"
mkdir -p "$run"
if [ -f "$package/install.ini" ]; then
    cp -r "$package/." "$run/"
else
    echo "run-kit: no package at $package (no install.ini there)." >&2
    echo "run-kit: running a minimal demo package instead." >&2
    printf '[install.ini]\r\nName=Quillet Demo\r\nAuthor=Quillet\r\nReadme=readme.txt\r\nTimer=10\r\nTotalFiles=0\r\n' \
        >"$run/install.ini"
    printf 'A minimal package: it installs nothing.\r\n' >"$run/readme.txt"
fi
cp "$kit/Redist/setup.exe" "$run/setup.exe"

source "$QUILLET_ROOT/tests/wine/env.sh"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    say "Starting the package and the builder on $DISPLAY"
    wine_prefix_up
    # Detached from this script's output, so that the script ends and they stay.
    (cd "$run" && exec wine "$run/setup.exe") </dev/null >/dev/null 2>&1 &
    if [ -f "$kit/packsmith.exe" ]; then
        (cd "$kit" && exec wine "$kit/packsmith.exe") </dev/null >/dev/null 2>&1 &
    fi
    echo "setup.exe runs from $run; packsmith.exe from $kit."
    echo "Close their windows when you are done (or: WINEPREFIX=$WINEPREFIX wineserver -k)."
    exit 0
fi

say "No display: a tour of the windows on a virtual display"
shots="$QUILLET_ROOT/build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"
trap wine_env_down EXIT
wine_env_up
wine "$QUILLET_ROOT/build/win/tools/e2e_tour.exe" "$(winpath "$kit")" "$(winpath "$run")" \
    "$(winpath "$shots")" | tr -d '\r' | { grep -v '^picture ' || true; }
for bmp in "$shots"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
done
say "Pictures of the windows"
ls -1 "$shots"/*.png 2>/dev/null || echo "(none)"
