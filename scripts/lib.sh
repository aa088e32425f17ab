# Shared by scripts/test and scripts/run: the project root, and a virtual X
# server for machines without a display.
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
