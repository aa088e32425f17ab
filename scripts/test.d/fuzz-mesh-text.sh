#!/usr/bin/env bash
# Fuzzes the mesh records' text readers for about 20 seconds in the separate
# clang build with libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checking, seeded with the printed forms. Fails on any crash,
# sanitizer report, leak, hang, unexpected report or broken round trip.
# Usage: fuzz-mesh-text.sh <main build dir>  (the fuzz build goes beside it)
# Expected: about 30 seconds (a minute more the first time, with the clang build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
echo "the mesh records' text readers, for ${TOVEN_FUZZ_MESH_TEXT_SECONDS:-20} s (TOVEN_FUZZ_MESH_TEXT_SECONDS)"
fuzz_text "${1:-$ROOT/build-test}" mesh_text_fuzz "${TOVEN_FUZZ_MESH_TEXT_SECONDS:-20}" \
  "$ROOT/tests/fuzz/mesh_text_seeds" "$ROOT/tests/fuzz/mesh_text.dict"
