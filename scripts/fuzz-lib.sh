# Shared by the fuzzing steps in scripts/test.d: the separate clang build
# with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and one
# bounded run that keeps its findings.

# fuzz_build MAIN_BUILD TARGET: configures the fuzz build beside MAIN_BUILD
# (MAIN_BUILD-fuzz) and builds TARGET there; sets FUZZ_BUILD.
fuzz_build() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  FUZZ_BUILD="${1%/}-fuzz"
  CC=clang CXX=clang++ cmake -S "$root" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVEN_BUILD_FUZZ=ON -DTOVEN_BUILD_BENCH=OFF -DTOVEN_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
  cmake --build "$FUZZ_BUILD" --target "$2" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
}

# fuzz_run MAIN_BUILD WORK SECONDS FUZZER [libFuzzer flags]: runs FUZZER over
# WORK/corpus for SECONDS, logging to WORK/log. On a finding prints the end of
# the log, copies the crash, timeout, oom or leak input into MAIN_BUILD and
# fails; otherwise prints the run's totals.
fuzz_run() {
  local main="$1" work="$2" seconds="$3" fuzzer="$4"
  shift 4
  "$fuzzer" "$work/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$@" 2>"$work/log" || {
    tail -60 "$work/log"
    for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      [ -e "$a" ] && cp "$a" "$main/" && echo "kept $(basename "$a") in $main"
    done
    return 1
  }
  grep -E "stat::number_of_executed_units|Done" "$work/log" | head -3
}
