#!/usr/bin/env bash
# SHA-256 in a Windows exe, under Wine: the hash benchmark's program on a little
# data checks every path (the portable code, the processor's SHA instructions,
# Windows' CNG) against the standard's digests and against each other, and fails
# on any difference. On a processor with the SHA extensions the programs must
# take them, as a 32-bit exe sees the processor.
#   sha256.test.sh KIT_DIR WIN_BUILD_DIR [HOST_TEST_DIR]
set -euo pipefail
win="$(cd "$2" && pwd)"

bench="$win/tools/bench_sha256.exe"
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
wine_test_begin sha256 "$bench"
# The console output has Windows line ends.
wine "$bench" 8 | tr -d '\r' | tee "$work/out.txt"
for path in portable cng; do
    grep -q "^  $path " "$work/out.txt" || { echo "FAILED: no figure for $path"; exit 1; }
done
if grep -qw sha_ni /proc/cpuinfo; then
    grep -qx 'the programs take: instructions' "$work/out.txt" ||
        { echo "FAILED: this processor has the SHA instructions, the programs do not take them"; exit 1; }
fi
echo "Every path gives the standard's digests and the same digest of the data."
