#!/usr/bin/env bash
# Benchmark of an installation: the real setup.exe under Wine, timed from Install
# to the finish page, first into an empty folder and then again over the files it
# installed (a reinstall), on generated packages: 4 files of 256 MiB, and 1,000,
# 2,500, 10,000 and 20,000 files of 4 KiB. For the large set and 2,500 files it
# also times a CopyFileW loop that flushes each copy (the least work that keeps
# the installer's power-cut promise: the "durable loop"), a bare CopyFileW loop
# and cp. Prints the times, the time per file, the ratios, and at the end the
# targets the installer is held to beside the figures of this run. Not a test.
#
#   scripts/bench-install.sh [KIT_DIR] [WIN_BUILD_DIR]   (default build/kit, build/win)
#   BENCH_RUNS=N (default 3): runs of each measurement; the median is printed.
#   BENCH_ONLY=PATTERN: only the packages whose name matches (e.g. large).
#   BENCH_WORKERS="1 2 4 8": builds setup.exe once for each count of copying
#     threads (build/bench-wN) and measures each.
#   BENCH_BLOCKS="64 256 1024 4096": the same for the copy's block size in KiB
#     (build/bench-bN).
#   BENCH_KITS="label=path/to/setup.exe ...": further installers to measure in
#     the same run (an earlier build, say).
#   Without any of the three: the kit's setup.exe alone.
#   BENCH_REFS=all: the loops and cp for every package, not only the two.
#   BENCH_FORMS="plain recorded onefile" (default plain): the forms of each
#     package installed: the folder as made (plain), the folder with the
#     install.ini that the kit's packsmith.exe packs, with section Integrity
#     (recorded), and the one-file package packsmith.exe makes of it (onefile;
#     the kit's own setup.exe alone, which is what it packs).
#   BENCH_PACK=0: leaves out the builder's `pack`, which is otherwise timed on
#     the large set against the same bytes copied under Wine (the bare loop) and
#     on 2,000 files of 4 KiB against `zip -0 -r` on the host, each command
#     timed whole (with the start of Wine, which is also timed on its own).
#   Every figure is printed with the machine's load (1-minute average) when it
#   was measured: the machine may be shared.
#   The take-back: for the large package and for 2,500 and 20,000 files (all with
#   BENCH_TAKEBACK=all) the kit's setup.exe installs the package unattended
#   (/VERYSILENT) over a folder of small originals of the same names, and then
#   takes it back (/REMOVE), the two timed as whole runs of the program in
#   turns; the folder must then hold the originals and nothing else. Beside
#   them: a run that finds no such package to take back (the program's start)
#   and the take-back's plan alone (/WHATIF), which change nothing.
#   BENCH_MANY=N (default 400; 0 leaves it out): the take-back of a record of
#   many packages. N packages of one file of 4 KiB each, every file over a small
#   original of its own, are installed one after the other (/VERYSILENT), once,
#   and the folder kept for later runs (build/bench/many-N/Installed); the same
#   for N/4 of them. Each run takes every package back (/REMOVE=*) from a copy
#   of each folder, and takes the one package of a record of one back, each
#   timed as a whole run; the folder must then hold the originals and nothing
#   else. Printed: all of N against one (limit N: each package costs what one
#   does) and all of N against all of N/4 (limit 5: the cost grows with N).
set -euo pipefail
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kit="$(cd "${1:-$src/build/kit}" && pwd)"
win="$(cd "${2:-$src/build/win}" && pwd)"
for f in "$kit/Redist/setup.exe" "$win/tools/bench_setup.exe" "$win/tools/bench_copyloop.exe"; do
    [ -f "$f" ] || { echo "bench-install: $f is missing (build the Windows build first)" >&2; exit 1; }
done
bench="$src/build/bench"
mkdir -p "$bench"

