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
# harness (first byte odd), and a tiny two-entry pack; and, so that the runs
# reach the picture decoder, packs holding one JPEG each: small ones written
# by ImageMagick (libjpeg-turbo: baseline with its own tables, progressive,
# grey), one of the build's generated pictures with its frame cut down to
# 64x40 and its data to the first 4 KiB (a whole 2048x1280 decode per run
# would leave the fuzzer a few runs a second), and a crafted one whose
# coefficients overflow.
if [ -f "$MAIN_BUILD/bin/stuff.dat" ]; then
  { printf '\0'; head -c 65536 "$MAIN_BUILD/bin/stuff.dat"; } >"$WORK/corpus/pack"
  { printf '\1'; head -c 65536 "$MAIN_BUILD/bin/stuff.dat"; } >"$WORK/corpus/pack-repaired"
fi
PICTURES=()
GENERATED="$MAIN_BUILD/generated/Data/toven_final.jpg"
if [ -f "$GENERATED" ]; then
  convert "$GENERATED" -resize 64x40 -quality 90 "$WORK/baseline.jpg"
  convert "$GENERATED" -resize 48x30 -interlace Plane "$WORK/progressive.jpg"
  convert "$GENERATED" -resize 40x25 -colorspace Gray "$WORK/grey.jpg"
  PICTURES+=("$WORK/baseline.jpg" "$WORK/progressive.jpg" "$WORK/grey.jpg" "$GENERATED")
fi
python3 - "$WORK/corpus" "${PICTURES[@]}" <<'PY'
import os, struct, sys
def entry(name, data, flags):
    n = name.encode()
    return struct.pack("<i", len(n)) + n + bytes(60 - len(n)) + bytes(16) + struct.pack("<Ii", flags, len(data)) + data
def cut(jpeg, width, height, keep):
    # Segments up to the first scan, the frame size replaced; then the
    # scan's first bytes (not ending inside a 0xFF 0x00 pair) and the end.
    out, pos = bytearray(jpeg[:2]), 2
    while pos + 4 <= len(jpeg):
        marker, length = jpeg[pos + 1], struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
        seg = bytearray(jpeg[pos:pos + 2 + length])
        if marker in (0xC0, 0xC1, 0xC2):
            seg[5:9] = struct.pack(">HH", height, width)
        out += seg
        pos += 2 + length
        if marker == 0xDA:
            data = jpeg[pos:pos + keep].rstrip(b"\xff")
            return bytes(out + data + b"\xff\xd9")
    return jpeg
def segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body
def overflowing():
    # 16-bit quantization 65535 and a DC code of 15 bits: from the second
    # block on, the decoder's int products overflow (they wrap, by design).
    return (b"\xff\xd8" + segment(0xDB, b"\x10" + b"\xff\xff" * 64) +
            segment(0xC0, b"\x08" + struct.pack(">HH", 64, 64) + b"\x01\x01\x11\x00") +
            segment(0xC4, b"\x00\x01" + bytes(15) + b"\x0f" + b"\x10\x01" + bytes(15) + b"\x00") +
            segment(0xDA, b"\x01\x01\x00\x00\x3f\x00") + bytes(16) + b"\xff\xd9")
corpus = sys.argv[1]
open(os.path.join(corpus, "picture-overflowing"), "wb").write(b"\1" + entry("Data/o.jpg", overflowing(), 0))
open(os.path.join(corpus, "small"), "wb").write(b"\1" + entry("Rec/a.txt", b"[]", 1) + entry("Data/b", b"\xff\xd8\xff", 0))
for path in sys.argv[2:]:
    picture = open(path, "rb").read()
    if len(picture) > 16384:
        picture = cut(picture, 64, 40, 4096)
    name = os.path.basename(path)
    open(os.path.join(corpus, "picture-" + name), "wb").write(b"\1" + entry("Data/" + name, picture, 0))
PY

echo "fuzzing the pack's start-up scan and readers for $SECONDS_TO_RUN s (TOVEN_FUZZ_SECONDS)"
export TMPDIR="$WORK"  # the harness's scratch pack lives here
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz_run "$MAIN_BUILD" "$WORK" "$FUZZ_BUILD/bin/pack_fuzz" "$SECONDS_TO_RUN" -max_len=70000
