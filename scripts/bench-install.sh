#!/usr/bin/env bash
# Benchmark of an installation: the real setup.exe under Wine, timed from Install
# to the finish page, against a bare CopyFileW loop under the same Wine and
# against cp, on generated packages (4 files of 256 MiB; 2,500, 5,000 and 10,000
# files of 4 KiB). Prints the times and every ratio. Not a test.
#
#   scripts/bench-install.sh [KIT_DIR] [WIN_BUILD_DIR]   (default build/kit, build/win)
#   BENCH_RUNS=N (default 3): runs of each measurement; the median is printed.
#   BENCH_ONLY=PATTERN: only the packages whose name matches (e.g. large).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kit="$(cd "${1:-$src/build/kit}" && pwd)"
win="$(cd "${2:-$src/build/win}" && pwd)"
for f in "$kit/Redist/setup.exe" "$win/tools/bench_setup.exe" "$win/tools/bench_copyloop.exe"; do
    [ -f "$f" ] || { echo "bench-install: $f is missing (build the Windows build first)" >&2; exit 1; }
done
bench="$src/build/bench"
mkdir -p "$bench"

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
    cp "$kit/Redist/setup.exe" "$dir/setup.exe"
}

fresh() { rm -rf "$1" && mkdir -p "$1"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs="${BENCH_RUNS:-3}"
now_ms() { date +%s%3N; }

printf '%-22s %12s %12s %12s %10s %10s %10s\n' package setup_ms copyloop_ms cp_ms \
    setup/loop setup/cp loop/cp
for spec in "large-4x256MiB 4 268435456" "small-2500x4KiB 2500 4096" \
    "small-5000x4KiB 5000 4096" "small-10000x4KiB 10000 4096"; do
    set -- $spec
    name="$1"
    [[ "$name" == *${BENCH_ONLY:-}* ]] || continue
    make_package "$1" "$2" "$3"
    pkg="$bench/$name/Package"

    # Each measurement runs $runs times, in turn with the others, and its median
    # counts: a single run is at the mercy of the page cache's write-back.
    setup_all=() loop_all=() cp_all=()
    for _ in $(seq 1 "$runs"); do
        fresh "$bench/$name/dest-setup"
        sync
        setup_all+=("$(wine "$win/tools/bench_setup.exe" "$(winpath "$pkg")" \
            "$(winpath "$bench/$name/dest-setup")" | tr -d '\r')")

        # Every installed file must be there, byte for byte.
        diff -rq --exclude=setup.exe --exclude=install.ini --exclude=readme.txt \
            "$pkg" "$bench/$name/dest-setup" >/dev/null || echo "  ($name: setup's copy differs!)"

        fresh "$bench/$name/dest-loop"
        sync
        loop_all+=("$(wine "$win/tools/bench_copyloop.exe" "$(winpath "$pkg")" \
            "$(winpath "$bench/$name/dest-loop")" | tr -d '\r')")

        fresh "$bench/$name/dest-cp"
        sync
        start="$(now_ms)"
        (cd "$pkg" && find . -maxdepth 1 -name '*.ar' -print0 | xargs -0 cp -t "$bench/$name/dest-cp")
        cp_all+=("$(($(now_ms) - start))")
    done
    setup_ms="$(median "${setup_all[@]}")"
    loop_ms="$(median "${loop_all[@]}")"
    cp_ms="$(median "${cp_all[@]}")"

    awk -v n="$name" -v s="$setup_ms" -v l="$loop_ms" -v c="$cp_ms" 'BEGIN {
        if (c < 1) c = 1
        printf "%-22s %12.0f %12.0f %12.0f %10.2f %10.2f %10.2f\n", n, s, l, c, s / l, s / c, l / c }'
    rm -rf "$bench/$name/dest-setup" "$bench/$name/dest-loop" "$bench/$name/dest-cp"
done
