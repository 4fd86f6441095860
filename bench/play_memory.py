#!/usr/bin/env python3
# The game's memory in a real window through 20 s of play, split as a phone would see it:
# the malloc heap ([heap]), the other anonymous maps (thread arenas, stacks, the GL
# driver's own buffers), and file pages (the program and its libraries; on a machine
# without a GPU these are mostly Mesa's llvmpipe and LLVM, which a phone's driver does not
# have). Shared memory (the X server's picture of the window) is shown apart. Each figure
# is the peak over samples of /proc/PID/smaps every 0.25 s, the median of QH_BENCH_RUNS
# runs (default 5; range beside it); the total is the peak of smaps_rollup's Rss.
#   bench/play_memory.py [BUILD_DIR [BEFORE_BUILD_DIR]]
# With a second build folder (say, of the commit before a change) both run, interleaved,
# and both columns are printed. QH_BENCH_PLAY_SECONDS (default 20) sets the play.
# QH_BENCH_HEAPTRACK=1 also runs each build once under heaptrack and prints malloc's peak
# bytes in use and the biggest allocators at that peak.
# Without a display it runs itself under a private Xvfb.
import os, re, shutil, statistics, subprocess, sys, tempfile, time

from window_runs import game, warm_folder

if not os.environ.get("DISPLAY"):
    if os.environ.get("QH_PLAY_MEMORY_NESTED") or not shutil.which("Xvfb"):
        print("memory benchmark: no display and no Xvfb; skipped")
        sys.exit(0)
    os.environ["QH_PLAY_MEMORY_NESTED"] = "1"
    here = os.path.dirname(os.path.abspath(__file__))
    os.execv(os.path.join(here, "..", "scripts", "with-xvfb"), ["with-xvfb", sys.executable, *sys.argv])

builds = [b for b in sys.argv[1:3]] or ["build"]
runs = int(os.environ.get("QH_BENCH_RUNS", "5"))
seconds = float(os.environ.get("QH_BENCH_PLAY_SECONDS", "20"))
work = tempfile.mkdtemp(prefix="qh-memory-bench-")

# Grabs with the developer build's level skip in between, so the play passes through
# several levels, desks and knives; a grab may meet the knife, and a game that ends shows
# its result board, flags and all, for the rest of the run.
play = os.path.join(work, "play.txt")
with open(play, "w") as f:
    t = 0.0
    while t < seconds:
        f.write(f"{t + 0.3:.2f} touch-down 270 700\n{t + 1.6:.2f} touch-up\n{t + 2.0:.2f} press CheatingModeBtn\n")
        t += 4.0

folders = {b: warm_folder(work, b) for b in builds}

