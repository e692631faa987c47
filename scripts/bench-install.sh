#!/usr/bin/env bash
# Benchmark of an installation: the real setup.exe under Wine, timed from Install
# to the finish page, first into an empty folder and then again over the files it
# installed (a reinstall), against a CopyFileW loop that flushes each copy (the
# least work that keeps the installer's power-cut promise), a bare CopyFileW loop
# and cp, on generated packages (4 files of 256 MiB; 2,500 and 10,000 files of
# 4 KiB). Prints the times and the ratios, with the number of threads that copy.
# Not a test.
#
#   scripts/bench-install.sh [KIT_DIR] [WIN_BUILD_DIR]   (default build/kit, build/win)
#   BENCH_RUNS=N (default 3): runs of each measurement; the median is printed.
#   BENCH_ONLY=PATTERN: only the packages whose name matches (e.g. large).
#   BENCH_WORKERS="1 2 4 8": builds setup.exe once for each count of copying
#     threads (build/bench-wN) and measures each; default: the kit's setup.exe.
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kit="$(cd "${1:-$src/build/kit}" && pwd)"
win="$(cd "${2:-$src/build/win}" && pwd)"
for f in "$kit/Redist/setup.exe" "$win/tools/bench_setup.exe" "$win/tools/bench_copyloop.exe"; do
    [ -f "$f" ] || { echo "bench-install: $f is missing (build the Windows build first)" >&2; exit 1; }
done
bench="$src/build/bench"
mkdir -p "$bench"

# The installers to measure: "COUNT PATH" lines. The kit's own has the count its
# build was configured with.
installers=()
if [ -n "${BENCH_WORKERS:-}" ]; then
    for n in $BENCH_WORKERS; do
        dir="$src/build/bench-w$n"
        cmake -S "$src" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
            -DQUILLET_INSTALL_WORKERS="$n" -DQUILLET_KIT_DIR="$dir/kit" >/dev/null
        cmake --build "$dir" --target setup -j"$(nproc)" >/dev/null
        installers+=("$n $dir/kit/Redist/setup.exe")
    done
else
    n="$(sed -n 's/^QUILLET_INSTALL_WORKERS:STRING=//p' "$win/CMakeCache.txt")"
    installers+=("${n:-?} $kit/Redist/setup.exe")
fi

# A prefix of its own, whose windows are not left to a window manager: with none
# on the virtual display, Wine waits a second for one at every page change, which
# would be counted as the installer's time.
export QUILLET_WINE_ROOT="${QUILLET_WINE_ROOT:-$src/build/wine-bench}"
source "$src/tests/wine/env.sh"
trap 'wine_env_down' EXIT
wine_env_up
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

# make_package NAME COUNT SIZE_BYTES: a package folder with COUNT files of SIZE
# bytes, listed in install.ini (made once, kept for later runs).
make_package() {
    local name="$1" count="$2" size="$3" dir="$bench/$1/Package"
    if [ ! -f "$dir/install.ini" ] || [ "$(ls "$dir" | grep -c '\.ar$')" != "$count" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        python3 - "$dir" "$count" "$size" <<'PY'
import os, sys
folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = ["[install.ini]", "Name=Benchmark", "Author=Quillet", "Readme=readme.txt", "mmType=2",
         "Timer=1", "TotalFiles= %d" % count, "[ProgressBar]", "Smooth=True", "[Files]"]
chunk = os.urandom(1 << 20)
for i in range(1, count + 1):
    name = "f%05d.ar" % i
    with open(os.path.join(folder, name), "wb") as f:
        left = size
        while left > 0:
            n = min(left, len(chunk))
            f.write(chunk[:n])
            left -= n
    lines.append("File%d=%s" % (i, name))
open(os.path.join(folder, "install.ini"), "w", newline="\r\n").write("\n".join(lines) + "\n")
open(os.path.join(folder, "readme.txt"), "w").write("Benchmark package.\n")
PY
    fi
}

fresh() { rm -rf "$1" && mkdir -p "$1"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs="${BENCH_RUNS:-3}"
now_ms() { date +%s%3N; }
installer() { wine "$win/tools/bench_setup.exe" "$(winpath "$1")" "$(winpath "$2")" | tr -d '\r'; }
loop() { wine "$win/tools/bench_copyloop.exe" "$@" | tr -d '\r'; }

printf '%-18s %7s %9s %9s %9s %9s %7s %8s %8s %8s %8s\n' package workers setup_ms \
    again_ms durable_ms loop_ms cp_ms setup/dur again/set setup/lp dur/loop
for spec in "large-4x256MiB 4 268435456" "small-2500x4KiB 2500 4096" \
    "small-10000x4KiB 10000 4096"; do
    set -- $spec
    name="$1"
    [[ "$name" == *${BENCH_ONLY:-}* ]] || continue
    make_package "$1" "$2" "$3"
    pkg="$bench/$name/Package"
    dest="$bench/$name/dest"

    for entry in "${installers[@]}"; do
        workers="${entry%% *}"
        cp "${entry#* }" "$pkg/setup.exe"
        # Each measurement runs $runs times, in turn with the others, and its
        # median counts: a single run is at the mercy of the page cache's write-back.
        setup_all=() again_all=() durable_all=() loop_all=() cp_all=()
        for _ in $(seq 1 "$runs"); do
            fresh "$dest"
            sync
            setup_all+=("$(installer "$pkg" "$dest")")
            # Every installed file must be there, byte for byte, and nothing else.
            diff -rq --exclude=setup.exe --exclude=install.ini --exclude=readme.txt \
                "$pkg" "$dest" >/dev/null || echo "  ($name: setup's copy differs!)"
            sync
            again_all+=("$(installer "$pkg" "$dest")")
            diff -rq --exclude=setup.exe --exclude=install.ini --exclude=readme.txt \
                "$pkg" "$dest" >/dev/null || echo "  ($name: the reinstall differs!)"

            fresh "$dest"
            sync
            durable_all+=("$(loop --durable "$(winpath "$pkg")" "$(winpath "$dest")")")
            fresh "$dest"
            sync
            loop_all+=("$(loop "$(winpath "$pkg")" "$(winpath "$dest")")")

            fresh "$dest"
            sync
            start="$(now_ms)"
            (cd "$pkg" && find . -maxdepth 1 -name '*.ar' -print0 | xargs -0 cp -t "$dest")
            cp_all+=("$(($(now_ms) - start))")
        done
        awk -v n="$name" -v w="$workers" -v s="$(median "${setup_all[@]}")" \
            -v a="$(median "${again_all[@]}")" -v d="$(median "${durable_all[@]}")" \
            -v l="$(median "${loop_all[@]}")" -v c="$(median "${cp_all[@]}")" 'BEGIN {
            printf "%-18s %7s %9.0f %9.0f %9.0f %9.0f %7.0f %8.2f %8.2f %8.2f %8.2f\n",
                n, w, s, a, d, l, c, s / d, a / s, s / l, d / l }'
        rm -rf "$dest"
    done
done
