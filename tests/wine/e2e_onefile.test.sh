#!/usr/bin/env bash
# The kit's setup.exe as a one-file package under Wine: the example package packed
# into a copy of it (make_onefile.py, with Python's zipfile) and by the builder
# (packsmith.exe pack), the first signed with a throwaway certificate, cut in half,
# and with a byte of a file changed; then e2e_onefile.exe runs each alone in an
# empty folder.
#   e2e_onefile.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR] [e2e_onefile options...]
set -euo pipefail
kit="$(cd "$1" && pwd)" win="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] && [[ "$1" != --* ]] && shift  # the host test folder: not needed here

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
driver="$win/tools/e2e_onefile.exe"
source "$here/env.sh"
wine_test_begin e2e_onefile "$kit/Redist/setup.exe" "$kit/packsmith.exe" "$driver"

made="$work/made"
mkdir -p "$made"
package="$here/../../examples/downtown-cabs"
cp -r "$package" "$made/package"
python3 "$here/make_onefile.py" "$kit/Redist/setup.exe" "$package" "$made/Downtown Cabs.exe"
# And the builder's own one-file package of the same folder.
wine "$kit/packsmith.exe" pack "$(winpath "$made/package")" "$(winpath "$made/built.exe")" \
    >/dev/null 2>&1 || { echo "packsmith.exe pack failed" >&2; exit 1; }

# Signed with a certificate of its own, which verify is told to trust.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillet test signer" \
    -keyout "$made/signer.key" -out "$made/signer.crt" 2>/dev/null
osslsigncode sign -certs "$made/signer.crt" -key "$made/signer.key" -n "Downtown Cabs" \
    -in "$made/Downtown Cabs.exe" -out "$made/signed.exe" >/dev/null
osslsigncode verify -CAfile "$made/signer.crt" -in "$made/signed.exe" >"$made/verify.txt" 2>&1 ||
    { cat "$made/verify.txt"; echo "osslsigncode verify refused the signed package" >&2; exit 1; }

# A download cut in half: of a package some times larger than setup.exe, as most
# are, so that the cut lies in the package and not in the program.
cp -r "$package" "$made/large"
head -c 4000000 /dev/urandom >"$made/large/large.ar"
python3 - "$made/large/install.ini" <<'PY'
import sys
path = sys.argv[1]
text = open(path, newline="").read().replace("TotalFiles= 2", "TotalFiles= 3")
open(path, "w", newline="").write(text.rstrip("\r\n") + "\r\nFile3=large.ar\r\n")
PY
python3 "$here/make_onefile.py" "$kit/Redist/setup.exe" "$made/large" "$made/large.exe"
size=$(stat -c %s "$made/large.exe")
head -c $((size / 2)) "$made/large.exe" >"$made/cut.exe"
# One byte of cabs.ar, as it lies in the package, changed.
python3 - "$made/Downtown Cabs.exe" "$made/flipped.exe" <<'PY'
import sys, zipfile
data = bytearray(open(sys.argv[1], "rb").read())
info = zipfile.ZipFile(sys.argv[1]).getinfo("cabs.ar")
at = info.header_offset + 30 + len(info.filename) + 100
data[at] ^= 0x01
open(sys.argv[2], "wb").write(data)
PY

# The cases mostly wait for the loading screen and the readme gate, so several
# run at once.
wine "$driver" "$(winpath "$kit")" "$(winpath "$work")" "$(winpath "$made")" --jobs 4 "$@"
