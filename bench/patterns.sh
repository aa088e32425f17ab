#!/usr/bin/env bash
# Times the heaviest screen patterns, the 47 x 47 square grid and the 16 x 16
# disk grid, drawn into a 1280 x 800 target, against baselines that hand the
# same vertices to GL from prepared arrays in the same run, and prints the
# ratios (wall clock and the calling thread's CPU time).
# Usage: bench/patterns.sh [build dir]   (default: $TOVEN_BENCH_BUILD or
# build-bench, a Release build)
# Uses $DISPLAY when set, otherwise starts a private Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
bench_build "$BUILD" bench_patterns
ensure_display >/dev/null
out="$(mktemp)"
trap 'rm -f "$out"; stop_xvfb' EXIT
"$BUILD/bin/bench_patterns" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def us(name, key):
    b = runs[name]
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b[key] * scale
for name, label in (("BM_SquareGrid47", "square grid 47 x 47"), ("BM_DiskGrid16", "disk grid 16 x 16")):
    base = name + "Baseline"
    verts = int(runs[base]["vertices"])
    print(f"{label} ({verts} vertices): {us(name, 'real_time'):.0f} us, "
          f"baseline {us(base, 'real_time'):.0f} us, ratio {us(name, 'real_time') / us(base, 'real_time'):.2f}; "
          f"CPU {us(name, 'cpu_time'):.0f} us against {us(base, 'cpu_time'):.0f} us, "
          f"ratio {us(name, 'cpu_time') / us(base, 'cpu_time'):.2f}; "
          f"geometry alone {us(name + 'Geometry', 'real_time'):.0f} us")
PY
