"""What the Python of the whole-run test (tests/demo/whole_run.py) and the
demo benchmark (bench/demo/demo_bench.py) share: the demo's timeline as they
restate it, and a private virtual X server.

The clock's constants are the demo's own: the music position of beat 0, the
tempo, the title's length as the demo stores it (32 beats in single
precision), and the music position above which the demo quits.
"""

import os
import select
import subprocess
import time

START_MS = 2000.0                    # music position of beat 0
TEMPO_BPM = 138.0
BEAT_MS = 60000.0 / TEMPO_BPM
TITLE_MS = 13913.0439453125          # 32 beats at 138 bpm, as the demo stores it
MAIN_START_MS = START_MS + TITLE_MS  # music position of main-part beat 0
END_MS = 160000.0                    # the demo quits above this music position


def main_beat_ms(beat):
    """The music position of main-part beat `beat`."""
    return MAIN_START_MS + beat * BEAT_MS


def main_beat(ms):
    """The main-part beat at music position `ms`."""
    return (ms - MAIN_START_MS) / BEAT_MS


def draws_at(n):
    """Full-screen draws of main beat n: (passes of the render list, whole-picture
    overlays drawn over the window). The passes are the video filter's picture
    quad, the alpha multiply, the rainbow pass in the second half of every
    32 beats before 288, and the noise pass in 96-287; the growing scene is a
    perspective scene, not a full-screen draw, and is left out. The overlays
    are the fade of the beat (black flicker 12-31, white flashes 128-287,
    fade to black 320-323), the textured overlay (160-287, first 4 beats of
    every 16) and the colour rings (224-287)."""
    if n >= 324:
        return (0, 0)
    passes = 2
    if n % 32 >= 16 and n < 288:
        passes += 1
    if 96 <= n < 288:
        passes += 1
    overlays = 0
    if 12 <= n < 32 or 128 <= n < 288 or 320 <= n < 324:
        overlays += 1
    if 160 <= n < 288 and n % 16 < 4:
        overlays += 1
    if 224 <= n < 288:
        overlays += 1
    return (passes, overlays)


class PrivateX:
    """Xvfb at width x height x 24 of our own: on a free display number it picks
    itself (-displayfd), or on the given one. With fbdir its screen is kept in
    the file fbdir/Xvfb_screen0 (an XWD image), which grab() reads.
    Raises RuntimeError when the server does not start within 30 s."""

    def __init__(self, width, height, display=None, fbdir=None):
        args = ["Xvfb"]
        read_fd = write_fd = None
        if display:
            args.append(":" + display)
        else:
            read_fd, write_fd = os.pipe()
            args += ["-displayfd", str(write_fd)]
        args += ["-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"]
        if fbdir:
            args += ["-fbdir", fbdir]
        self.file = os.path.join(fbdir, "Xvfb_screen0") if fbdir else None
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     pass_fds=(write_fd,) if write_fd is not None else ())
        deadline = time.monotonic() + 30
        if write_fd is not None:
            os.close(write_fd)
            number = b""
            try:
                while not number.endswith(b"\n"):
                    left = deadline - time.monotonic()
                    if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                        break
                    chunk = os.read(read_fd, 16)
                    if not chunk:
                        break
                    number += chunk
            finally:
                os.close(read_fd)
            if not number.strip():
                self.stop()
                raise RuntimeError("could not start Xvfb")
            self.display = ":" + number.decode().strip()
            return
        self.display = ":" + display
        while time.monotonic() < deadline and self.proc.poll() is None:
            if subprocess.run(["xdpyinfo", "-display", self.display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        self.stop()
        raise RuntimeError("could not start Xvfb on " + self.display)

    @property
    def pid(self):
        return self.proc.pid

    def grab(self):
        """The screen file's bytes (with fbdir only)."""
        with open(self.file, "rb") as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