MAP = re.compile(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$")

def sample(pid):
    """{heap, anonymous, shared, file, total} in kB, from /proc/PID/smaps."""
    out = {"heap": 0, "anonymous": 0, "shared": 0, "file": 0}
    try:
        with open(f"/proc/{pid}/smaps") as f:
            kind = None
            for line in f:
                m = MAP.match(line)
                if m:
                    path = m.group(1)
                    if path == "[heap]":
                        kind = "heap"
                    elif not path or path.startswith("[anon") or path.startswith("[stack"):
                        kind = "anonymous"
                    elif path.startswith("/SYSV") or path.startswith("/dev/shm") or path.startswith("/memfd:"):
                        kind = "shared"
                    else:  # the program, libraries, fonts; [vdso]
                        kind = "file"
                elif line.startswith("Rss:") and kind:
                    out[kind] += int(line.split()[1])
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Rss:"):
                    out["total"] = int(line.split()[1])
    except (OSError, ValueError):
        return None
    return out

def run(build):
    d = tempfile.mkdtemp(dir=work)
    shutil.copytree(folders[build], d, dirs_exist_ok=True)
    p = subprocess.Popen([game(build), "--scene", "02_AdultMode", "--dev", "--seconds", str(seconds), "--input", play,
                          "--data-dir", d], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = {}
    while True:
        done, status, _ = os.wait4(p.pid, os.WNOHANG)
        if done:
            break
        s = sample(p.pid)
        if s:
            s["heap+anonymous"] = s["heap"] + s["anonymous"]
            for k, v in s.items():
                peak[k] = max(peak.get(k, 0), v)
        time.sleep(0.25)
    if os.waitstatus_to_exitcode(status) != 0:
        print(f"{build}: the run failed (exit {os.waitstatus_to_exitcode(status)})", file=sys.stderr)
        return None
    return peak

FIGURES = ("heap", "anonymous", "heap+anonymous", "shared", "file", "total")
results = {}
for i in range(runs):
    for b in (builds if i % 2 == 0 else builds[::-1]):
        peak = run(b)
        if peak:
            for k in FIGURES:
                results.setdefault((k, b), []).append(peak.get(k, 0) / 1024.0)

def cell(figure, build):
    v = results.get((figure, build))
    if not v:
        return "not measured"
    return f"{statistics.median(v):.1f} MB ({min(v):.1f}-{max(v):.1f})"

names = {"heap": "heap ([heap])", "anonymous": "anonymous maps", "heap+anonymous": "heap + anonymous",
         "shared": "shared memory", "file": "file pages", "total": "total (Rss)"}
aims = {"heap+anonymous": "<= 35 MB", "total": "<= 110 MB"}
columns = builds[::-1] if len(builds) == 2 else builds
heads = ["before", "now"] if len(builds) == 2 else ["now"]
cells = {(f, b): cell(f, b) for f in FIGURES for b in builds}
cw = max(14, max(len(c) for c in cells.values()))
print(f"peak memory, {seconds:g} s of play in a window, {runs} runs")
print(f"{'figure':<18}  " + "  ".join(f"{h:>{cw}}" for h in heads) + "  aim")
for f in FIGURES:
    print(f"{names[f]:<18}  " + "  ".join(f"{cells[(f, b)]:>{cw}}" for b in columns) + f"  {aims.get(f, '-')}")

def heap_profile(build):
    """heaptrack's peak of malloc's bytes in use, and who held them at that peak: each
    allocation counted under the game's function nearest to it, marked [driver] where Mesa
    made it (on llvmpipe textures, framebuffers and compiled shaders live in the heap)."""
    d = tempfile.mkdtemp(dir=work)
    shutil.copytree(folders[build], d, dirs_exist_ok=True)
    out = os.path.join(work, "heaptrack")
    subprocess.run(["heaptrack", "-o", out, game(build), "--scene", "02_AdultMode", "--dev", "--seconds", str(seconds),
                    "--input", play, "--data-dir", d], capture_output=True)
    data = next((os.path.join(work, f) for f in os.listdir(work) if f.startswith("heaptrack.")), None)
    if not data:
        print(f"{build}: heaptrack wrote nothing")
        return
    stacks = os.path.join(work, "stacks.txt")
    summary = subprocess.run(["heaptrack_print", "-f", data, "--print-peaks", "0", "--print-allocators", "0",
                              "--print-temporary", "0", "--flamegraph-cost-type", "peak", "-F", stacks],
                             capture_output=True, text=True).stdout
    print(f"\n== {build}: " + next((l for l in summary.splitlines() if l.startswith("peak heap")), "no peak found"))
    held = {}
    with open(stacks) as f:
        for line in f:
            stack, _, n = line.rstrip().rpartition(" ")
            frames = stack.split(";")
            ours = [i for i, fr in enumerate(frames) if fr.startswith("qh::")]
            if not ours:
                key = "(outside the game's code)"
            else:
                key = frames[ours[-1]].replace("(anonymous namespace)::", "").split("(")[0]
                # Mesa's own frames carry no names: the allocation is the driver's.
                if ours[-1] + 1 < len(frames) and frames[ours[-1] + 1].startswith("0x"):
                    key = "[driver] " + key
            held[key] = held.get(key, 0) + int(n)
    for key, n in sorted(held.items(), key=lambda kv: -kv[1])[:25]:
        print(f"{n / 1e6:7.2f} MB  {key}")
    os.remove(data)

if os.environ.get("QH_BENCH_HEAPTRACK") and shutil.which("heaptrack"):
    for b in columns:
        heap_profile(b)
shutil.rmtree(work, ignore_errors=True)
