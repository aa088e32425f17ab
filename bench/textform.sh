#!/usr/bin/env bash
# Reads and prints a scene store of 100, 1,000 and 10,000 scenes against a
# baseline of the same bytes scanned with std::from_chars over the same
# floats, in one run of an optimised build without sanitizers. Prints the
# times, the ratios (the aim: reading within 5x) and the time per scene.
# Usage: bench/textform.sh [build dir]   (default: build-bench, a Release build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
bench_build "$BUILD" bench_textform
bench_json "$BUILD/bin/bench_textform" "$out"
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
