# Sourced by the tests that run Windows programs under Wine: a virtual X display
# and one Wine prefix for the whole test run (made once, reused by every test).
#
#   source tests/wine/env.sh; wine_env_up; wine "$exe" ...; wine_env_down
#
# QUILLET_WINE_ROOT (default: build/wine) holds the prefix; the prefix is made
# again when it was made by another Wine or before 32-bit Wine was installed.

_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QUILLET_SOURCE_DIR="$(cd "$_here/../.." && pwd)"
QUILLET_WINE_ROOT="${QUILLET_WINE_ROOT:-$QUILLET_SOURCE_DIR/build/wine}"
export WINEPREFIX="$QUILLET_WINE_ROOT/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"

_started_xvfb=""

# A virtual display of the test's own, unless one is given: Xvfb takes a free
# display number itself and writes it once it accepts connections, so tests that
# start side by side never share one.
wine_display_up() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
    local ready n
    ready="$(mktemp "${TMPDIR:-/tmp}/xvfb.XXXXXX")"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    _started_xvfb=$!
    for _ in $(seq 1 600); do
        n="$(cat "$ready")"
        if [[ "$n" =~ ^[0-9]+$ ]]; then
            rm -f "$ready"
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$_started_xvfb" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$ready"
    kill "$_started_xvfb" 2>/dev/null
    _started_xvfb=""
    echo "env.sh: could not start a virtual display" >&2
    return 1
}

wine_prefix_up() {
    local stamp="$QUILLET_WINE_ROOT/prefix.stamp"
    local want
    want="$(wine --version 2>/dev/null) $(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null)"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -d "$WINEPREFIX/drive_c" ]; then
        return 0
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$QUILLET_WINE_ROOT"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    # Wine's own fonts, and the faces the windows ask for, so that what a test or
    # a screenshot sees is what Windows shows.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    local key='HKCU\Software\Wine\Fonts\Replacements'
    wine reg add "$key" /v "Times New Roman" /d "Liberation Serif" /f >/dev/null 2>&1
    wine reg add "$key" /v "MS Sans Serif" /d "Tahoma" /f >/dev/null 2>&1
    wine reg add "$key" /v "Microsoft Sans Serif" /d "Tahoma" /f >/dev/null 2>&1
    wineserver -w
    echo "$want" >"$stamp"
}

wine_env_up() {
    wine_display_up || return 1
    wine_prefix_up
}

wine_env_down() {
    wineserver -k 2>/dev/null || true
    if [ -n "$_started_xvfb" ]; then
        kill "$_started_xvfb" 2>/dev/null || true
        _started_xvfb=""
    fi
}

# The start of a test script: checks that the programs it needs are built, makes
# a fresh work folder $work (removed at the end, when the display and Wine's
# server are brought down too) and brings the environment up.
#   wine_test_begin NAME FILE...
wine_test_begin() {
    local name="$1" f
    shift
    for f in "$@"; do
        [ -f "$f" ] || { echo "$name: $f is missing (build the Windows and host builds first)" >&2; exit 1; }
    done
    work="$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")"
    trap 'wine_env_down; rm -rf "$work"' EXIT
    wine_env_up
}

# A Windows path (Z:\...) for a host path, as Wine sees it.
winpath() { winepath -w "$1" 2>/dev/null; }
