#!/usr/bin/env bash
# Fuzzes the data pack's start-up scan and readers for about 60 seconds in a
# separate clang build with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails on any crash, sanitizer report or hang.
# Usage: fuzz-pack.sh <main build dir>  (the fuzz build goes beside it)
# Expected: about 1 minute (2 the first time, with the clang build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
MAIN_BUILD="${1:-$ROOT/build-test}"
SECONDS_TO_RUN="${TOVEN_FUZZ_SECONDS:-60}"

echo "building pack_fuzz with clang beside $MAIN_BUILD (about a minute the first time)"
fuzz_build "$MAIN_BUILD" pack_fuzz

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus"
# Seeds: the build's own pack, as is and with its digests repaired by the
# harness (first byte odd), and a tiny two-entry pack.
if [ -f "$MAIN_BUILD/bin/stuff.dat" ]; then
  { printf '\0'; head -c 65536 "$MAIN_BUILD/bin/stuff.dat"; } >"$WORK/corpus/pack"
  { printf '\1'; head -c 65536 "$MAIN_BUILD/bin/stuff.dat"; } >"$WORK/corpus/pack-repaired"
fi
python3 - "$WORK/corpus/small" <<'PY'
import struct, sys
def entry(name, data, flags):
    n = name.encode()
    return struct.pack("<i", len(n)) + n + bytes(60 - len(n)) + bytes(16) + struct.pack("<Ii", flags, len(data)) + data
open(sys.argv[1], "wb").write(b"\1" + entry("Rec/a.txt", b"[]", 1) + entry("Data/b", b"\xff\xd8\xff", 0))
PY

echo "fuzzing the pack's start-up scan and readers for $SECONDS_TO_RUN s (TOVEN_FUZZ_SECONDS)"
export TMPDIR="$WORK"  # the harness's scratch pack lives here
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz_run "$MAIN_BUILD" "$WORK" "$FUZZ_BUILD/bin/pack_fuzz" "$SECONDS_TO_RUN" -max_len=70000
