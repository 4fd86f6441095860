# What the window benchmarks share: a build folder's game, and a data folder that one short
# launch has already filled (baked art, program cache), as a returning player's is.
import os, subprocess, tempfile


def game(build):
    return os.path.join(build, "quickhands")


def warm_folder(work, build):
    d = tempfile.mkdtemp(dir=work)
    subprocess.run([game(build), "--frames", "2", "--data-dir", d], capture_output=True)
    return d
