#!/bin/sh
# The game's start-up and memory in a real window, beside their aims: the launch to the
# first frame shown of "02_AdultMode" and of "01_Start", the CPU time of a launch that
# stops after that frame, the longest frame of the first 3 s after it, and the peak memory
# (resident) of 60 s of play. On a machine without a GPU
# this is Mesa's llvmpipe. Each figure is the median of interleaved runs (range beside
# it), as the machine may be shared. Runs use a data folder warmed by one launch, as a
# returning player's; the play is the developer build's level skip every 4 s with short
# grabs in between, so it passes through many levels, desks and knives.
#   bench/window_aims.sh [BUILD_DIR [BEFORE_BUILD_DIR]]
# With a second build folder (say, of the commit before a change) both run, interleaved,
# and both columns are printed. QH_BENCH_RUNS (default 5) and QH_BENCH_MEMORY_RUNS
# (default 3) set the runs, QH_BENCH_PLAY_SECONDS (default 60) the play. Without a display
# it runs itself under a private Xvfb.
set -eu
if [ -z "${DISPLAY:-}" ]; then
  if [ -n "${QH_WINDOW_AIMS_NESTED:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    echo "window benchmarks: no display and no Xvfb; skipped"
    exit 0
  fi
  QH_WINDOW_AIMS_NESTED=1 exec "$(dirname "$0")/../scripts/with-xvfb" "$0" "$@"
fi
exec python3 - "$@" <<'PY'
import os, statistics, subprocess, sys, tempfile, threading, time

builds = [b for b in sys.argv[1:3]] or ["build"]
runs = int(os.environ.get("QH_BENCH_RUNS", "5"))
memory_runs = int(os.environ.get("QH_BENCH_MEMORY_RUNS", "3"))
work = tempfile.mkdtemp(prefix="qh-window-bench-")
SCENES = ("02_AdultMode", "01_Start")

play = os.path.join(work, "play.txt")
with open(play, "w") as f:
    t = 0.0
    while t < 60.0:
        f.write(f"{t + 0.3:.2f} touch-down 270 700\n{t + 1.6:.2f} touch-up\n{t + 2.0:.2f} press CheatingModeBtn\n")
        t += 4.0

def game(build):
    return os.path.join(build, "quickhands")

def warm_folder(build):
    d = tempfile.mkdtemp(dir=work)
    subprocess.run([game(build), "--frames", "2", "--data-dir", d], capture_output=True)
    return d

folders = {b: warm_folder(b) for b in builds}

def launch(build, scene, key):
    """(ms to the first frame shown, longest later frame of the first 3 s in ms)."""
    times = os.path.join(work, f"frames-{key}.txt")
    args = [game(build), "--scene", scene, "--seconds", "3", "--verbose", "--data-dir", folders[build],
            "--frame-times", times]
    t0 = time.monotonic()
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    shown = None
    for line in p.stderr:
        if line.strip() == "window: first frame shown":
            shown = (time.monotonic() - t0) * 1000.0
            break
    p.communicate()
    try:
        with open(times) as f:
            frames = [float(x) for x in f.read().split()]
    except OSError:
        frames = []
    return shown, (max(frames[1:]) if len(frames) > 1 else None)

def first_frame_cpu(build, scene):
    """CPU time in ms (user and system, every thread's) of a launch that stops after its
    first frame: steadier than the clock on a shared machine."""
    p = subprocess.Popen([game(build), "--scene", scene, "--frames", "1", "--data-dir", folders[build]],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    return (usage.ru_utime + usage.ru_stime) * 1000.0

def private_mb(pid):
    """Resident memory of the process's own (anonymous and shared-memory) pages, in MB: the
    resident total less the pages of its program and libraries' files."""
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        return sum(int(fields[k].split()[0]) for k in ("RssAnon", "RssShmem")) / 1024.0
    except (OSError, KeyError, ValueError):
        return None

def peak_memory(build):
    """Peak resident memory in MB of 60 s of play (the kernel's count for the process), and
    the highest of its private part sampled every 0.2 s."""
    d = tempfile.mkdtemp(dir=work)
    p = subprocess.Popen([game(build), "--scene", "02_AdultMode", "--dev", "--seconds", os.environ.get("QH_BENCH_PLAY_SECONDS", "60"), "--input", play,
                          "--data-dir", d], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    private = 0.0
    while True:
        done, status, usage = os.wait4(p.pid, os.WNOHANG)
        if done:
            break
        private = max(private, private_mb(p.pid) or 0.0)
        time.sleep(0.2)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        return None, None
    return usage.ru_maxrss / 1024.0, private

results = {}  # (figure, build) -> [values]
def add(figure, build, value):
    if value is not None:
        results.setdefault((figure, build), []).append(value)

launches = 0
for i in range(runs):
    order = builds if i % 2 == 0 else builds[::-1]
    for scene in SCENES:
        for b in order:
            launches += 1
            shown, longest = launch(b, scene, str(launches))
            add(f'first frame of "{scene}" in a window', b, shown)
            add(f'longest frame, first 3 s of "{scene}"', b, longest)
            add(f'CPU time to the first frame of "{scene}"', b, first_frame_cpu(b, scene))

# Memory does not depend on speed: one run of each build at a time, side by side.
for i in range(memory_runs):
    found = {}
    threads = [threading.Thread(target=lambda b=b: found.__setitem__(b, peak_memory(b))) for b in builds]
    for t in threads: t.start()
    for t in threads: t.join()
    for b in builds:
        add("peak memory, 60 s of play in a window", b, found[b][0])
        add("  of it private (not library files)", b, found[b][1])

aims = {
    'first frame of "02_AdultMode" in a window': ("<= 250 ms", "ms"),
    'first frame of "01_Start" in a window': ("<= 150 ms", "ms"),
    'CPU time to the first frame of "02_AdultMode"': ("-", "ms"),
    'CPU time to the first frame of "01_Start"': ("-", "ms"),
    'longest frame, first 3 s of "02_AdultMode"': ("<= 20 ms", "ms"),
    'longest frame, first 3 s of "01_Start"': ("<= 20 ms", "ms"),
    "peak memory, 60 s of play in a window": ("<= 80 MB", "MB"),
    "  of it private (not library files)": ("-", "MB"),
}

def cell(figure, build):
    values = results.get((figure, build))
    if not values:
        return "not measured"
    unit = aims[figure][1]
    return f"{statistics.median(values):.0f} {unit} ({min(values):.0f}-{max(values):.0f})"

columns = builds[::-1] if len(builds) == 2 else builds
heads = ["before", "now"] if len(builds) == 2 else ["now"]
width = max(len(f) for f in aims)
cells = {(f, b): cell(f, b) for f in aims for b in builds}
cw = max(14, max(len(c) for c in cells.values()))
print(f"{'figure':<{width}}  " + "  ".join(f"{h:>{cw}}" for h in heads) + "  aim")
for figure, (aim, _) in aims.items():
    print(f"{figure:<{width}}  " + "  ".join(f"{cells[(figure, b)]:>{cw}}" for b in columns) + f"  {aim}")
subprocess.run(["rm", "-rf", work])
PY
