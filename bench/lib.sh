# Shared by the benchmark scripts: the project root, an optimised build
# without sanitizers, and a Google Benchmark run that keeps the aggregates.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# bench_build <build dir> <target>...: configures and builds quietly, showing
# the log only when it fails.
bench_build() {
  local build="$1" log
  shift
  log="$(mktemp)"
  if ! { cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOVEN_SANITIZE=OFF &&
         cmake --build "$build" --target "$@" -j "$(nproc 2>/dev/null || echo 2)"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# bench_json <program> <out file>: five repetitions, aggregates only, as JSON.
bench_json() {
  "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$2" --benchmark_out_format=json >/dev/null
}
