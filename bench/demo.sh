#!/usr/bin/env bash
# The whole demo's frame rate per section of its timeline, at 1280x800 and
# 640x400 on Mesa's software renderer under Xvfb (SDL's dummy audio driver),
# against a baseline program of plain full-screen textured passes measured in
# the same run at the same size. Prints, per size and section, the demo's
# frames per second, the baseline's at the section's number of full-screen
# draws per frame, and their ratio (the aim is 0.8 or more).
#
# Usage: bench/demo.sh [build dir]       (default: build-bench, a Release build)
# Environment (the benchmark's own; the demo knows none of these):
#   TOVEN_BENCH_BUILD         build directory, when none is given as argument
#   TOVEN_BENCH_SIZES         screen sizes, default "1280x800 640x400"
#   TOVEN_BENCH_UNTIL         last section to run, e.g. "title" or "96-159";
#                             the demo is stopped after it (default: the whole demo)
#   TOVEN_BENCH_DISPLAY       X display number for the private Xvfb (default: a free one)
#   TOVEN_BENCH_PASS_SECONDS  counted seconds per baseline phase (default 2)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
bench_build "$BUILD" tovenquist bass toven_data toven_music demo_baseline demo_frameclock
args=(--bin "$BUILD/bin" --shim "$BUILD/bin/libdemo_frameclock.so"
      --sizes "${TOVEN_BENCH_SIZES:-1280x800 640x400}"
      --pass-seconds "${TOVEN_BENCH_PASS_SECONDS:-2}")
[ -n "${TOVEN_BENCH_UNTIL:-}" ] && args+=(--until "$TOVEN_BENCH_UNTIL")
[ -n "${TOVEN_BENCH_DISPLAY:-}" ] && args+=(--display "$TOVEN_BENCH_DISPLAY")
exec python3 "$ROOT/bench/demo/demo_bench.py" "${args[@]}"
