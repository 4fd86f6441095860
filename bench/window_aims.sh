#!/bin/sh
# The game's start-up in a real window, beside its aims: the launch to the first frame
# shown of "02_AdultMode" and of "01_Start", the CPU time of a launch that stops after
# that frame, and the longest frame of the first 3 s after it. On a machine without a GPU
# this is Mesa's llvmpipe. Each figure is the median of interleaved runs (range beside
# it), as the machine may be shared. Runs use a data folder warmed by one launch, as a
# returning player's. Memory through play is bench/play_memory.py's.
#   bench/window_aims.sh [BUILD_DIR [BEFORE_BUILD_DIR]]
# With a second build folder (say, of the commit before a change) both run, interleaved,
# and both columns are printed. QH_BENCH_RUNS (default 5) sets the runs. Without a display
# it runs itself under a private Xvfb.
set -eu
if [ -z "${DISPLAY:-}" ]; then
  if [ -n "${QH_WINDOW_AIMS_NESTED:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    echo "window benchmarks: no display and no Xvfb; skipped"
    exit 0
  fi
  QH_WINDOW_AIMS_NESTED=1 exec "$(dirname "$0")/../scripts/with-xvfb" "$0" "$@"
fi
PYTHONPATH="$(dirname "$0")${PYTHONPATH:+:$PYTHONPATH}" exec python3 - "$@" <<'PY'
import os, statistics, subprocess, sys, tempfile, time

from window_runs import game, warm_folder

builds = [b for b in sys.argv[1:3]] or ["build"]
runs = int(os.environ.get("QH_BENCH_RUNS", "5"))
work = tempfile.mkdtemp(prefix="qh-window-bench-")
SCENES = ("02_AdultMode", "01_Start")

folders = {b: warm_folder(work, b) for b in builds}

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

aims = {
    'first frame of "02_AdultMode" in a window': ("<= 250 ms", "ms"),
    'first frame of "01_Start" in a window': ("<= 150 ms", "ms"),
    'CPU time to the first frame of "02_AdultMode"': ("-", "ms"),
    'CPU time to the first frame of "01_Start"': ("-", "ms"),
    'longest frame, first 3 s of "02_AdultMode"': ("<= 20 ms", "ms"),
    'longest frame, first 3 s of "01_Start"': ("<= 20 ms", "ms"),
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
