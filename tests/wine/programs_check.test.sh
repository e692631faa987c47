#!/usr/bin/env bash
# The installed programs' services of the Win32 backend under Wine: the entries of
# the user's list of installed programs, as programs_check.exe writes them and as
# Wine's uninstaller lists them, and the copy a program makes of itself, from a
# copy of programs_check.exe with bytes appended and from one signed as well.
# Entries go into a Wine prefix of their own, beside the one the other tests share.
#   programs_check.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR] [programs_check options...]
set -euo pipefail
win="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] && [[ "$1" != --* ]] && shift  # the host test folder: not needed here

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
checker="$win/tools/programs_check.exe"
export QUILLET_WINE_ROOT="${QUILLET_WINE_ROOT:-$here/../../build/wine}-programs"
source "$here/env.sh"
wine_test_begin programs_check "$checker"

listed='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QuilletCheck.listed'
name='Quillet Check (Midtown Madness 2)'
# An entry an earlier run left (killed before its end) would be listed anyway.
wine reg delete "$listed" /f >/dev/null 2>&1 || true

made="$work/made"
mkdir -p "$made"
cp "$checker" "$made/packed.exe"
printf 'PK\003\004 a package appended after the image PK\005\006' >>"$made/packed.exe"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillet test signer" \
    -keyout "$made/signer.key" -out "$made/signer.crt" 2>/dev/null
osslsigncode sign -certs "$made/signer.crt" -key "$made/signer.key" -n "Quillet Check" \
    -in "$made/packed.exe" -out "$made/signed.exe" >/dev/null

wine "$checker" "$(winpath "$work")" "$(winpath "$made")" "$@"

# The entry the check left, by the name the list shows ("key|||name" a line); the
# ones it removed are gone.
wine uninstaller --list 2>/dev/null | tr -d '\r' >"$work/list.txt"
if ! grep -qxF "QuilletCheck.listed|||$name" "$work/list.txt"; then
    cat "$work/list.txt"
    echo "programs_check: Wine's uninstaller does not list '$name'" >&2
    exit 1
fi
if grep -q "^QuilletCheck\.\(entries\|refused\)" "$work/list.txt"; then
    cat "$work/list.txt"
    echo "programs_check: Wine's uninstaller still lists a removed entry" >&2
    exit 1
fi
wine reg delete "$listed" /f >/dev/null 2>&1
echo "Wine's uninstaller lists '$name'"
