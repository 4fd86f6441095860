#!/bin/sh
# The engine's speed figures beside their aims: the play frame's logic (idle and with a
# finger held), physics at 100/1,000/10,000 bodies, headless start-up, the desk pictures'
# costs, and with a display
# the full play frame (idle and with a finger held) through the real renderer at two threads
# and at all cores.
#   bench/engine_aims.sh [BUILD_DIR]
set -eu
build=${1:-build}
exec python3 - "$build" <<'PY'
import json, os, subprocess, sys, time

build = sys.argv[1]

def bench(binary, flt, env=None):
    out = subprocess.run([f"{build}/bench/{binary}", f"--benchmark_filter={flt}", "--benchmark_format=json",
                          "--benchmark_min_time=0.5", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, env={**os.environ, **(env or {})})
    if out.returncode != 0:
        return {}
    found = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
            found[b["run_name"]] = (b["real_time"], b["time_unit"])
    return found

def fmt(value):
    if value is None:
        return "not measured"
    t, unit = value
    return f"{t:.3g} {unit}"

rows = []
play = bench("bench_play_tick_bench", "BM_PlaySceneFrame")
rows.append(("play frame logic, finger held (streak)", play.get("BM_PlaySceneFrame/fingerHeld:1"), "<= 25 us"))
rows.append(("play frame logic, idle", play.get("BM_PlaySceneFrame/fingerHeld:0"), "-"))
phys = bench("bench_physics_bench", "BM_Physics")
for n in (100, 1000, 10000):
    rows.append((f"{n:,} moving colliders, spread out", phys.get(f"BM_PhysicsSpreadMoving/{n}"),
                 "<= 100 us" if n == 1000 else "-"))
for n, c in ((100, 100), (1000, 1000), (10000, 100)):
    rows.append((f"{n:,} still colliders, clumps of {c:,} all overlapping", phys.get(f"BM_PhysicsOverlappingStatic/{n}/{c}"),
                 "<= 20 ms" if n == 1000 else "-"))

# Headless start-up: the whole run of one frame, median of five.
times = []
for _ in range(5):
    t0 = time.monotonic()
    subprocess.run([f"{build}/quickhands", "--headless", "--frames", "1"], capture_output=True)
    times.append((time.monotonic() - t0) * 1000.0)
times.sort()
rows.append(("headless start-up (--frames 1, whole run)", (times[2], "ms"), "<= 60 ms"))
times = []
for _ in range(5):
    t0 = time.monotonic()
    subprocess.run([f"{build}/quickhands", "--headless", "--frames", "1", "--scene", "02_AdultMode"], capture_output=True)
    times.append((time.monotonic() - t0) * 1000.0)
times.sort()
rows.append(("headless start-up of 02_AdultMode", (times[2], "ms"), "<= 60 ms"))

# Desk pictures: the one a window shows first, and a frame's share of the next one baked
# ahead during the level change (the dearest desk), at 540x960 and 1080x1920.
desk = bench("bench_desk_bench", "BM_FirstDesk|BM_BakeAheadFrame")
rows.append(("first desk picture, 540x960 (512 px)", desk.get("BM_FirstDesk/1"), "<= 20 ms"))
rows.append(("desk baked ahead, a frame's share, 540x960", desk.get("BM_BakeAheadFrame/1"), "<= 2 ms"))
rows.append(("desk baked ahead, a frame's share, 1080x1920", desk.get("BM_BakeAheadFrame/2"), "<= 8 ms"))

if os.environ.get("DISPLAY"):
    for threads, aim in (("2", "<= 5 ms"), (None, "<= 2.5 ms")):
        env = {"LP_NUM_THREADS": threads} if threads else {}
        frame = bench("bench_render_bench", "BM_PlaySceneFrame", env)
        cores = f"LP_NUM_THREADS={threads}" if threads else "all cores"
        for held, what in ((1, "finger held (streak)"), (0, "idle")):
            rows.append((f"full play frame, {what}, {cores}", frame.get(f"BM_PlaySceneFrame/fingerHeld:{held}/process_time/real_time"), aim))

width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'now':>14}  aim")
for name, value, aim in rows:
    print(f"{name:<{width}}  {fmt(value):>14}  {aim}")
PY
