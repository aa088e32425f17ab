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
echo "every text-form reader, for ${TOVEN_FUZZ_TEXTFORM_SECONDS:-30} s (TOVEN_FUZZ_TEXTFORM_SECONDS)"
fuzz_text "${1:-$ROOT/build-test}" textform_fuzz "${TOVEN_FUZZ_TEXTFORM_SECONDS:-30}" \
  "$ROOT/tests/fuzz/textform_seeds" "$ROOT/tests/fuzz/textform.dict"
