#!/usr/bin/env python3
"""Plays the built demo from start to end as a user would, and checks what it
showed and played.

  whole_run.py BUILD_DIR [--keep DIR]

The demo runs from a copy of BUILD_DIR/bin under its own Xvfb at 1280x800 with
SDL's disk audio driver. Screenshots are read from outside, from the screen
file that Xvfb keeps (-fbdir), at fixed music positions. The music position is
followed through the audio file the disk driver writes: the driver writes one
block of samples, then sleeps for about as long as the block lasts, so the
file grows with the playback position (the driver runs a few per cent slower
than the wall clock, which would put wall-clock screenshots seconds off by the
end). After the run the written audio is compared with the decoded track, and
every screenshot is dated exactly from the sizes of the audio file.

Checks: the start-up lines; the two title pictures; a non-black main part; the
colour rings in their section; a white flash at the start of a beat; black at
the end; exit status 0 once the music passed 160 s; the audio equals the
track. Exit status 0 when every check passes, 1 otherwise.
"""
import array
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from toven import PrivateX, main_beat, main_beat_ms  # noqa: E402

RATE = 44100
FRAME_BYTES = 4  # 16-bit stereo
BLOCK_FRAMES = 2048  # the output block of our audio library under SDL
# The player reports the position half an output period ahead of what was
# handed to the output: 46 ms * 44100 * 0.0005 frames.
LATENCY_FRAMES = int(46 * 44100.0 * 0.0005)
WIDTH, HEIGHT = 1280, 800

START_UP_LIMIT_S = 300.0
LINKED = "shaders linked ok"


def burst(start_ms, end_ms, step_ms, label):
    """Screenshots every step_ms from start_ms to end_ms, keeping samples."""
    shots = []
    ms = start_ms
    while ms < end_ms:
        shots.append((ms, label, "sample"))
        ms += step_ms
    return shots


# ---- screen ---------------------------------------------------------------


