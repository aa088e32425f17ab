#!/usr/bin/env bash
# Fuzzes the vertex-array file reader (and the writer, on what it reads) for
# about 30 seconds in the separate clang build with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any crash,
# sanitizer report, leak, hang or broken round trip.
# Usage: fuzz-vertex-file.sh <main build dir>  (the fuzz build goes beside it)
# Expected: about 40 seconds
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
MAIN_BUILD="${1:-$ROOT/build-test}"
echo "building vertex_file_fuzz with clang beside $MAIN_BUILD"
fuzz_build "$MAIN_BUILD" vertex_file_fuzz
echo "fuzzing the vertex-array file reader for ${TOVEN_FUZZ_VERTEX_SECONDS:-30} s (TOVEN_FUZZ_VERTEX_SECONDS)"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
# Seeds: no objects, one object without and one with texture coordinates, two
# objects, a bad flag, a cut file and trailing bytes.
python3 - "$WORK/corpus" <<'PY'
import struct, sys, os
def obj(flag, n):
    floats = [float(i) for i in range(6 * n)] + ([0.5] * (2 * n) if flag == 1 else [])
    return struct.pack("<ii", flag, n) + struct.pack("<%df" % len(floats), *floats)
seeds = {
    "empty": struct.pack("<i", 0),
    "negative": struct.pack("<i", -5) + b"\0" * 8,
    "plain": struct.pack("<i", 1) + obj(0, 2),
    "textured": struct.pack("<i", 1) + obj(1, 2),
    "two": struct.pack("<i", 2) + obj(1, 1) + obj(0, 3),
    "flag2": struct.pack("<i", 1) + obj(2, 1),
    "cut": (struct.pack("<i", 1) + obj(0, 4))[:40],
    "trailing": struct.pack("<i", 1) + obj(0, 1) + b"\xab" * 9,
}
for name, data in seeds.items():
    open(os.path.join(sys.argv[1], name), "wb").write(data)
PY

export TMPDIR="$WORK"  # the harness's scratch Data/ folder lives here
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz_run "$MAIN_BUILD" "$WORK" "$FUZZ_BUILD/bin/vertex_file_fuzz" "${TOVEN_FUZZ_VERTEX_SECONDS:-30}" -max_len=4096
