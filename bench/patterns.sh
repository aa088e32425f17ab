#!/usr/bin/env bash
# Times the heaviest screen patterns, the 47 x 47 square grid and the 16 x 16
# disk grid, drawn into a 1280 x 800 target, against baselines that hand the
# same vertices to GL from prepared arrays in the same run, and prints the
# ratios (wall clock and the calling thread's CPU time).
# Usage: bench/patterns.sh [build dir]   (default: build-bench, a Release build)
# Uses $DISPLAY when set, otherwise starts a private Xvfb.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-bench}"
out="$(mktemp)"
log="$(mktemp)"
xvfb_pid=""
cleanup() {
  rm -f "$out" "$log"
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTOVEN_SANITIZE=OFF &&
       cmake --build "$BUILD" --target bench_patterns -j "$(nproc 2>/dev/null || echo 2)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  fd_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$fd_file" ] && break; sleep 0.1; done
  DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  export DISPLAY
fi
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