class Shot:
    """One screenshot: its pixels as bytes of red, green, blue samples."""

    def __init__(self, raw):
        (header_size,) = struct.unpack_from(">I", raw, 0)
        fields = struct.unpack_from(">25I", raw, 0)
        if fields[1] != 7:
            fields = struct.unpack_from("<25I", raw, 0)
            header_size = fields[0]
        (_, _, _, depth, width, height, _, byte_order, _, _, _, bpp, stride, _, rmask, gmask, bmask,
         _, _, ncolors) = fields[:20]
        if bpp != 32 or depth != 24:
            raise ValueError("unexpected screen format: depth %d, %d bits per pixel" % (depth, bpp))
        self.width, self.height, self.stride = width, height, stride
        self.data = raw[header_size + ncolors * 12:]

        def byte_of(mask):
            shift = (mask & -mask).bit_length() - 1
            return shift // 8 if byte_order == 0 else 3 - shift // 8

        self.channels = (byte_of(rmask), byte_of(gmask), byte_of(bmask))

    def sampled_rows(self, step):
        """Every step-th pixel of every step-th row, as (r, g, b) byte strings."""
        for y in range(step // 2, self.height, step):
            row = self.data[y * self.stride:y * self.stride + self.width * 4]
            yield tuple(row[c + (step // 2) * 4::4 * step] for c in self.channels)

    def mean_brightness(self, step=8):
        total = count = 0
        for r, g, b in self.sampled_rows(step):
            total += sum(r) + sum(g) + sum(b)
            count += 3 * len(r)
        return total / (255.0 * count)

    def max_value(self):
        return max(max(self.data[c::4]) for c in self.channels)

    def write_ppm(self, path):
        out = bytearray()
        for y in range(self.height):
            row = self.data[y * self.stride:y * self.stride + self.width * 4]
            px = bytearray(self.width * 3)
            for i, c in enumerate(self.channels):
                px[i::3] = row[c::4]
            out += px
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(out)


def grey_thumbnail(path, crop=None, size=(64, 40)):
    """The picture at path, cropped (w, h, x, y), resized with area averaging
    to size and turned grey; a list of floats 0..1, row by row."""
    cmd = ["convert", path]
    if crop:
        cmd += ["-crop", "%dx%d+%d+%d" % crop, "+repage"]
    cmd += ["-filter", "box", "-resize", "%dx%d!" % size, "-colorspace", "gray", "-depth", "8", "gray:-"]
    raw = subprocess.run(cmd, check=True, capture_output=True).stdout
    if len(raw) != size[0] * size[1]:
        raise ValueError("thumbnail of %s has %d bytes" % (path, len(raw)))
    return [v / 255.0 for v in raw]


def correlation(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    if va == 0 or vb == 0:
        return 0.0
    return cov / (va * vb) ** 0.5


def grey_of_rows(rows):
    """Grey values 0..1 of sampled rows of (r, g, b) byte strings."""
    out = []
    for r, g, b in rows:
        out.extend((x + y + z) / 765.0 for x, y, z in zip(r, g, b))
    return out


class RingMeasure:
    """How strongly a picture shows rings around the screen centre: the share
    of its variance in the fine detail of its profile over the distance from
    the centre (the profile's deviation from its own moving average over 9
    radius bins). Concentric rings give a profile with sharp steps; pictures
    without them average out to a smooth profile.

    Works on the 160 x 100 grid of samples; 60 radius bins per half width."""

    def __init__(self, width=160, height=100, bins_per_half=60):
        self.index = []
        for y in range(height):
            for x in range(width):
                dx = (x + 0.5 - width / 2.0) / (width / 2.0)
                dy = (y + 0.5 - height / 2.0) / (width / 2.0)
                self.index.append(int((dx * dx + dy * dy) ** 0.5 * bins_per_half))
        self.bins = max(self.index) + 1
        self.count = [0] * self.bins
        for r in self.index:
            self.count[r] += 1

    def __call__(self, grey):
        sums = [0.0] * self.bins
        for r, v in zip(self.index, grey):
            sums[r] += v
        profile = [s / c if c else 0.0 for s, c in zip(sums, self.count)]
        mean = sum(grey) / len(grey)
        total = sum((v - mean) ** 2 for v in grey)
        if total == 0:
            return 0.0
        detail = 0.0
        for i in range(self.bins):
            if not self.count[i]:
                continue
            lo, hi = max(0, i - 4), min(self.bins, i + 5)
            weight = sum(self.count[lo:hi])
            smooth = sum(profile[j] * self.count[j] for j in range(lo, hi)) / weight
            detail += self.count[i] * (profile[i] - smooth) ** 2
        return detail / total


# ---- the run ----------------------------------------------------------------


class AudioClock:
    """The music position, read from the growth of the disk driver's file.

    The player's position is the start of the block the output took last,
    plus the time since it took it (at most one block), plus its latency."""

    def __init__(self, path):
        self.path = path
        self.size = 0
        self.changed = time.monotonic()
        self.start_bytes = None  # where the track begins in the file

    def sample(self):
        """(file size, seconds since it last grew), updating the record."""
        try:
            size = os.stat(self.path).st_size
        except FileNotFoundError:
            size = 0
        now = time.monotonic()
        if size != self.size:
            self.size, self.changed = size, now
        return self.size, now - self.changed

    @staticmethod
    def position_ms(size, since, start_bytes):
        handed = (size - start_bytes) // FRAME_BYTES
        frames = handed - BLOCK_FRAMES + min(since * RATE, BLOCK_FRAMES) + LATENCY_FRAMES
        return frames * 1000.0 / RATE

    def now_ms(self):
        size, since = self.sample()
        return self.position_ms(size, since, self.start_bytes)


class Run:
    def __init__(self, build, work, keep):
        self.build = build
        self.work = work
        self.keep = keep
        self.bin = os.path.join(work, "bin")
        self.shots_dir = keep or os.path.join(work, "shots")
        self.audio_path = os.path.join(work, "audio.raw")
        self.lines = []  # (monotonic time, line)
        self.linked = threading.Event()
        self.results = []  # (ok, text)
        self.shots = []  # dicts: label, kind, target, size, since, alive, file or rows

    def check(self, ok, text):
        self.results.append((bool(ok), text))
        print(("ok:   " if ok else "FAIL: ") + text, flush=True)

    def install(self):
        os.makedirs(self.bin)
        os.makedirs(self.shots_dir, exist_ok=True)
        for name in ("tovenquist", "stuff.dat", "libbass.so", "zene.ogg"):
            shutil.copy2(os.path.join(self.build, "bin", name), self.bin)

    def read_output(self, proc, clock):
        for raw in proc.stdout:
            line = raw.decode(errors="replace").rstrip("\n")
            now = time.monotonic()
            self.lines.append((now, line))
            if line == LINKED and not self.linked.is_set():
                # The music starts right after this line.
                clock.start_bytes, _ = clock.sample()
                self.linked_at = now
                self.linked.set()

    def plan(self):
        """The screenshots: (music ms, label, kind), kinds 'keep' and 'end'
        (saved whole) and 'sample' (a grid of samples kept)."""
        plan = []
        for ms, label in ((4500, "title1-a"), (6500, "title1-b"), (11500, "title2-a"), (13500, "title2-b")):
            plan.append((ms, label, "keep"))
        for beat in (33.5, 70.5, 150.5, 300.5):
            plan.append((main_beat_ms(beat), "main-%g" % beat, "keep"))
        # Rings: dense runs over whole bars of the ring section, and over bars
        # of the section before, which differs only in having no rings.
        for first_bar, label in ((57, "rings-in"), (61, "rings-in"), (49, "rings-before")):
            plan += burst(main_beat_ms(first_bar * 4), main_beat_ms(first_bar * 4 + 12), 40.0, label)
        # White flashes: dense runs over whole beats of the flash sections.
        for first in (129, 141, 153, 185, 209):
            plan += burst(main_beat_ms(first), main_beat_ms(first + 6), 30.0, "flash-%d" % first)
        for ms, label in ((main_beat_ms(324.6), "end-a"), (158500, "end-b"), (159500, "end-c")):
            plan.append((ms, label, "end"))
        plan.sort()
        return plan

    def capture(self, screen, clock, proc, plan):
        for target, label, kind in plan:
            while True:
                left = target - clock.now_ms()
                if left <= 0 or proc.poll() is not None:
                    break
                time.sleep(min(left, 200.0) / 1000.0 * 0.5 if left > 4 else 0.001)
            if proc.poll() is not None:
                self.check(False, "the demo ended before the screenshot %s at %.0f ms" % (label, target))
                return
            raw = screen.grab()
            size, since = clock.sample()
            alive = proc.poll() is None
            shot = {"label": label, "kind": kind, "target": target, "size": size, "since": since,
                    "alive": alive}
            if kind == "sample":
                # Every 8th pixel of every 8th row: 160 x 100 samples.
                shot["rows"] = list(Shot(raw).sampled_rows(8))
            else:
                path = os.path.join(self.shots_dir, "%s-%d.xwd" % (label, len(self.shots)))
                with open(path, "wb") as f:
                    f.write(raw)
                shot["file"] = path
            self.shots.append(shot)

    def play(self):
        fbdir = os.path.join(self.work, "fb")
        os.makedirs(fbdir)
        screen = PrivateX(WIDTH, HEIGHT, fbdir=fbdir)
        clock = AudioClock(self.audio_path)
        env = dict(os.environ)
        env.update({"DISPLAY": screen.display, "SDL_AUDIODRIVER": "disk",
                    "SDL_DISKAUDIOFILE": self.audio_path})
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        cwd = os.path.join(self.work, "elsewhere")
        os.makedirs(cwd)
        err = open(os.path.join(self.work, "stderr.txt"), "wb")
        started = time.monotonic()
        proc = subprocess.Popen([os.path.join(self.bin, "tovenquist")], cwd=cwd, env=env,
                                stdout=subprocess.PIPE, stderr=err, stdin=subprocess.DEVNULL)
        reader = threading.Thread(target=self.read_output, args=(proc, clock), daemon=True)
        reader.start()
        try:
            if not self.linked.wait(START_UP_LIMIT_S):
                self.check(False, "no \"%s\" within %d s" % (LINKED, START_UP_LIMIT_S))
                return False
            linked_at = self.linked_at
            print("start-up (process start to \"%s\"): %.1f s" % (LINKED, linked_at - started), flush=True)
            self.capture(screen, clock, proc, self.plan())
            try:
                self.status = proc.wait(240)
            except subprocess.TimeoutExpired:
                self.check(False, "the demo did not end within 240 s after the last screenshot")
                proc.kill()
                self.status = proc.wait()
            self.ended_after = time.monotonic() - linked_at
            reader.join(10)
            return True
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            err.close()
            screen.stop()

    # ---- checks -----------------------------------------------------------

    def check_audio(self):
        """Finds where the track starts in the written audio; checks the rest
        equals the decoded track. Returns the start in bytes, or None."""
        track = os.path.join(self.bin, "zene.ogg")
        ref = subprocess.run(["oggdec", "-Q", "-R", "-o", "-", track], check=True,
                             capture_output=True).stdout
        with open(self.audio_path, "rb") as f:
            written = f.read()
        first = next((i for i in range(0, len(ref), 2) if ref[i] or ref[i + 1]), None)
        if first is None:
            self.check(False, "the decoded track is silent")
            return None
        first -= first % FRAME_BYTES
        found = written.find(ref[first:first + 8192])
        if found < 0:
            self.check(False, "the track's samples are not in the written audio")
            return None
        start = found - first
        ok_start = start >= 0 and all(b == 0 for b in written[:max(start, 0)])
        self.check(ok_start, "the written audio is silence until the track starts (at %.2f s of output)"
                   % (start / (RATE * FRAME_BYTES)))
        # The process ends while the output runs: compare whole blocks, not
        # the last one.
        played = len(written) - start
        compared = played - played % (BLOCK_FRAMES * FRAME_BYTES) - BLOCK_FRAMES * FRAME_BYTES
        compared = min(compared, len(ref))
        same = written[start:start + compared] == ref[:compared]
        if not same:
            a = array.array("h", written[start:start + compared])
            b = array.array("h", ref[:compared])
            diff = next(i for i in range(len(a)) if a[i] != b[i])
            self.check(False, "written audio differs from the decoded track at %.3f s" % (diff / 2 / RATE))
        else:
            self.check(compared >= 159 * RATE * FRAME_BYTES,
                       "the written audio equals the decoded track for %.1f s" %
                       (compared / (RATE * FRAME_BYTES)))
        self.played_s = played / (RATE * FRAME_BYTES)
        return start

    def date_shots(self, start):
        for s in self.shots:
            s["ms"] = AudioClock.position_ms(s["size"], s["since"], start)

    def check_lines(self):
        lines = [l for _, l in self.lines]
        expected = ["oke", "playing @ default output (SDL disk)", "window resolution = (%d,%d)" % (WIDTH, HEIGHT),
                    LINKED]
        if len(lines) == 5 and lines[4] == "wglSwapInterval not supported :(":
            lines = lines[:4]
        self.check(lines == expected, "console lines %s" % lines)
        with open(os.path.join(self.work, "stderr.txt"), "rb") as f:
            err = f.read().decode(errors="replace")
        bad = [l for l in err.splitlines() if "disk i/o audio driver" not in l and "Writing to file" not in l]
        self.check(not bad, "standard error holds only the disk driver's notice%s" %
                   ("" if not bad else ": " + " | ".join(bad[:5])))

    def check_end(self):
        self.check(self.status == 0, "exit status %s" % self.status)
        self.check(159.8 <= self.played_s <= 163.0,
                   "ended after %.2f s of music (the timeline ends above 160 s)" % self.played_s)
        self.check(140.0 <= self.ended_after <= 200.0,
                   "ended %.1f s after the start-up (wall clock)" % self.ended_after)

    def shots_of(self, prefix):
        return [s for s in self.shots if s["label"].startswith(prefix)]

    def check_titles(self):
        data = os.path.join(self.build, "generated", "Data")
        # The quad spans twice the visible height: rows 240..1040 of 1280.
        crop = (2048, 800, 0, 240)
        refs = {name: grey_thumbnail(os.path.join(data, name), crop)
                for name in ("moire_tempfix.jpg", "toven_final.jpg")}
        for prefix, name, other in (("title1", "moire_tempfix.jpg", "toven_final.jpg"),
                                    ("title2", "toven_final.jpg", "moire_tempfix.jpg")):
            for s in self.shots_of(prefix):
                ppm = s["file"][:-4] + ".ppm"
                Shot(open(s["file"], "rb").read()).write_ppm(ppm)
                thumb = grey_thumbnail(ppm)
                own, wrong = correlation(thumb, refs[name]), correlation(thumb, refs[other])
                self.check(own > 0.8 and own > wrong + 0.2,
                           "%s at %.0f ms shows %s (correlation %.3f, with %s %.3f)"
                           % (s["label"], s["ms"], name, own, other, wrong))

    def check_main(self):
        for s in self.shots_of("main-"):
            shot = Shot(open(s["file"], "rb").read())
            mean = shot.mean_brightness()
            ppm = s["file"][:-4] + ".ppm"
            shot.write_ppm(ppm)
            thumb = grey_thumbnail(ppm)
            m = sum(thumb) / len(thumb)
            sd = (sum((v - m) ** 2 for v in thumb) / len(thumb)) ** 0.5
            self.check(mean > 0.05 and sd > 0.02, "%s (main-part beat %.2f) is a picture, not black: mean %.3f,"
                       " spread %.3f" % (s["label"], main_beat(s["ms"]), mean, sd))

    def check_rings(self):
        measure = RingMeasure()
        inside, before = [], []
        for s in self.shots_of("rings-"):
            value = measure(grey_of_rows(s["rows"]))
            beat = main_beat(s["ms"])
            (inside if 224 <= beat < 288 else before).append((beat, value))
        if not inside or not before:
            self.check(False, "no screenshots of the ring section")
            return
        base = max(v for _, v in before)
        strong = [b for b, v in inside if v > max(0.06, 3 * base)]
        bars = sorted({int(b // 4) for b in strong})
        self.check(len(bars) >= 3,
                   "colour rings in %d screenshots over main-part bars %s of their section (strongest ring"
                   " measure %.3f; at most %.3f in the section before, of %d screenshots)"
                   % (len(strong), bars, max(v for _, v in inside), base, len(before)))

    def check_flashes(self):
        """The flash is full at every beat start and decays within the beat.
        Runs of screenshots are split into the frames they show (a frame is
        a run of identical screenshots). The demo reads the music position as
        it starts a frame, right after the previous frame went to the screen,
        so a frame shows the position at which the frame before it appeared.
        The brightness of the frames must follow the flash's (1 - phase)^3."""
        frames = []  # (position drawn, brightness)
        for label in sorted({s["label"] for s in self.shots_of("flash-")}):
            appeared, last = None, None
            for s in self.shots_of(label):
                rows = s["rows"]
                total = sum(sum(r) + sum(g) + sum(b) for r, g, b in rows)
                value = total / (765.0 * sum(len(r) for r, _, _ in rows))
                if value != last:
                    if appeared is not None:
                        frames.append((appeared, value))
                    appeared, last = s["ms"], value
        if len(frames) < 20:
            self.check(False, "white flash: only %d frames in the flash runs" % len(frames))
            return
        # Frames drawn within 0.05 beat of a beat start may fall on either
        # side of it (the position is known to a few tens of milliseconds).
        phased = [(main_beat(ms) % 1.0, v) for ms, v in frames]
        phased = [(p, v) for p, v in phased if 0.05 <= p < 0.95]
        fit = correlation([(1.0 - p) ** 3 for p, _ in phased], [v for _, v in phased])
        early = [v for p, v in phased if p < 0.3]
        late = [v for p, v in phased if p >= 0.6]
        rise = (sum(early) / len(early) - sum(late) / len(late)) if early and late else 0.0
        self.dump("flash-frames", frames)
        self.check(fit > 0.5 and rise > 0.1 and len(early) >= 8 and len(late) >= 8,
                   "white flash on the beat: the brightness of %d frames follows (1 - beat phase)^3 with"
                   " correlation %.2f; drawn in the first 0.3 of a beat %.2f brighter than after 0.6 (%d and"
                   " %d frames)" % (len(phased), fit, rise, len(early), len(late)))

    def dump(self, name, values):
        if self.keep:
            with open(os.path.join(self.keep, name + ".txt"), "w") as f:
                for v in values:
                    f.write(" ".join(str(x) for x in v) + "\n")

    def check_black_end(self):
        for s in self.shots_of("end-"):
            shot = Shot(open(s["file"], "rb").read())
            peak = shot.max_value()
            self.check(s["alive"] and peak == 0,
                       "%s at %.0f ms (main-part beat %.1f) is black over the whole screen%s (brightest %d)"
                       % (s["label"], s["ms"], main_beat(s["ms"]), "" if s["alive"] else ", demo still running",
                          peak))


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        i = args.index("--keep")
        keep = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    if len(args) != 1:
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    for need in ("bin/tovenquist", "bin/stuff.dat", "bin/libbass.so", "bin/zene.ogg",
                 "generated/Data/moire_tempfix.jpg", "generated/Data/toven_final.jpg"):
        if not os.path.exists(os.path.join(build, need)):
            print("FAIL: %s is not built" % os.path.join(build, need))
            return 1
    work = tempfile.mkdtemp(prefix="whole-run-")
    try:
        run = Run(build, work, keep)
        run.install()
        if run.play():
            start = run.check_audio()
            run.check_lines()
            if start is not None:
                run.date_shots(start)
                run.check_end()
                run.check_titles()
                run.check_main()
                run.check_rings()
                run.check_flashes()
                run.check_black_end()
        failed = [t for ok, t in run.results if not ok]
        print("whole run: %d checks, %d failed" % (len(run.results), len(failed)))
        return 0 if run.results and not failed else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
