#!/usr/bin/env bash
# Fuzzes the vertex-array file reader (and the writer, on what it reads) for
# about 30 seconds in the separate clang build with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any crash,
# sanitizer report, leak, hang or broken round trip.
# Usage: fuzz-vertex-file.sh <main build dir>  (the fuzz build goes beside it)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
MAIN_BUILD="${1:-$ROOT/build-test}"
BUILD="${MAIN_BUILD%/}-fuzz"
SECONDS_TO_RUN="${TOVEN_FUZZ_SECONDS:-30}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVEN_BUILD_FUZZ=ON -DTOVEN_BUILD_BENCH=OFF -DTOVEN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$BUILD" --target vertex_file_fuzz -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
# Seeds: no objects, one object without and one with texture coordinates, two
# objects, a bad flag, a cut file and trailing bytes.
python3 - "$WORK/corpus" <<'PY'
import struct, sys, os
def obj(flag, n, tex=None):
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
"$BUILD/bin/vertex_file_fuzz" "$WORK/corpus" -max_total_time="$SECONDS_TO_RUN" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix="$WORK/" 2>"$WORK/log" || {
  tail -60 "$WORK/log"
  for a in "$WORK"/crash-* "$WORK"/timeout-* "$WORK"/oom-* "$WORK"/leak-*; do
    [ -e "$a" ] && cp "$a" "$MAIN_BUILD/" && echo "kept $(basename "$a") in $MAIN_BUILD"
  done
  exit 1
}
grep -E "stat::number_of_executed_units|Done" "$WORK/log" | head -3
