#!/usr/bin/env bash
# Compares what the windows show now with what they showed at an earlier commit:
# builds that commit's kit, takes the tour of the windows (the one of
# scripts/run-kit.sh) with each kit from the same folders, and compares the
# pictures pixel for pixel. For a change that must not change what a user sees.
#
#   scripts/compare-tour.sh REV     (a commit, branch or tag)
#
# The pictures and a picture of each difference are left in build/compare/.
# Exits 1 when a picture differs or is missing on one side.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

rev="${1:?usage: scripts/compare-tour.sh REV}"
git -C "$QUILLET_ROOT" rev-parse --verify --quiet "$rev^{commit}" >/dev/null ||
    { echo "compare-tour: no commit $rev" >&2; exit 2; }

quillet_install
quillet_build

out="$QUILLET_ROOT/build/compare"
then_tree="$out/tree"
say "The kit of $rev (in $then_tree)"
git -C "$QUILLET_ROOT" worktree remove --force "$then_tree" 2>/dev/null || rm -rf "$then_tree"
git -C "$QUILLET_ROOT" worktree prune
git -C "$QUILLET_ROOT" worktree add --detach "$then_tree" "$rev" >/dev/null
trap 'git -C "$QUILLET_ROOT" worktree remove --force "$then_tree" 2>/dev/null || true' EXIT
cmake -S "$then_tree" -B "$then_tree/build/win" \
    -DCMAKE_TOOLCHAIN_FILE="$then_tree/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$then_tree/build/win" -j"$QUILLET_JOBS" --target setup packsmith >/dev/null

source "$QUILLET_ROOT/tests/wine/env.sh"
unset DISPLAY
trap 'wine_env_down; git -C "$QUILLET_ROOT" worktree remove --force "$then_tree" 2>/dev/null || true' EXIT
wine_env_up

# Each kit runs from the same folders, so that the paths the windows show agree.
tour() {  # tour KIT SHOTS
    local kit="$out/kit" run="$out/run/demo"
    rm -rf "$kit" "$out/run" "$2"
    mkdir -p "$run" "$2"
    cp -r "$1" "$kit"
    cp -r "$QUILLET_ROOT/examples/demo/." "$run/"
    cp "$kit/Redist/setup.exe" "$run/setup.exe"
    wine "$QUILLET_ROOT/build/win/tools/e2e_tour.exe" "$(winpath "$kit")" "$(winpath "$run")" \
        "$(winpath "$2")" | tr -d '\r' | { grep -v '^picture ' || true; }
    local bmp
    for bmp in "$2"/*.bmp; do
        [ -e "$bmp" ] || continue
        convert "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
    done
}
say "The tour with the kit of $rev"
tour "$then_tree/build/kit" "$out/then"
say "The tour with the kit now"
tour "$QUILLET_ROOT/build/kit" "$out/now"

say "Pictures compared"
rm -rf "$out/diff"
mkdir -p "$out/diff"
for f in "$out"/then/*.png "$out"/now/*.png; do
    [ -e "$f" ] || continue
    name="$(basename "$f")"
    if [ ! -f "$out/then/$name" ] || [ ! -f "$out/now/$name" ]; then
        echo "$name: on one side only"
    elif [ "$f" = "$out/then/$name" ]; then
        pixels="$(compare -metric AE "$out/then/$name" "$out/now/$name" "$out/diff/$name" 2>&1 || true)"
        echo "$name: $pixels pixels differ"
        [ "$pixels" != "0" ] || rm -f "$out/diff/$name"
    fi
done | sort -u | tee "$out/result.txt"
if [ ! -s "$out/result.txt" ] || grep -qv ': 0 pixels differ$' "$out/result.txt"; then
    echo "compare-tour: pictures differ or are missing (the differences are in $out/diff)"
    exit 1
fi
echo "compare-tour: every picture is the same"
