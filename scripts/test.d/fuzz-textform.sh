#!/usr/bin/env bash
# Fuzzes every text-form reader (colours, parameter events, orbit frames,
# views, scenes, the scene store, waves) for about 30 seconds in the separate
# clang build with libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checking, seeded with the printed forms. Fails on any crash,
# sanitizer report, leak, hang or broken round trip.
# Usage: fuzz-textform.sh <main build dir>  (the fuzz build goes beside it)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
MAIN_BUILD="${1:-$ROOT/build-test}"
BUILD="${MAIN_BUILD%/}-fuzz"
SECONDS_TO_RUN="${TOVEN_FUZZ_TEXTFORM_SECONDS:-30}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVEN_BUILD_FUZZ=ON -DTOVEN_BUILD_BENCH=OFF -DTOVEN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$BUILD" --target textform_fuzz -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
cp "$ROOT"/tests/fuzz/textform_seeds/*.txt "$WORK/corpus/"
# The nesting cap at the input size limit.
printf '%*s' 4000 '' | tr ' ' '(' >"$WORK/corpus/deep"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$BUILD/bin/textform_fuzz" "$WORK/corpus" -dict="$ROOT/tests/fuzz/textform.dict" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$WORK/" 2>"$WORK/log" || {
  tail -60 "$WORK/log"
  for a in "$WORK"/crash-* "$WORK"/timeout-* "$WORK"/oom-* "$WORK"/leak-*; do
    [ -e "$a" ] && cp "$a" "$MAIN_BUILD/" && echo "kept $(basename "$a") in $MAIN_BUILD"
  done
  exit 1
}
grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done" "$WORK/log" | head -4
grep -E "^#[0-9]+.*(cov|ft):" "$WORK/log" | tail -1
