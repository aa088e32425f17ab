#!/usr/bin/env bash
# Reads and prints a scene store of 100, 1,000 and 10,000 scenes against a
# baseline of the same bytes scanned with std::from_chars over the same
# floats, in one run of an optimised build without sanitizers. Prints the
# times, the ratios (the aim: reading within 5x) and the time per scene.
# Usage: bench/textform.sh [build dir]   (default: build-bench, a Release build)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-bench}"
out="$(mktemp)"
log="$(mktemp)"
trap 'rm -f "$out" "$log"' EXIT
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTOVEN_SANITIZE=OFF &&
       cmake --build "$BUILD" --target bench_textform -j "$(nproc 2>/dev/null || echo 2)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
"$BUILD/bin/bench_textform" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def us(name):
    b = runs[name]
    return b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]]
print("scenes   bytes      from_chars    read (ratio)          print (ratio)         read per scene")
for n in (100, 1000, 10000):
    base, read, show = us(f"BM_FromCharsBaseline/{n}"), us(f"BM_ReadStore/{n}"), us(f"BM_PrintStore/{n}")
    size = int(runs[f"BM_ReadStore/{n}"]["bytes"])
    print(f"{n:6d} {size:9d} {base:10.0f} us {read:10.0f} us ({read / base:4.2f}) "
          f"{show:10.0f} us ({show / base:4.2f}) {read / n:8.2f} us")
PY
