#!/usr/bin/env bash
# Reading a 100 MB vertex-array file with loadVertexArrays against one fread
# of the same bytes into a new buffer, measured in one run of an optimised
# build without sanitizers (the file is in the page cache for both, and both
# get untouched memory every time). Prints both throughputs and their ratio
# (load / fread; the aim is 0.8 or more), and the fread into touched pages.
# Usage: bench/vertexfile.sh [build dir]   (default: build-bench, a Release build)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTOVEN_SANITIZE=OFF \
  -DTOVEN_BUILD_TESTS=OFF -DTOVEN_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target vertexfile_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/vertexfile_bench" "$WORK" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=1 --benchmark_format=json --benchmark_out="$WORK/result.json" \
  --benchmark_out_format=json >/dev/null
python3 - "$WORK/result.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
load, base, touched = rows["loadVertexArrays"], rows["oneFread"], rows["oneFreadTouched"]
mb = lambda b: b["bytes_per_second"] / (1 << 20)
print("one fread, new buffer:      %8.1f MiB/s  (%.1f ms)" % (mb(base), base["real_time"]))
print("loadVertexArrays:           %8.1f MiB/s  (%.1f ms)" % (mb(load), load["real_time"]))
print("ratio (load / fread throughput): %.2f" % (mb(load) / mb(base)))
print("for reference, one fread into touched pages: %.1f MiB/s (%.1f ms; the rest is new memory)"
      % (mb(touched), touched["real_time"]))
PY
