#!/usr/bin/env bash
# No DLL from the program's own folder, under Wine: a whole installation and a
# whole builder run (e2e_install's and e2e_packsmith's) list every DLL that a
# process of the run loads (WINEDEBUG=+loaddll). Then a bait of each such name
# (bait.dll, which leaves "<its path>.loaded" when it is loaded) lies beside
# setup.exe and beside packsmith.exe, the same runs go again and must succeed,
# and no bait may have been loaded. The exes' import tables may name only the
# DLLs that Windows and Wine both take from the system folder on their own.
#   planted_dlls.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR]
set -euo pipefail
kit="$(cd "$1" && pwd)" win="$(cd "$2" && pwd)"

install_driver="$win/tools/e2e_install.exe" builder_driver="$win/tools/e2e_packsmith.exe"
bait="$win/tools/bait.dll"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin planted_dlls "$kit/Redist/setup.exe" "$kit/packsmith.exe" "$kit/filecopy.avi" \
    "$install_driver" "$builder_driver" "$bait"

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# KnownDLLs on every Windows from 7 on, which Wine never takes from the
# program's folder either (measured: a bait of each name beside the exe stays
# unloaded), and the C runtime.
allowed="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll"
for exe in "$kit/Redist/setup.exe" "$kit/packsmith.exe"; do
    for dll in $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' |
        tr '[:upper:]' '[:lower:]'); do
        [[ " $allowed " == *" $dll "* ]] || fail "$(basename "$exe") imports $dll"
    done
done

# Both runs side by side, with the kit $1, in the folder $2; the loader's trace
# of each goes to $2/*.trace. False when a run failed.
runs() {
    local with="$1" in="$2" a=0 b=0
    mkdir -p "$in/shots"
    local args=("$(winpath "$with")" "$(winpath "$in")" "$(winpath "$in/shots")")
    WINEDEBUG=-all,+loaddll wine "$install_driver" "${args[@]}" --only whole_installation \
        >"$in/install.log" 2>"$in/install.trace" &
    local install=$!
    WINEDEBUG=-all,+loaddll wine "$builder_driver" "${args[@]}" --only whole_package \
        >"$in/builder.log" 2>"$in/builder.trace" || b=$?
    wait "$install" || a=$?
    [ $a -eq 0 ] || { cat "$in/install.log"; fail "the installation in $in"; }
    [ $b -eq 0 ] || { cat "$in/builder.log"; fail "the builder run in $in"; }
    [ $a -eq 0 ] && [ $b -eq 0 ]
}

# The names of the DLLs loaded in a run, from its traces.
loaded() {
    cat "$1"/*.trace | sed -n 's/.*trace:loaddll:.*Loaded L"\([^"]*\)".*/\1/p' |
        sed 's/.*\\//' | tr '[:upper:]' '[:lower:]' | grep '\.dll$' | sort -u
}

if runs "$kit" "$work/plain"; then
    names="$(loaded "$work/plain")"
    echo "Loaded in the plain runs: $(echo $names)"
    # A check of the trace itself: a DLL that the exes import and one they load
    # at run time.
    for must in user32.dll comctl32.dll; do
        grep -qx "$must" <<<"$names" || fail "the trace does not show $must"
    done

    baited="$work/baited-kit"
    cp -r "$kit" "$baited"
    for name in $names; do
        cp "$bait" "$baited/$name"
        cp "$bait" "$baited/Redist/$name"
    done
    runs "$baited" "$work/baited" || true
    while IFS= read -r marker; do
        fail "a bait was loaded: ${marker%.loaded}"
    done < <(find "$work/baited" -name '*.dll.loaded')
    # A DLL mapped as itself rather than as Wine's own (builtin) can only be a bait.
    if grep -h 'trace:loaddll:.*\.dll" at [0-9A-Fa-f]*: native' "$work"/baited/*.trace; then
        fail "a DLL beside the programs was loaded (above)"
    fi
    # The baits travelled with the programs into the cases' folders.
    for dir in whole_installation/Package whole_package/Kit; do
        [ -f "$work/baited/$dir/user32.dll" ] || fail "no bait lay beside the program in $dir"
    done
fi

[ $failed -eq 0 ] && echo "No DLL from beside the programs was loaded."
exit $failed
