#!/usr/bin/env bash
# Fuzzes every text-form reader (colours, parameter events, orbit frames,
# views, scenes, the scene store, waves) for about 30 seconds in the separate
# clang build with libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checking, seeded with the printed forms. Fails on any crash,
# sanitizer report, leak, hang or broken round trip.
# Usage: fuzz-textform.sh <main build dir>  (the fuzz build goes beside it)
# Expected: about 40 seconds (a minute more the first time, with the clang build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
MAIN_BUILD="${1:-$ROOT/build-test}"
SECONDS_TO_RUN="${TOVEN_FUZZ_TEXTFORM_SECONDS:-30}"
echo "building textform_fuzz with clang beside $MAIN_BUILD"
fuzz_build "$MAIN_BUILD" textform_fuzz
echo "fuzzing every text-form reader for $SECONDS_TO_RUN s (TOVEN_FUZZ_TEXTFORM_SECONDS)"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
cp "$ROOT"/tests/fuzz/textform_seeds/*.txt "$WORK/corpus/"
# The nesting cap near the input size limit.
printf '%*s' 4000 '' | tr ' ' '(' >"$WORK/corpus/deep"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz_run "$MAIN_BUILD" "$WORK" "$FUZZ_BUILD/bin/textform_fuzz" "$SECONDS_TO_RUN" -max_len=8192 \
  -dict="$ROOT/tests/fuzz/textform.dict"
