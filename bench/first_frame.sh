#!/bin/sh
# The launch to the first frame shown of "01_Start" in a real window, cold and warm, beside
# a trivial SDL2 + OpenGL program that opens a window and shows one cleared frame.
#   cold: a new data folder and an empty driver shader cache (a player's very first start);
#   warm: both as one earlier launch left them (a returning player).
# Each figure is the median of interleaved runs (range beside it), wall time and the CPU
# time (user and system, every thread's) of a launch that stops after its first frame.
#   bench/first_frame.sh [BUILD_DIR [BEFORE_BUILD_DIR]]
# With a second build folder both run, interleaved, the order turned every other round.
# QH_BENCH_RUNS (default 7) sets the rounds. Without a display it runs under a private Xvfb.
set -eu
exec "$(dirname "$0")/../scripts/with-xvfb" python3 - "$@" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

builds = sys.argv[1:3] or ["build"]
runs = int(os.environ.get("QH_BENCH_RUNS", "7"))
work = tempfile.mkdtemp(prefix="qh-first-frame-")

TRIVIAL = r"""
#include <SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* w = SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, SDL_WINDOW_OPENGL);
  if (!w || !SDL_GL_CreateContext(w)) return 1;
  glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  fprintf(stderr, "window: first frame shown\n");
  SDL_Quit();
  return 0;
}
"""

def build_trivial():
    src = os.path.join(work, "trivial.c")
    exe = os.path.join(work, "trivial")
    with open(src, "w") as f:
        f.write(TRIVIAL)
    try:
        flags = subprocess.run(["sdl2-config", "--cflags", "--libs"], capture_output=True, text=True, check=True).stdout.split()
        subprocess.run(["cc", "-O2", src, "-o", exe, *flags, "-lepoxy"], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return exe

def command(program, data):
    if os.path.basename(program) == "trivial":
        return [program]
    return [program, "--scene", "01_Start", "--frames", "1", "--verbose", "--data-dir", data]

def launch(program, data, shader_cache):
    """(ms to the line that says the first frame was shown, CPU ms of the whole launch)."""
    env = dict(os.environ, MESA_SHADER_CACHE_DIR=shader_cache)
    t0 = time.monotonic()
    p = subprocess.Popen(command(program, data), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    shown = None
    for line in p.stderr:
        if shown is None and line.strip() == "window: first frame shown":
            shown = (time.monotonic() - t0) * 1000.0
    p.stderr.close()
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        return None, None
    return shown, (usage.ru_utime + usage.ru_stime) * 1000.0

programs = [os.path.join(b, "quickhands") for b in builds]
labels = ["now", "before"] if len(builds) == 2 else ["now"]
names = {p: f"{label} ({b})" for p, label, b in zip(programs, labels, builds)}
trivial = build_trivial()
if trivial:
    programs.append(trivial)
    names[trivial] = "trivial SDL2+GL"

# Warm: one folder and shader cache per program, filled by a first launch.
warm = {}
for p in programs:
    d = tempfile.mkdtemp(dir=work)
    cache = tempfile.mkdtemp(dir=work)
    launch(p, d, cache)
    warm[p] = (d, cache)

results = {}
def add(key, value):
    if value is not None:
        results.setdefault(key, []).append(value)

for i in range(runs):
    order = programs if i % 2 == 0 else programs[::-1]
    for p in order:
        d, cache = tempfile.mkdtemp(dir=work), tempfile.mkdtemp(dir=work)
        shown, cpu = launch(p, d, cache)
        shutil.rmtree(d, ignore_errors=True)
        shutil.rmtree(cache, ignore_errors=True)
        add(("cold", "wall", p), shown)
        add(("cold", "cpu", p), cpu)
        shown, cpu = launch(p, *warm[p])
        add(("warm", "wall", p), shown)
        add(("warm", "cpu", p), cpu)

def cell(key):
    v = results.get(key)
    if not v:
        return "not measured"
    return f"{statistics.median(v):.0f} ms ({min(v):.0f}-{max(v):.0f})"

rows = [(f"{mode}: first frame shown" if what == "wall" else f"{mode}: CPU time of the launch", mode, what)
        for mode in ("cold", "warm") for what in ("wall", "cpu")]
width = max(len(r[0]) for r in rows)
heads = [names[p] for p in programs]
cw = max(18, max(len(h) for h in heads))
with open("/proc/loadavg") as f:
    load = f.read().split()[0]
print(f'"01_Start" in a window, {runs} interleaved rounds, load {load}; aim: warm first frame <= 150 ms')
print(f"{'figure':<{width}}  " + "  ".join(f"{h:>{cw}}" for h in heads))
for label, mode, what in rows:
    print(f"{label:<{width}}  " + "  ".join(f"{cell((mode, what, p)):>{cw}}" for p in programs))
shutil.rmtree(work, ignore_errors=True)
PY
