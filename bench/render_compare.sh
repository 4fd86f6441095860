#!/bin/sh
# The full play frame (bench_render_bench: idle and with a finger held) of two builds,
# run in turn, at LP_NUM_THREADS=2 and at all cores: the median of each figure over the
# runs, with the range of the frame's time beside it. On a shared machine only figures
# taken in the same run compare.
#   bench/render_compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR
# QH_BENCH_RUNS (default 5) sets the runs. Without a display it runs itself under a
# private Xvfb.
set -eu
if [ -z "${DISPLAY:-}" ]; then
  if [ -n "${QH_RENDER_COMPARE_NESTED:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    echo "render comparison: no display and no Xvfb; skipped"
    exit 0
  fi
  QH_RENDER_COMPARE_NESTED=1 exec "$(dirname "$0")/../scripts/with-xvfb" "$0" "$@"
fi
exec python3 - "$@" <<'PY'
import json, os, statistics, subprocess, sys

if len(sys.argv) != 3:
    sys.exit("usage: bench/render_compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR")
builds = {"before": sys.argv[1], "after": sys.argv[2]}
runs = int(os.environ.get("QH_BENCH_RUNS", "5"))
found = {}  # (threads, build, frame) -> [(real ms, cpu ms, overdraw)]
for threads in ("2", None):
    env = {**os.environ}
    env.pop("LP_NUM_THREADS", None)
    if threads:
        env["LP_NUM_THREADS"] = threads
    for i in range(runs):
        for name in (builds if i % 2 == 0 else list(builds)[::-1]):
            out = subprocess.run([os.path.join(builds[name], "bench", "bench_render_bench"), "--benchmark_format=json",
                                  "--benchmark_min_time=1"], capture_output=True, text=True, env=env)
            if out.returncode != 0:
                sys.exit(f"{builds[name]}: the benchmark failed:\n{out.stderr[-2000:]}")
            for b in json.loads(out.stdout)["benchmarks"]:
                if b.get("error_occurred"):
                    continue
                frame = "finger held" if "fingerHeld:1" in b["name"] else "idle"
                found.setdefault((threads, name, frame), []).append((b["real_time"], b["cpu_time"], b.get("overdraw", 0.0)))
print(f"{'':30} {'before':>26} {'after':>26}")
for threads in ("2", None):
    for frame in ("finger held", "idle"):
        cores = f"LP_NUM_THREADS={threads}" if threads else "all cores"
        cells = []
        for name in builds:
            v = found.get((threads, name, frame), [])
            if not v:
                cells.append(f"{'not measured':>26}")
                continue
            real = [x[0] for x in v]
            cells.append(f"{statistics.median(real):6.2f} ms ({min(real):.2f}-{max(real):.2f})".rjust(26))
        print(f"{frame + ', ' + cores:30} " + " ".join(cells))
        for label, k, fmt in (("  CPU time, all threads", 1, "{:.2f} ms"), ("  shaded pixels per pixel", 2, "{:.3f}")):
            row = []
            for name in builds:
                v = found.get((threads, name, frame), [])
                row.append((fmt.format(statistics.median(x[k] for x in v)) if v else "-").rjust(26))
            print(f"{label:30} " + " ".join(row))
PY
