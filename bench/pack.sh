#!/usr/bin/env bash
# The start-up scan of a 72 MiB pack against md5sum of the same file, measured
# in one run of an optimised build without sanitizers. Prints both throughputs
# and their ratio (scan / md5sum; the aim is 0.8 or more).
# Usage: bench/pack.sh [build dir]   (default: $TOVEN_BENCH_BUILD or
# build-bench, a Release build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
bench_build "$BUILD" pack_bench packwriter

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# 18 inputs of 4 MiB (random bytes) and a few small ones, written by the
# project's own writer; a copy of the writer keeps the build's pack untouched.
mkdir -p "$WORK/bin" "$WORK/in/Data" "$WORK/in/Shaders"
cp "$BUILD/bin/packwriter" "$WORK/bin/"
names=()
for i in $(seq -w 1 18); do
  head -c $((4 * 1024 * 1024)) /dev/urandom >"$WORK/in/Data/big$i.jpg"
  names+=("Data/big$i.jpg")
done
for i in 1 2 3; do
  head -c $((i * 1000 + 7)) /dev/urandom >"$WORK/in/Shaders/s$i.fsh"
  names+=("Shaders/s$i.fsh")
done
(cd "$WORK/in" && "$WORK/bin/packwriter" "${names[@]}" >/dev/null)
PACK="$WORK/bin/stuff.dat"
echo "pack: $(stat -c %s "$PACK") bytes"

"$BUILD/bin/pack_bench" "$PACK" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=1 --benchmark_format=json >"$WORK/result.json"
python3 - "$WORK/result.json" <<'PY'
import json, sys
rows = {b["run_name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
scan, base = rows["startUpScan"], rows["md5sum"]
mb = lambda b: b["bytes_per_second"] / (1 << 20)
print("md5sum:        %8.1f MiB/s  (%.1f ms)" % (mb(base), base["real_time"]))
print("start-up scan: %8.1f MiB/s  (%.1f ms)" % (mb(scan), scan["real_time"]))
print("ratio (scan / md5sum throughput): %.2f" % (mb(scan) / mb(base)))
PY
