# Shared by scripts/test.sh and scripts/run-kit.sh: install what the builds and the
# tests need on a Debian 12 machine, and build the host and the Windows builds.
#
#   source scripts/lib.sh; quillet_install; quillet_build

QUILLET_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUILLET_JOBS="${QUILLET_JOBS:-$(nproc)}"

# What the builds, the tests and the kit under Wine need. wine32:i386 runs the
# 32-bit exes; the fonts give the windows the faces they ask for; unzip and
# Python's zipfile look into the one-file packages, osslsigncode and openssl sign
# one with a throwaway certificate.
QUILLET_PACKAGES=(cmake g++ make libgtest-dev g++-mingw-w64-i686 wine wine32:i386 wine64
                  xvfb x11-utils xdotool imagemagick fonts-liberation python3 unzip
                  osslsigncode openssl)

say() { printf '\n== %s\n' "$*"; }

_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs the missing packages; leaves apt alone when nothing is missing.
quillet_install() {
    local missing=() p
    for p in "${QUILLET_PACKAGES[@]}"; do _installed "$p" || missing+=("$p"); done
    if [ ${#missing[@]} -eq 0 ]; then
        say "All packages are installed"
        return 0
    fi
    say "Installing: ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        _as_root dpkg --add-architecture i386
    fi
    _as_root apt-get update
    _as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Configures and builds one build folder: _build_one DIR [cmake options...]
_build_one() {
    local dir="$1"
    shift
    cmake -S "$QUILLET_ROOT" -B "$QUILLET_ROOT/$dir" "$@"
    cmake --build "$QUILLET_ROOT/$dir" -j"$QUILLET_JOBS"
}

# The host build under AddressSanitizer and UndefinedBehaviorSanitizer
# (build/host-asan), for the host suites only: scripts/test.sh runs them there too.
quillet_build_sanitized() {
    say "Host build under the sanitizers (build/host-asan)"
    _build_one build/host-asan -DQUILLET_SANITIZE=ON
}

# The host build (build/host: programs on the headless backend, the tests) and the
# Windows build (build/win: the exes, laid out in build/kit, and the Wine tests'
# programs).
quillet_build() {
    say "Host build (build/host)"
    _build_one build/host
    say "Windows build (build/win, kit in build/kit)"
    _build_one build/win -DCMAKE_TOOLCHAIN_FILE="$QUILLET_ROOT/cmake/mingw-i686.cmake"
}

# How many Wine tests a ctest run of the build folder $1 can run at once: one for
# each resource lock of theirs (tests/CMakeLists.txt, one a Wine prefix).
#   quillet_wine_lanes BUILD_DIR
quillet_wine_lanes() {
    ctest --test-dir "$1" --show-only=json-v1 | python3 -c '
import json, sys
locks = set()
for test in json.load(sys.stdin)["tests"]:
    for p in test.get("properties", []):
        if test["name"].startswith("wine_") and p["name"] == "RESOURCE_LOCK":
            locks.update(p["value"])
print(len(locks))'
}

# A table of where a ctest run's time went, from its JUnit file: each suite (the
# part of a test's name before its first dot: a GoogleTest suite, or a Wine
# test whole), its tests, the seconds they took together and how many failed,
# the slowest first.
#   quillet_test_times TITLE JUNIT_FILE
quillet_test_times() {
    [ -f "$2" ] || return 0
    say "$1: time per suite"
    python3 - "$2" <<'PY'
import sys
import xml.etree.ElementTree as ET
suites = {}
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    name = case.get("name", "").split(".")[0]
    tests, seconds, failed = suites.get(name, (0, 0.0, 0))
    bad = case.get("status") not in ("run", "notrun") or case.find("failure") is not None
    suites[name] = (tests + 1, seconds + float(case.get("time", 0)), failed + bad)
print(f"{'suite':<40} {'tests':>6} {'seconds':>9} {'failed':>7}")
for name, (tests, seconds, failed) in sorted(suites.items(), key=lambda s: -s[1][1]):
    print(f"{name:<40} {tests:>6} {seconds:>9.1f} {failed:>7}")
print(f"{'all':<40} {sum(s[0] for s in suites.values()):>6} "
      f"{sum(s[1] for s in suites.values()):>9.1f} {sum(s[2] for s in suites.values()):>7}")
PY
}
