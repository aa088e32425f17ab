#!/usr/bin/env bash
# The demo's frame rate per section of its timeline, at 1280x800 and 640x400
# on Mesa's software renderer under Xvfb, against baselines of plain
# full-screen textured passes measured in the same run at the same size.
#
# Two figures per size (bench/demo/demo_bench.py says how each is made):
#  1. section by section: the demo's frames alternating with the baseline's in
#     one process, three rounds per section; the median ratio demo fps /
#     baseline fps and its spread against a baseline reading a picture of the
#     picture size ("plain") and one reading pictures of the demo's size as
#     the demo does ("alike"), and the program's own thread's CPU per frame.
#     A spread above 10% is called out.
#  2. the whole demo as it runs (SDL's dummy audio driver), its swaps stamped,
#     against the baseline before and after it.
#
# Usage: bench/demo.sh [build dir]       (default: build-bench, a Release build)
# Environment (the benchmark's own; the demo knows none of these):
#   TOVEN_BENCH_BUILD         build directory, when none is given as argument
#   TOVEN_BENCH_SIZES         screen sizes, default "1280x800 640x400"
#   TOVEN_BENCH_UNTIL         last section to run, e.g. "title" or "96-159";
#                             the demo is stopped after it (default: the whole demo)
#   TOVEN_BENCH_DISPLAY       X display number for the private Xvfb (default: a free one)
#   TOVEN_BENCH_FRAMES        frames per run of figure 1 (default 48)
#   TOVEN_BENCH_ROUNDS        counted rounds per section of figure 1 (default 3)
#   TOVEN_BENCH_WHOLE         0: figure 1 only
#   TOVEN_BENCH_PASS_SECONDS  counted seconds per baseline phase of figure 2 (default 2)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
bench_build "$BUILD" tovenquist bass toven_data toven_music demo_baseline demo_sections demo_frameclock
args=(--bin "$BUILD/bin" --shim "$BUILD/bin/libdemo_frameclock.so"
      --sizes "${TOVEN_BENCH_SIZES:-1280x800 640x400}"
      --pass-seconds "${TOVEN_BENCH_PASS_SECONDS:-2}"
      --section-frames "${TOVEN_BENCH_FRAMES:-48}" --rounds "${TOVEN_BENCH_ROUNDS:-3}")
[ -n "${TOVEN_BENCH_UNTIL:-}" ] && args+=(--until "$TOVEN_BENCH_UNTIL")
[ -n "${TOVEN_BENCH_DISPLAY:-}" ] && args+=(--display "$TOVEN_BENCH_DISPLAY")
[ "${TOVEN_BENCH_WHOLE:-1}" = 0 ] && args+=(--no-whole)
exec python3 "$ROOT/bench/demo/demo_bench.py" "${args[@]}"
