#!/usr/bin/env bash
# The real packsmith.exe of the kit under Wine, driven through its windows by
# e2e_packsmith.exe (a copy of the kit and the author's files per case); then
# what ZIP tools see of the one-file packages, and packsmith.exe pack as a shell
# script runs it.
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
shots="$work/shots"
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

run() { wine "$driver" "$(winpath "$kit")" "$(winpath "$work")" "$(winpath "$shots")" "$@"; }
status=0
if [ $# -gt 0 ]; then
    run "$@" || status=$?  # as given: add --jobs N to run cases side by side
else
    # The case that types Tab as a real key into the page in front runs alone,
    # so that no other case's window takes the activation from it.
    run --only keys_and_names_on_the_builders_pages || status=$?
    run --jobs 3 --only whole_package --only cancel_on_folder_page --only cancel_on_details_page \
        --only cancel_on_options_page --only cancel_on_files_page --only reopen_collection_window \
        --only second_windows_come_to_the_front --only vanished_source_file --only full_disk \
        --only folder_that_cannot_be_created --only names_outside_the_code_page || status=$?
    # Every case of the driver runs in one of the groups above.
    missing="$(comm -23 \
        <(grep -o '^CASE([a-z_0-9]*)' "$QUILLET_SOURCE_DIR/tests/wine/e2e_packsmith.cpp" |
            sed 's/^CASE(\(.*\))$/\1/' | sort -u) \
        <(grep -o -- '--only [a-z_0-9]*' "${BASH_SOURCE[0]}" | awk '{print $2}' | sort -u))"
    if [ -n "$missing" ]; then
        echo "e2e_packsmith.test.sh: cases in no group:" $missing >&2
        status=1
    fi
fi
mkdir -p "$QUILLET_SOURCE_DIR/build/e2e-shots"
for bmp in "$shots"/*.bmp; do
    [ -f "$bmp" ] && convert "$bmp" "$QUILLET_SOURCE_DIR/build/e2e-shots/$(basename "${bmp%.bmp}").png"
done

fail() {
    echo "e2e_packsmith: $*" >&2
    status=1
}

# What ZIP tools see of the one-file package $1 of the package folder $2, whose
# readme is $3 and whose files are the rest: unzip lists exactly install.ini,
# the readme and the files, in that order, and finds no fault; Python's zipfile
# reads every file as the folder has it, stored, and install.ini as the folder's
# with the section Integrity after it, each line the size and SHA-256 of its file.
check_one_file() {
    local exe="$1" folder="$2" listed want
    shift 2
    listed="$(unzip -Z1 "$exe" 2>&1)" || fail "unzip cannot list $exe: $listed"
    want="$(printf '%s\n' install.ini "$@")"
    [ "$listed" = "$want" ] || fail "unzip lists in $exe: $listed (not: $want)"
    listed="$(unzip -t "$exe" 2>&1)" || fail "unzip -t $exe: $listed"
    case "$listed" in *arning*) fail "unzip -t warns about $exe: $listed" ;; esac
    python3 - "$exe" "$folder" "$@" <<'PY' || fail "the files in $exe are not the folder's"
import hashlib, os, sys, zipfile
exe, folder, readme, *files = sys.argv[1:]
def folder_file(name):
    with open(os.path.join(folder, *name.split("/")), "rb") as f:
        return f.read()
def line(key, name):
    data = folder_file(name)
    return "%s=%d %s\r\n" % (key, len(data), hashlib.sha256(data).hexdigest())
z = zipfile.ZipFile(exe)
assert z.testzip() is None
for info in z.infolist():
    assert info.compress_type == zipfile.ZIP_STORED and info.flag_bits == 0, info
    if info.filename != "install.ini":
        assert z.read(info) == folder_file(info.filename), info.filename
ini = folder_file("install.ini")
packed = z.read("install.ini")
section = "[Integrity]\r\nFormat=1\r\n" + line("Readme", readme)
section += "".join(line("File%d" % n, name) for n, name in enumerate(files, 1))
assert packed == ini + section.encode("ascii"), packed
PY
}

# The builder's whole run (case whole_package) left its one-file package beside
# its package folder.
whole="$work/whole_package/Kit"
if [ -d "$whole" ]; then
    check_one_file "$whole/Downtown Cabs.exe" "$whole/Downtown Cabs" readme.rtf cabs.ar cabs_sound.ar
fi

# packsmith.exe pack as a shell script sees it, on a copy of the example package
# named from the current folder, and on a folder that does not exist.
if [ $# -eq 0 ]; then
    cp -r "$QUILLET_SOURCE_DIR/examples/downtown-cabs" "$work/Downtown Cabs"
    rc=0
    out="$(cd "$work" && wine "$kit/packsmith.exe" pack "Downtown Cabs" 2>"$work/pack.err")" || rc=$?
    want="The one-file package '$(winpath "$work/Downtown Cabs.exe")' is complete."
    [ "$rc" = 0 ] || fail "pack of the example package: exit code $rc, $(cat "$work/pack.err")"
    [ "$out" = "$want"$'\r' ] || fail "pack of the example package says: $out"
    [ ! -s "$work/pack.err" ] || fail "pack of the example package: $(cat "$work/pack.err")"
    check_one_file "$work/Downtown Cabs.exe" "$work/Downtown Cabs" readme.rtf cabs.ar cabs_sound.ar

    rc=0
    out="$(wine "$kit/packsmith.exe" pack 'C:\No Such Package' 2>"$work/pack.err")" || rc=$?
    said="$(cat "$work/pack.err")"
    [ "$rc" = 2 ] || fail "pack of a folder that does not exist: exit code $rc"
    [ -z "$out" ] || fail "pack of a folder that does not exist says on standard output: $out"
    [ "$said" = "The package folder 'C:\No Such Package' does not exist. The one-file package has not been made: mend what this names and pack again."$'\r' ] ||
        fail "pack of a folder that does not exist says: $said"
    echo "e2e_packsmith: packsmith.exe pack from the shell and the ZIP tools' view checked"
fi
exit $status
