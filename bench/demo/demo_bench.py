#!/usr/bin/env python3
"""Frames per second of the demo, per section of its timeline, against a
baseline of plain full-screen passes measured in the same run.

For each screen size, on a private Xvfb, two figures:

1. Section by section (demo_sections): in one process, runs of the demo's
   frames at positions over a section alternating with runs of the
   baseline's passes at the same draw counts, three counted rounds per
   section. Per section the median over the rounds of demo fps / baseline
   fps and the spread of those ratios ((max - min) / median), against two
   baselines: "plain" reads a source picture of the picture size, "alike" one
   of the size of the demo's pictures minified as the demo minifies them.
   Also the CPU time of the program's own thread per demo frame.
2. The whole demo as it runs (unless --no-whole): the baseline, the demo (its
   buffer swaps stamped by a preloaded shim, its music clock taken from the
   moment its last start-up line appears), the baseline again. A section's
   baseline rate is the baseline's rate at the section's own mix of
   full-screen draws per frame, weighted by how long the timeline spends at
   each mix.
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from toven import END_MS, START_MS, PrivateX, draws_at, main_beat_ms  # noqa: E402

# (name, first main beat, end main beat); None marks the title and the end.
SECTIONS = [
    ("title", None, 0),
    ("main 0-95", 0, 96),
    ("main 96-159", 96, 160),
    ("main 160-223", 160, 224),
    ("main 224-287", 224, 288),
    ("main 288-323", 288, 324),
    ("main 324-end", 324, None),
]


def section_span_ms(first, end):
    a = START_MS if first is None else main_beat_ms(first)
    b = END_MS if end is None else main_beat_ms(end)
    return a, b


def section_mix(first, end):
    """{(passes, overlays): share of the section's time}."""
    if first is None:
        return {(1, 0): 1.0}
    if end is None:
        return {(0, 0): 1.0}
    mix = {}
    for n in range(first, end):
        key = draws_at(n)
        mix[key] = mix.get(key, 0.0) + 1.0 / (end - first)
    return mix


class CpuSampler:
    """Samples the CPU time (user + system, all threads) of a few processes
    every 20 ms on the monotonic clock, so that the CPU spent in any stretch
    of a run can be read back. Other load on the machine stretches the wall
    time of a frame far more than its CPU time."""

    TICK = os.sysconf("SC_CLK_TCK")

    def __init__(self, pids):
        self.pids = pids
        self.samples = []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _cpu(self, pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / self.TICK
        except (OSError, IndexError, ValueError):
            return None

    def _run(self):
        while not self.done.is_set():
            now = time.monotonic_ns()
            values = [self._cpu(p) for p in self.pids]
            if all(v is not None for v in values):
                self.samples.append((now, sum(values)))
            self.done.wait(0.02)

    def stop(self):
        self.done.set()
        self.thread.join()

    def at(self, t_ns):
        s = self.samples
        if not s or t_ns < s[0][0] or t_ns > s[-1][0]:
            return None
        lo, hi = 0, len(s) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if s[mid][0] <= t_ns:
                lo = mid
            else:
                hi = mid
        (t0, c0), (t1, c1) = s[lo], s[hi]
        return c0 if t1 == t0 else c0 + (c1 - c0) * (t_ns - t0) / (t1 - t0)

    def between(self, a_ns, b_ns):
        a, b = self.at(a_ns), self.at(b_ns)
        return None if a is None or b is None else b - a


def run_baseline(bindir, env, phases, seconds, warmup, xvfb_pid):
    """{phase: (frames per second, CPU seconds per frame of it and Xvfb)}."""
    args = [os.path.join(bindir, "demo_baseline"), str(seconds), str(warmup)]
    args += ["%d:%d" % p for p in phases]
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    sampler = CpuSampler([proc.pid, xvfb_pid])
    try:
        stdout, stderr = proc.communicate(timeout=600)
    finally:
        sampler.stop()
    if proc.returncode != 0:
        sys.exit("demo_baseline failed (%d):\n%s%s" % (proc.returncode, stdout, stderr))
    rates = {}
    for line in stdout.splitlines():
        f = line.split()
        if len(f) == 7 and f[0] == "baseline":
            frames = int(f[3])
            cpu = sampler.between(int(f[5]), int(f[6]))
            rates[(int(f[1]), int(f[2]))] = (frames / float(f[4]), None if cpu is None else cpu / frames)
    missing = [p for p in phases if p not in rates]
    if missing:
        sys.exit("demo_baseline gave no rate for %s:\n%s" % (missing, stdout))
    return rates


def run_demo(bindir, shim, env, until_ms, xvfb_pid):
    """Runs the demo; returns (music start in monotonic ns, swap stamps, exit
    status, stdout lines, CPU sampler). Stops it once the music passes
    until_ms."""
    stamps_file = tempfile.NamedTemporaryFile(prefix="demo-frames-", delete=False)
    stamps_file.close()
    env = dict(env, LD_PRELOAD=shim, TOVEN_FRAME_CLOCK_FILE=stamps_file.name, SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen([os.path.join(bindir, "tovenquist")], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, bufsize=1)
    sampler = CpuSampler([proc.pid, xvfb_pid])
    lines = []
    started = threading.Event()
    start_ns = [None]

    def reader():
        for line in proc.stdout:
            now = time.monotonic_ns()
            lines.append(line.rstrip("\n"))
            # The music starts right after the last start-up line: "shaders
            # linked ok", or the vertical-sync line that may follow it.
            if line.startswith("shaders linked ok"):
                start_ns[0] = now
                started.set()
            elif start_ns[0] is not None and "SwapInterval" in line and now - start_ns[0] < 500_000_000:
                start_ns[0] = now

    t = threading.Thread(target=reader, daemon=True)
    t.start()
    errors = []
    te = threading.Thread(target=lambda: errors.extend(proc.stderr), daemon=True)
    te.start()
    deadline = time.monotonic() + 60
    while not started.is_set() and proc.poll() is None and time.monotonic() < deadline:
        started.wait(0.1)
    if not started.is_set():
        proc.kill()
        proc.wait()
        sampler.stop()
        t.join(2)
        sys.exit("the demo did not start:\n%s\n%s" % ("\n".join(lines), "".join(errors)))
    stopped_early = False
    while proc.poll() is None:
        music_ms = (time.monotonic_ns() - start_ns[0]) / 1e6
        if until_ms is not None and music_ms > until_ms + 300.0:
            # SDL turns SIGTERM and SIGINT into events that the demo never
            # reads: only a kill stops it. Its swap stamps are already written.
            proc.kill()
            stopped_early = True
            break
        if music_ms > END_MS + 30000.0:
            proc.kill()
            sys.exit("the demo did not end by itself")
        time.sleep(0.05)
    sampler.stop()
    status = proc.wait()
    t.join(2)
    te.join(2)
    with open(stamps_file.name, "rb") as f:
        data = f.read()
    os.unlink(stamps_file.name)
    stamps = [v[0] for v in struct.iter_unpack("<q" if sys.byteorder == "little" else ">q",
                                               data[: len(data) // 8 * 8])]
    if not stopped_early and status != 0:
        sys.exit("the demo ended with status %d:\n%s\n%s" % (status, "\n".join(lines), "".join(errors)))
    return start_ns[0], stamps, (None if stopped_early else status), lines, sampler


def spread(values):
    """(max - min) / median."""
    m = statistics.median(values)
    return (max(values) - min(values)) / m if m else float("inf")


def run_sections(bindir, env, width, height, frames, rounds, only):
    """{section: {kind: [(fps, own-thread CPU s per frame) per round]}}, in
    the program's order."""
    args = [os.path.join(bindir, "demo_sections"), str(width), str(height), str(frames), str(rounds)] + only
    proc = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=1800)
    if proc.returncode != 0:
        sys.exit("demo_sections failed (%d):\n%s%s" % (proc.returncode, proc.stdout, proc.stderr))
    runs = {}
    for line in proc.stdout.splitlines():
        f = line.split()
        if len(f) == 9 and f[0] == "run":
            n, wall, thread = int(f[4]), float(f[5]), float(f[6])
            runs.setdefault(f[1], {}).setdefault(f[3], []).append((n / wall, thread / n))
    if not runs:
        sys.exit("demo_sections printed no runs:\n%s%s" % (proc.stdout, proc.stderr))
    return runs


def print_sections(runs, spread_limit=0.10):
    print("   section by section, %d rounds each (median over the rounds; spread: (max - min) / median"
          " of the rounds' ratios)" % len(next(iter(runs.values()))["demo"]))
    print("   %-13s %8s %8s %8s   %6s %6s   %6s %6s   %8s %8s" % (
        "section", "demo fps", "plain", "alike", "/plain", "spread", "/alike", "spread", "own cpu", "plain's"))
    wide = []
    for name, kinds in runs.items():
        demo = kinds["demo"]
        cells = []
        for base in ("plain", "alike"):
            ratios = [d[0] / b[0] for d, b in zip(demo, kinds[base])]
            r, sp = statistics.median(ratios), spread(ratios)
            if sp > spread_limit:
                wide.append("%s against %s: %.0f%%" % (name, base, 100 * sp))
            cells.append("%6.2f%s %5.1f%%" % (r, "*" if r < 0.85 else " ", 100 * sp))
        fps = {kind: statistics.median([run[0] for run in rounds]) for kind, rounds in kinds.items()}
        cpu = {kind: statistics.median([run[1] for run in rounds]) for kind, rounds in kinds.items()}
        print("   %-13s %8.1f %8.1f %8.1f   %s   %s   %6.2fms %6.2fms" % (
            name, fps["demo"], fps["plain"], fps["alike"], cells[0], cells[1], 1000 * cpu["demo"],
            1000 * cpu["plain"]))
    print("   (ratio: demo fps / baseline fps, * below 0.85; own cpu: CPU time of the program's own thread"
          " per demo frame, and per plain baseline frame)")
    if wide:
        print("   SPREAD ABOVE %.0f%%: %s" % (100 * spread_limit, "; ".join(wide)))
    sys.stdout.flush()


def loadavg():
    try:
        with open("/proc/loadavg") as f:
            return f.read().split()[0]
    except OSError:
        return "?"


def bench_size(args, width, height, sections):
    try:
        xvfb = PrivateX(width, height, display=args.display)
    except RuntimeError as e:
        sys.exit(str(e))
    try:
        env = dict(os.environ, DISPLAY=xvfb.display)
        env.pop("GALLIUM_HUD", None)
        load_before = loadavg()
        only = [] if args.until is None else [name.replace(" ", "-") for name, _, _ in sections]
        runs = run_sections(args.bin, env, width, height, args.section_frames, args.rounds, only)
        print("== %dx%d screen; load average %s before, %s after the section runs"
              % (width, height, load_before, loadavg()))
        print_sections(runs)
        if not args.whole:
            return
        phases = sorted({k for _, first, end in sections for k in section_mix(first, end)})
        load_before = loadavg()
        before = run_baseline(args.bin, env, phases, args.pass_seconds, args.warmup, xvfb.pid)
        until_ms = None
        if args.until is not None:
            until_ms = section_span_ms(*sections[-1][1:])[1]
        start_ns, stamps, status, lines, cpu = run_demo(args.bin, args.shim, env, until_ms, xvfb.pid)
        after = run_baseline(args.bin, env, phases, args.pass_seconds, args.warmup, xvfb.pid)
        load_after = loadavg()
    finally:
        xvfb.stop()

    picture = next((l for l in lines if l.startswith("window resolution")), "?")
    print("-- the whole demo as it runs, %dx%d screen (%s); load average %s before, %s after; %d frames; exit %s"
          % (width, height, picture, load_before, load_after, len(stamps),
             "stopped by the benchmark" if status is None else status))
    drift = max(abs(before[k][0] - after[k][0]) / ((before[k][0] + after[k][0]) / 2) for k in phases)
    print("   baseline rates before and after the demo differ by up to %.0f%%" % (100 * drift))

    def mean(k, i):
        v = [r[k][i] for r in (before, after) if r[k][i] is not None]
        return sum(v) / len(v) if v else None

    music = [(s - start_ns) / 1e6 for s in stamps]
    print("   %-13s %7s %8s %6s %8s %6s   %9s %9s %6s" % ("section", "frames", "demo fps", "draws", "base fps",
                                                         "ratio", "demo cpu", "base cpu", "ratio"))
    rows = []
    for name, first, end in sections:
        a, b = section_span_ms(first, end)
        frames = sum(1 for m in music if a <= m < b)
        demo_fps = frames / ((b - a) / 1000.0)
        mix = section_mix(first, end)
        base_fps = sum(w * mean(k, 0) for k, w in mix.items())
        draws = sum(w * (k[0] + k[1]) for k, w in mix.items())
        ratio = demo_fps / base_fps
        # CPU per frame (demo or baseline, with the X server): the baseline's
        # at the section's mix, each mix weighted by its share of the frames.
        # The stretch ends at the last CPU sample at the latest (the demo's
        # own end comes before the end of the last section).
        a_ns = start_ns + int(a * 1e6)
        b_ns = min(start_ns + int(b * 1e6), cpu.samples[-1][0]) if cpu.samples else a_ns
        cpu_frames = sum(1 for m in music if a <= m < (b_ns - start_ns) / 1e6)
        demo_cpu = cpu.between(a_ns, b_ns) if b_ns > a_ns else None
        demo_cpu = None if demo_cpu is None or cpu_frames == 0 else demo_cpu / cpu_frames
        shares = {k: w * mean(k, 0) for k, w in mix.items()}
        total = sum(shares.values())
        base_cpu = None
        if all(mean(k, 1) is not None for k in mix):
            base_cpu = sum(shares[k] / total * mean(k, 1) for k in mix)
        cpu_ratio = base_cpu / demo_cpu if demo_cpu and base_cpu else None
        rows.append((name, ratio, cpu_ratio))
        ms = lambda v: "%7.2fms" % (1000 * v) if v is not None else "        ?"
        print("   %-13s %7d %8.1f %6.2f %8.1f %6.2f%s %s %s %6s" % (
            name, frames, demo_fps, draws, base_fps, ratio, "*" if ratio < 0.8 else " ", ms(demo_cpu),
            ms(base_cpu), "%.2f" % cpu_ratio if cpu_ratio is not None else "?"))
    print("   (draws: full-screen draws per frame; ratio: demo fps / baseline fps, * below 0.8;"
          " cpu: CPU time per frame of the program and the X server, ratio baseline / demo)")
    sys.stdout.flush()
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--bin", required=True, help="directory of the built demo and benchmark programs")
    ap.add_argument("--shim", required=True, help="the swap-stamping library to preload")
    ap.add_argument("--sizes", default="1280x800 640x400")
    ap.add_argument("--until", default=None,
                    help="last section to run (a section name such as 'main 96-159', or 'title'); "
                         "the demo is stopped after it")
    ap.add_argument("--display", default=None, help="X display number for Xvfb (default: a free one)")
    ap.add_argument("--pass-seconds", type=float, default=2.0, help="counted seconds per baseline phase")
    ap.add_argument("--warmup", type=float, default=0.5, help="uncounted seconds before each phase")
    ap.add_argument("--section-frames", type=int, default=48, help="frames per run of the section by section figure")
    ap.add_argument("--rounds", type=int, default=3, help="counted rounds per section of that figure")
    ap.add_argument("--no-whole", dest="whole", action="store_false", help="skip the whole-demo figure")
    args = ap.parse_args()
    sections = SECTIONS
    if args.until:
        names = [s[0] for s in SECTIONS]
        match = [i for i, s in enumerate(names) if s == args.until or s.replace("main ", "") == args.until]
        if not match:
            sys.exit("unknown section %r; sections: %s" % (args.until, ", ".join(names)))
        sections = SECTIONS[: match[0] + 1]
        if sections[-1][2] is None:
            args.until = None      # the last section ends with the demo itself
    for size in args.sizes.split():
        w, h = (int(v) for v in size.lower().split("x"))
        bench_size(args, w, h, sections)


if __name__ == "__main__":
    main()
