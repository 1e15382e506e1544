#!/usr/bin/env python3
"""Whether two viewer builds write the same --gif bytes: the bundled samples and the bench slides
through a few kinds of run (the size following the modes, a fixed size smaller than the pictures,
short frames, a picture shown for long), each on one CPU and on 4, old and new in turn.

Usage: bench/gif_same_bytes.py OLD_VIEWER NEW_VIEWER [--build DIR] [--cpu N] [--cpus LIST]
e.g.   bench/gif_same_bytes.py /tmp/old/viewer build/viewer --cpu 3 --cpus 4-7
"""
import argparse
import filecmp
import glob
import os
import shutil
import subprocess
import sys
import tempfile


def parse_args():
    parser = argparse.ArgumentParser(description="Whether two viewer builds write the same --gif bytes.")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--build", default="build", help="the build folder with samples/ and bench-slides/")
    parser.add_argument("--cpu", type=int, default=None, help="the CPU of the one-CPU runs (default: the last one)")
    parser.add_argument("--cpus", default=None, help="4 CPUs for the threaded runs, as taskset takes them")
    return parser.parse_args()


def runs(build):
    samples = sorted(glob.glob(os.path.join(build, "samples", "*.gif")))
    slides = sorted(glob.glob(os.path.join(build, "bench-slides", "*.gif")))
    if not samples or len(slides) != 50:
        sys.exit("gif_same_bytes: %s should hold samples/ and the 50 bench-slides/" % build)
    small = [p for p in samples if "320" in p or "16" in p] + [p for p in samples if "1k" in p]
    return [
        ("samples, the size following the modes", ["-k", "-w100", "-e"] + samples),
        ("samples at 800x600", ["--gif-size=800x600", "-k", "-w100", "-e"] + samples),
        ("samples at 320x240", ["--gif-size=320x240", "-k", "-w100", "-e"] + samples),
        ("small pictures, then larger, short frames", ["-k", "-w7", "-e"] + small),
        ("one picture shown for 20 minutes", ["-w1200", "-e", samples[0]]),
        ("the 50 slides", ["-k", "-w300", "-e"] + slides),
    ]


def main():
    args = parse_args()
    build = os.path.abspath(args.build)
    mine = sorted(os.sched_getaffinity(0))
    one = str(args.cpu if args.cpu is not None else mine[-1])
    four = args.cpus or ",".join(str(c) for c in mine[-4:])
    folder = tempfile.mkdtemp(prefix="gif_same_bytes_")
    here = os.path.join(folder, "start")   # the GIFs go beside it: those of the start folder are inputs
    os.makedirs(here)
    differ = 0
    try:
        for label, options in runs(build):
            for cpus in (one, four):
                files = []
                for name, viewer in (("old", args.old), ("new", args.new)):
                    gif = os.path.join(folder, name + ".gif")
                    if os.path.exists(gif):
                        os.remove(gif)
                    command = ["taskset", "-c", cpus, os.path.abspath(viewer), "--headless", "--gif=" + gif] + options
                    done = subprocess.run(command, cwd=here, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    if done.returncode != 0:
                        sys.exit("gif_same_bytes: %s ended with status %d: %s" % (
                            name, done.returncode, done.stderr.decode(errors="replace")))
                    files.append(gif)
                same = filecmp.cmp(files[0], files[1], shallow=False)
                differ += 0 if same else 1
                print("  %-9s %-44s CPUs %-8s %10d bytes" % ("the same" if same else "DIFFERENT", label, cpus,
                                                             os.path.getsize(files[1])))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
