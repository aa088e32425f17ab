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
