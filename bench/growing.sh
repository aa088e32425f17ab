#!/usr/bin/env bash
# Times the growing structures' table construction and one frame's box
# geometry against baselines of the same run, and prints the ratios.
# Usage: bench/growing.sh [build dir]   (default: $TOVEN_BENCH_BUILD or
# build-bench, a Release build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
BUILD="${1:-${TOVEN_BENCH_BUILD:-$ROOT/build-bench}}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
bench_build "$BUILD" bench_growing
bench_json "$BUILD/bin/bench_growing" "$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def ns(name):
    b = runs[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale
def show(label, name, base, count):
    print(f"{label}: {ns(name) / 1e3:.1f} us, baseline {ns(base) / 1e3:.2f} us "
          f"({count}), ratio {ns(name) / ns(base):.1f}")
show("initGrowing (64 structures)", "BM_InitGrowing", "BM_InitGrowingBaseline",
     f"{int(runs['BM_InitGrowingBaseline']['segments'])} segments")
verts = int(runs["BM_SceneFrameBaseline"]["vertices"])
show("growing scene frame, walk", "BM_SceneFrameWalk", "BM_SceneFrameBaseline", f"{verts} vertices")
show("growing scene frame, build + walk", "BM_SceneFrameBuildAndWalk", "BM_SceneFrameBaseline", f"{verts} vertices")
PY
