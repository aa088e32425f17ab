#!/usr/bin/env bash
# Fuzzes the mesh records' text readers for about 20 seconds in the separate
# clang build with libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checking, seeded with the printed forms. Fails on any crash,
# sanitizer report, leak, hang, unexpected report or broken round trip.
# Usage: fuzz-mesh-text.sh <main build dir>  (the fuzz build goes beside it)
# Expected: about 30 seconds (a minute more the first time, with the clang build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
MAIN_BUILD="${1:-$ROOT/build-test}"
SECONDS_TO_RUN="${TOVEN_FUZZ_MESH_TEXT_SECONDS:-20}"
echo "building mesh_text_fuzz with clang beside $MAIN_BUILD"
fuzz_build "$MAIN_BUILD" mesh_text_fuzz
echo "fuzzing the mesh text readers for $SECONDS_TO_RUN s (TOVEN_FUZZ_MESH_TEXT_SECONDS)"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
cp "$ROOT"/tests/fuzz/mesh_text_seeds/*.txt "$WORK/corpus/"
# The nesting cap near the input size limit.
printf '%*s' 4000 '' | tr ' ' '(' >"$WORK/corpus/deep"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz_run "$MAIN_BUILD" "$WORK" "$FUZZ_BUILD/bin/mesh_text_fuzz" "$SECONDS_TO_RUN" -max_len=8192 \
  -dict="$ROOT/tests/fuzz/mesh_text.dict"
