#!/usr/bin/env bash
# Plays the built demo from start to end under its own Xvfb with SDL's disk
# audio driver, and checks screenshots at fixed music positions and the
# written audio (tests/demo/whole_run.py).
# Expected: about 3 minutes (the demo plays for 160 s)
set -euo pipefail
BUILD="${1:?usage: whole-run.sh BUILD_DIR}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exec python3 "$ROOT/tests/demo/whole_run.py" "$BUILD"