# The installers to measure: "LABEL PATH" lines.
installers=()
variant() {  # variant LABEL CMAKE_SETTING: setup.exe built with one setting changed
    local dir="$src/build/bench-$1"
    cmake -S "$src" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
        -D"$2" -DQUILLET_KIT_DIR="$dir/kit" >/dev/null
    cmake --build "$dir" --target setup -j"$(nproc)" >/dev/null
    installers+=("$1 $dir/kit/Redist/setup.exe")
}
for n in ${BENCH_WORKERS:-}; do variant "w$n" "QUILLET_INSTALL_WORKERS=$n"; done
for k in ${BENCH_BLOCKS:-}; do variant "b$k" "QUILLET_COPY_BLOCK_KIB=$k"; done
for entry in ${BENCH_KITS:-}; do installers+=("${entry%%=*} ${entry#*=}"); done
if [ ${#installers[@]} -eq 0 ]; then
    n="$(sed -n 's/^QUILLET_INSTALL_WORKERS:STRING=//p' "$win/CMakeCache.txt")"
    installers+=("kit-w${n:-?} $kit/Redist/setup.exe")
fi

# A prefix of its own, whose windows are not left to a window manager: with none
# on the virtual display, Wine waits a second for one at every page change, which
# would be counted as the installer's time.
export QUILLET_WINE_ROOT="${QUILLET_WINE_ROOT:-$src/build/wine-bench}"
source "$src/tests/wine/env.sh"
results="$(mktemp)"  # the medians: package, count, installer, setup, again, loops, cp
takebacks="$(mktemp)"  # the medians: package, count, unattended installation, its take-back
trap 'rm -f "$results" "$takebacks"; wine_env_down' EXIT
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

forms="${BENCH_FORMS:-plain}"
# The folder a form of the package is installed from.
form_folder() {
    case "$1" in
        plain) echo "$pkg" ;;
        recorded) echo "$bench/$name/Recorded" ;;
        onefile) echo "$bench/$name/OneFile" ;;
    esac
}
# The recorded and one-file forms of the package, from what the kit's builder
# packs (made again in every run: the kit may have changed).
make_forms() {
    [[ "$forms" == *recorded* || "$forms" == *onefile* ]] || return 0
    local packed="$bench/$name/packed.exe"
    rm -f "$packed"
    wine "$kit/packsmith.exe" pack "$(winpath "$pkg")" "$(winpath "$packed")" >/dev/null
    rm -rf "$(form_folder recorded)" "$(form_folder onefile)"
    mkdir -p "$(form_folder recorded)" "$(form_folder onefile)"
    cp -al "$pkg"/*.ar "$pkg/readme.txt" "$(form_folder recorded)/"
    unzip -p "$packed" install.ini >"$(form_folder recorded)/install.ini"
    mv "$packed" "$(form_folder onefile)/setup.exe"
}

for spec in "large-4x256MiB 4 268435456 ref" "files-1000 1000 4096" "files-2500 2500 4096 ref" \
    "files-10000 10000 4096" "files-20000 20000 4096"; do
    set -- $spec
    name="$1" count="$2" refs="${4:-}"
    [ "${BENCH_REFS:-}" != all ] || refs=ref
    [[ "$name" == *${BENCH_ONLY:-}* ]] || continue
    make_package "$1" "$2" "$3"
    pkg="$bench/$name/Package"
    dest="$bench/$name/dest"

    make_forms

    # Each measurement runs $runs times, in turn with the others, and its median
    # counts: a single run is at the mercy of the page cache's write-back. The
    # installers take turns within each run, so a machine that slows down later
    # slows them all.
    declare -A setup_all=() again_all=()
    durable_all=() loop_all=() cp_all=()
    for _ in $(seq 1 "$runs"); do
        for entry in "${installers[@]}"; do
            for form in $forms; do
                label="${entry%% *}/$form" from="$(form_folder "$form")"
                if [ "$form" = onefile ]; then
                    [ "${entry#* }" = "$kit/Redist/setup.exe" ] || continue
                else
                    cp "${entry#* }" "$from/setup.exe"
                fi
                fresh "$dest"
                sync
                setup_all[$label]+=" $(installer "$from" "$dest")"
                # Every installed file must be there, byte for byte, and nothing else.
                diff -rq --exclude=setup.exe --exclude=install.ini --exclude=readme.txt --exclude="~QUILLET.REC" \
                    "$pkg" "$dest" >/dev/null || echo "  ($name, $label: setup's copy differs!)"
                sync
                again_all[$label]+=" $(installer "$from" "$dest")"
                diff -rq --exclude=setup.exe --exclude=install.ini --exclude=readme.txt --exclude="~QUILLET.REC" \
                    "$pkg" "$dest" >/dev/null || echo "  ($name, $label: the reinstall differs!)"
            done
        done
        [ -n "$refs" ] || continue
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
    load="$(cut -d' ' -f1 /proc/loadavg)"
    d=0 l=0 c=0
    if [ -n "$refs" ]; then
        d="$(median "${durable_all[@]}")" l="$(median "${loop_all[@]}")" c="$(median "${cp_all[@]}")"
    fi
    for label in "${!setup_all[@]}"; do
        s="$(median ${setup_all[$label]})" a="$(median ${again_all[$label]})"
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$count" "$label" "$s" "$a" "$d" \
            "$l" "$c" "$load" >>"$results"
        echo "  $name, $label: first ${s} ms, again ${a} ms (load $load)" >&2
    done
    unset setup_all again_all

    # The take-back, against the unattended installation it undoes.
    if [[ "$name" == large-* || "$name" == files-2500 || "$name" == files-20000 ||
        "${BENCH_TAKEBACK:-}" == all ]]; then
        exe="$kit/Redist/setup.exe"
        cp "$exe" "$pkg/setup.exe"
        originals="$bench/$name/Originals"
        if [ ! -d "$originals" ] || [ "$(ls "$originals" | wc -l)" != "$count" ]; then
            rm -rf "$originals" && mkdir -p "$originals"
            (cd "$pkg" && for f in *.ar; do printf 'the original %s\n' "$f" >"$originals/$f"; done)
        fi
        # Where the take-back's time goes: a run that finds no such package
        # (the program's start and the record's reading), and the plan alone
        # (/WHATIF: the hashing of the files in place), both changing nothing.
        unattended_all=() takeback_all=() start_all=() plan_all=()
        at="$(winpath "$dest")"  # a run of Wine itself: not to be timed
        for _ in $(seq 1 "$runs"); do
            fresh "$dest"
            cp -r "$originals/." "$dest/"
            sync
            start="$(now_ms)"
            wine "$pkg/setup.exe" /VERYSILENT /DIR="$at" >/dev/null 2>&1 ||
                echo "  ($name: the unattended installation failed: $?)" >&2
            unattended_all+=("$(($(now_ms) - start))")
            sync
            start="$(now_ms)"
            wine "$pkg/setup.exe" /VERYSILENT /REMOVE=None /DIR="$at" >/dev/null 2>&1 || true
            start_all+=("$(($(now_ms) - start))")
            start="$(now_ms)"
            wine "$pkg/setup.exe" /VERYSILENT /WHATIF /REMOVE=Benchmark /DIR="$at" \
                >/dev/null 2>&1 || echo "  ($name: the take-back's plan failed: $?)" >&2
            plan_all+=("$(($(now_ms) - start))")
            start="$(now_ms)"
            wine "$pkg/setup.exe" /VERYSILENT /REMOVE=Benchmark /DIR="$at" \
                >/dev/null 2>&1 || echo "  ($name: the take-back failed: $?)" >&2
            takeback_all+=("$(($(now_ms) - start))")
            diff -rq "$originals" "$dest" >/dev/null ||
                echo "  ($name: the take-back did not leave the originals!)" >&2
        done
        u="$(median "${unattended_all[@]}")" t="$(median "${takeback_all[@]}")"
        b="$(median "${start_all[@]}")" p="$(median "${plan_all[@]}")"
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$count" "$u" "$t" "$b" "$p" >>"$takebacks"
        echo "  $name, take-back: installation ${u} ms, take-back ${t} ms (a run finding no" \
            "package ${b} ms, the plan alone ${p} ms)" >&2
    fi
    rm -rf "$dest"
done

# The take-back of a record of many packages: "COUNT ONE_MS QUARTER_MS ALL_MS LOAD".
many="$(mktemp)"
trap 'rm -f "$results" "$takebacks" "$many"; wine_env_down' EXIT
many_count="${BENCH_MANY:-400}"
# many_installed COUNT: the game folder with packages 1 to COUNT installed, made once.
many_installed() {
    local count="$1" base="$bench/many-$many_count" dir
    dir="$base/Installed-$count"
    if [ ! -f "$dir/.complete" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        cp -r "$base/Originals-$count/." "$dir/"
        local at i
        at="$(winpath "$dir")"
        # The installations' entries in the list of installed programs would stay
        # in the prefix, for every later take-back's last clean-up to read: the
        # prefix's registry is put back as it was before them.
        wineserver -w
        cp "$WINEPREFIX/user.reg" "$base/user.reg"
        for i in $(seq 1 "$count"); do
            wine "$base/Packages/p$i/setup.exe" /VERYSILENT /DIR="$at" >/dev/null 2>&1 ||
                echo "  (many: the installation of package $i failed: $?)" >&2
        done
        wineserver -w
        cp "$base/user.reg" "$WINEPREFIX/user.reg"
        touch "$dir/.complete"
    fi
    echo "$dir"
}
if [ "$many_count" -gt 0 ] && [[ "many" == *${BENCH_ONLY:-}* || "${BENCH_TAKEBACK:-}" == all ]]; then
    base="$bench/many-$many_count" quarter=$((many_count / 4))
    if [ ! -f "$base/Packages/.complete" ]; then
        rm -rf "$base" && mkdir -p "$base/Packages"
        for i in $(seq 1 "$many_count"); do
            p="$base/Packages/p$i"
            mkdir -p "$p"
            printf '[install.ini]\r\nName=Many %05d\r\nAuthor=Quillet\r\nReadme=readme.txt\r\nmmType=2\r\nTotalFiles= 1\r\n[Files]\r\nFile1=m%05d.ar\r\n' \
                "$i" "$i" >"$p/install.ini"
            echo "Benchmark package." >"$p/readme.txt"
            head -c 4096 /dev/urandom >"$p/$(printf 'm%05d.ar' "$i")"
        done
        for count in 1 "$quarter" "$many_count"; do
            mkdir -p "$base/Originals-$count"
            for i in $(seq 1 "$count"); do
                printf 'the original m%05d.ar\n' "$i" >"$base/Originals-$count/$(printf 'm%05d.ar' "$i")"
            done
        done
        touch "$base/Packages/.complete"
    fi
    # The kit's program in every package (the folders made again if it changed).
    for i in $(seq 1 "$many_count"); do
        cmp -s "$kit/Redist/setup.exe" "$base/Packages/p$i/setup.exe" ||
            cp "$kit/Redist/setup.exe" "$base/Packages/p$i/setup.exe"
    done
    dest="$bench/many-$many_count/dest"
    one_all=() quarter_all=() all_all=()
    for _ in $(seq 1 "$runs"); do
        for count in 1 "$quarter" "$many_count"; do
            installed="$(many_installed "$count")"
            fresh "$dest"
            cp -r "$installed/." "$dest/"
            rm -f "$dest/.complete"
            sync
            what='*'
            [ "$count" != 1 ] || what='Many 00001'
            at="$(winpath "$dest")"
            start="$(now_ms)"
            wine "$base/Packages/p1/setup.exe" /VERYSILENT /REMOVE="$what" /DIR="$at" \
                >/dev/null 2>&1 || echo "  (many: the take-back of $count failed: $?)" >&2
            ms="$(($(now_ms) - start))"
            diff -rq "$base/Originals-$count" "$dest" >/dev/null ||
                echo "  (many: the take-back of $count did not leave the originals!)" >&2
            case "$count" in
                1) one_all+=("$ms") ;;
                "$quarter") quarter_all+=("$ms") ;;
                *) all_all+=("$ms") ;;
            esac
        done
    done
    rm -rf "$dest"
    printf '%s\t%s\t%s\t%s\t%s\n' "$many_count" "$(median "${one_all[@]}")" \
        "$(median "${quarter_all[@]}")" "$(median "${all_all[@]}")" \
        "$(cut -d' ' -f1 /proc/loadavg)" >>"$many"
    echo "  many: one $(median "${one_all[@]}") ms, $quarter $(median "${quarter_all[@]}") ms," \
        "$many_count $(median "${all_all[@]}") ms" >&2
fi

# The builder's pack, each run taking turns with its reference: "NAME PACK_MS
# REF_MS REFERENCE WINE_MS LOAD" lines.
packs="$(mktemp)"
trap 'rm -f "$results" "$takebacks" "$many" "$packs"; wine_env_down' EXIT
empty="$bench/empty/Package"
mkdir -p "$empty" && printf '[install.ini]\r\nTotalFiles=0\r\n' >"$empty/install.ini"
wall_ms() { local start; start="$(now_ms)"; "$@" >/dev/null; echo "$(($(now_ms) - start))"; }
for spec in "large-4x256MiB 4 268435456 loop" "pack-2000 2000 4096 zip"; do
    set -- $spec
    [ "${BENCH_PACK:-1}" != 0 ] && [[ "$1" == *${BENCH_ONLY:-}* ]] || continue
    name="$1" reference="$4"
    make_package "$1" "$2" "$3"
    pkg="$bench/$name/Package" dest="$bench/$name/dest" out="$bench/$name/packed.exe"
    pack_all=() ref_all=() wine_all=()
    for _ in $(seq 1 "$runs"); do
        rm -f "$out" && sync
        pack_all+=("$(wall_ms wine "$kit/packsmith.exe" pack "$(winpath "$pkg")" "$(winpath "$out")")")
        fresh "$dest" && sync
        if [ "$reference" = loop ]; then
            ref_all+=("$(wall_ms loop "$(winpath "$pkg")" "$(winpath "$dest")")")
        else
            ref_all+=("$(cd "$pkg" && wall_ms zip -q -0 -r "$dest/packed.zip" .)")
        fi
        fresh "$dest"
        wine_all+=("$(wall_ms loop "$(winpath "$empty")" "$(winpath "$dest")")")
    done
    unzip -tq "$out" >/dev/null || echo "  ($name: the packed archive does not test whole!)"
    rm -rf "$dest" "$out"
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$(median "${pack_all[@]}")" \
        "$(median "${ref_all[@]}")" "$reference" "$(median "${wine_all[@]}")" \
        "$(cut -d' ' -f1 /proc/loadavg)" >>"$packs"
    echo "  $name, pack: $(median "${pack_all[@]}") ms, $reference $(median "${ref_all[@]}") ms" >&2
done

# The figures, and the targets for each installer from the medians above (a
# target whose packages were not measured is left out).
python3 - "$results" "$packs" "$takebacks" "$many" <<'PY'
import sys
rows, order = {}, []
for line in open(sys.argv[1]):
    name, count, label, s, a, d, l, c, load = line.rstrip("\n").split("\t")
    order.append((name, label))
    rows[(label, name)] = dict(count=int(count), setup=float(s), again=float(a), durable=float(d),
                               loop=float(l), cp=float(c), load=load)
packages = list(dict.fromkeys(name for name, _ in order))
order.sort(key=lambda k: (packages.index(k[0]), k[1]))
print("%-15s %-17s %9s %9s %7s %7s %9s %8s %7s %9s %9s %5s" % ("package", "installer",
      "setup_ms", "again_ms", "ms/file", "again/f", "durable", "loop", "cp", "setup/dur",
      "again/set", "load"))
for name, label in order:
    r = rows[(label, name)]
    n, s, a, d = r["count"], r["setup"], r["again"], r["durable"]
    ref = lambda x, form: form % x if d > 0 else "-"  # references: large and 2,500 only
    print("%-15s %-17s %9.0f %9.0f %7.2f %7.2f %9s %8s %7s %9s %9.2f %5s" % (name, label, s, a,
          s / n, a / n, ref(d, "%.0f"), ref(r["loop"], "%.0f"), ref(r["cp"], "%.0f"),
          ref(s / max(d, 1), "%.2f"), a / s, r["load"]))
# Each target: what, then the two figures it divides (form, package, measurement),
# and the limit.
targets = [
    ("reinstall of 10,000 files / its first installation",
     ("plain", "files-10000", "again"), ("plain", "files-10000", "setup"), 1.0),
    ("10,000 files / 2,500 files, first installation",
     ("plain", "files-10000", "setup"), ("plain", "files-2500", "setup"), 4.8),
    ("10,000 files / 2,500 files, reinstall",
     ("plain", "files-10000", "again"), ("plain", "files-2500", "again"), 4.8),
    ("2,500 files / the durable loop",
     ("plain", "files-2500", "setup"), ("plain", "files-2500", "durable"), 0.6),
    ("4 x 256 MiB / the durable loop",
     ("plain", "large-4x256MiB", "setup"), ("plain", "large-4x256MiB", "durable"), 0.9),
    ("4 x 256 MiB, recorded / plain",
     ("recorded", "large-4x256MiB", "setup"), ("plain", "large-4x256MiB", "setup"), 1.2),
    ("2,500 files, recorded / plain",
     ("recorded", "files-2500", "setup"), ("plain", "files-2500", "setup"), 1.1),
    ("4 x 256 MiB, one file / recorded folder",
     ("onefile", "large-4x256MiB", "setup"), ("recorded", "large-4x256MiB", "setup"), 1.05),
    ("2,500 files, one file / recorded folder",
     ("onefile", "files-2500", "setup"), ("recorded", "files-2500", "setup"), 1.05),
]
bases = list(dict.fromkeys(label.split("/")[0] for _, label in order))
print("\n%-52s %-9s %7s %7s %5s" % ("target", "installer", "figure", "limit", "load"))
def verdict(ratio, limit):
    return "met" if ratio <= limit else "MISSED"
for base in bases:
    for what, (pf, pn, pk), (qf, qn, qk), limit in targets:
        p, q = rows.get((base + "/" + pf, pn)), rows.get((base + "/" + qf, qn))
        if not p or not q or q[qk] <= 0:
            continue
        ratio = p[pk] / q[qk]
        print("%-52s %-9s %7.2f %7.2f %5s  %s" % (what, base, ratio, limit, p["load"],
                                                  verdict(ratio, limit)))
# The builder's pack: each command timed whole, Wine's start included (it is
# timed on its own too: a command under Wine that does nothing).
what = {"loop": ("pack of 4 x 256 MiB / the same bytes copied under Wine", 2.0),
        "zip": ("pack of 2,000 x 4 KiB / zip -0 -r on the host", 1.5)}
for line in open(sys.argv[2]):
    name, pack, ref, reference, wine, load = line.rstrip("\n").split("\t")
    text, limit = what[reference]
    ratio = float(pack) / max(float(ref), 1)
    print("%-52s %-9s %7.2f %7.2f %5s  %s  (%s ms / %s ms; Wine's start %s ms)" % (text, "kit",
          ratio, limit, load, verdict(ratio, limit), pack, ref, wine))
# The take-back: each run of the program timed whole (Wine's start included).
# Beside it: a run that finds no such package (the program's start) and the
# plan alone (/WHATIF), each also timed whole.
tb = {}
for line in open(sys.argv[3]):
    name, count, u, t, b, p = line.rstrip("\n").split("\t")
    tb[name] = dict(count=int(count), install=float(u), takeback=float(t), start=float(b),
                    plan=float(p))
if tb:
    print("\n%-15s %12s %12s %9s %9s %9s" % ("package", "install_ms", "takeback_ms", "tb/inst",
                                            "start_ms", "plan_ms"))
    for name, r in tb.items():
        print("%-15s %12.0f %12.0f %9.2f %9.0f %9.0f" % (name, r["install"], r["takeback"],
              r["takeback"] / max(r["install"], 1), r["start"], r["plan"]))
    for what, p, q, limit in [
            ("take-back of 20,000 files / of 2,500", ("files-20000", "takeback"),
             ("files-2500", "takeback"), 10.0),
            ("take-back of 4 x 256 MiB / its installation", ("large-4x256MiB", "takeback"),
             ("large-4x256MiB", "install"), 0.5)]:
        if p[0] in tb and q[0] in tb:
            ratio = tb[p[0]][p[1]] / max(tb[q[0]][q[1]], 1)
            print("%-52s %-9s %7.2f %7.2f %5s  %s" % (what, "kit", ratio, limit, "",
                                                      verdict(ratio, limit)))
# The take-back of a record of many packages, each run of the program timed whole.
for line in open(sys.argv[4]):
    count, one, quarter, every, load = line.rstrip("\n").split("\t")
    count, one, quarter, every = int(count), float(one), float(quarter), float(every)
    print("\ntake-back of a record of many packages: one %.0f ms, %d %.0f ms, %d %.0f ms"
          " (%.1f ms a package)" % (one, count // 4, quarter, count, every, every / count))
    for what, ratio, limit in [
            ("take-back of all %d packages / of one" % count, every / max(one, 1), count),
            ("take-back of all %d packages / of all %d" % (count, count // 4),
             every / max(quarter, 1), 5.0)]:
        print("%-52s %-9s %7.2f %7.2f %5s  %s" % (what, "kit", ratio, limit, load,
                                                  verdict(ratio, limit)))
PY

# What the hash costs on its own, beside the figures of the recorded forms.
if [[ "$forms" == *recorded* || "$forms" == *onefile* ]] && [ -f "$win/tools/bench_sha256.exe" ]; then
    echo
    echo "SHA-256, 256 MiB in blocks of 1 MiB:"
    wine "$win/tools/bench_sha256.exe" 256 | tr -d '\r'
fi
