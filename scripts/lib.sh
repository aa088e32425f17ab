# Shared by scripts/run, scripts/test and the benchmark scripts in bench/: the
# project root, a virtual X server for machines without a display, the
# benchmarks' build, and timed steps.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

XVFB_PID=""
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

# Starts Xvfb at 1280x800x24 on a free display unless DISPLAY is already set.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local num
  read -r -t 30 num <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$num" ]; then
    echo "could not start Xvfb" >&2
    stop_xvfb
    return 1
  fi
  export DISPLAY=":$num"
  trap stop_xvfb EXIT
  echo "started Xvfb on $DISPLAY (1280x800x24)"
}

# bench_build BUILD_DIR TARGET...: configures BUILD_DIR as the benchmarks'
# build (Release, no sanitizers, no tests) and builds the targets. Quiet; on
# failure prints the whole log and returns 1.
bench_build() {
  local build="$1"
  shift
  local log
  log="$(mktemp)"
  if ! { cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOVEN_SANITIZE=OFF \
           -DTOVEN_BUILD_TESTS=OFF -DTOVEN_BUILD_BENCH=ON &&
         cmake --build "$build" --target "$@" -j "$JOBS"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# Minutes and seconds of a number of seconds: "2 min 05 s".
duration_text() {
  printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

# step NAME EXPECTED COMMAND...: runs a step of a script between a line that
# says what it does and how long it usually takes, and a line with the time it
# took and whether it failed. Returns the command's status.
step() {
  local name="$1" expected="$2"
  shift 2
  echo "== $name: started $(date +%H:%M:%S), usually $expected"
  local start=$SECONDS status=0
  "$@" || status=$?
  local result="done"
  [ "$status" -eq 0 ] || result="FAILED (status $status)"
  echo "== $name: $result after $(duration_text $((SECONDS - start)))"
  return "$status"
}

# fuzz_build <main build dir> <target>: builds a libFuzzer target in the clang
# build beside the main build (FUZZ_BUILD, <main build>-fuzz) with
# AddressSanitizer and UndefinedBehaviorSanitizer.
fuzz_build() {
  FUZZ_BUILD="${1%/}-fuzz"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVEN_BUILD_FUZZ=ON -DTOVEN_BUILD_BENCH=OFF -DTOVEN_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
  cmake --build "$FUZZ_BUILD" --target "$2" -j "$JOBS" >/dev/null
}

# fuzz_run <main build dir> <work dir> <fuzzer> <seconds> [libFuzzer options]:
# fuzzes from <work dir>/corpus for the given time. On a finding it shows the
# end of the log, keeps the artifacts in the main build and fails; otherwise
# it prints the run's figures.
fuzz_run() {
  local main="$1" work="$2" fuzzer="$3" seconds="$4"
  shift 4
  "$fuzzer" "$work/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$@" 2>"$work/log" || {
    tail -60 "$work/log"
    for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      [ -e "$a" ] && cp "$a" "$main/" && echo "kept $(basename "$a") in $main"
    done
    return 1
  }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done" "$work/log" | head -3
  grep -E "^#[0-9]+.*DONE" "$work/log" | tail -1
}

# fuzz_text <main build dir> <target> <seconds> <seed dir> <dictionary>:
# builds a text-reader fuzzer and runs it from the seeds (*.txt) and a text of
# 4000 open parentheses (the nesting cap near the input size limit), with leak
# checking, on inputs of at most 8192 bytes.
fuzz_text() {
  local main="$1" target="$2" seconds="$3" seeds="$4" dict="$5"
  echo "building $target with clang beside $main"
  fuzz_build "$main" "$target"
  echo "fuzzing for $seconds s"
  local work
  work="$(mktemp -d)"
  mkdir -p "$work/corpus"
  cp "$seeds"/*.txt "$work/corpus/"
  printf '%*s' 4000 '' | tr ' ' '(' >"$work/corpus/deep"
  local status=0
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    fuzz_run "$main" "$work" "$FUZZ_BUILD/bin/$target" "$seconds" -max_len=8192 -dict="$dict" || status=$?
  rm -rf "$work"
  return "$status"
}

# bench_json <program> <out file>: five repetitions, aggregates only, as JSON.
bench_json() {
  "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$2" --benchmark_out_format=json >/dev/null
}
