#!/usr/bin/env python3
"""The --gif figures of two viewer builds, alternated in one run so that both see the same machine.

  peak memory   viewer --headless --gif -k -w300 -e over N pictures (N = 50, 200, 400: the 50
                bench slides in turn), pinned to one CPU, then allowed 4 CPUs and every CPU: the
                peak resident set, the largest of 3 runs, old and new, and whether both wrote the
                same bytes
  --gif / without
                the same slide show over the 50 pictures with --gif and without, on one CPU and
                with the processes allowed 4 CPUs: OLD with, OLD without, NEW with, NEW without in
                turn, the median wall time of each and the ratio with / without of each build

Usage: bench/gif_figures.py OLD_VIEWER NEW_VIEWER [--build DIR] [--runs N] [--cpu N] [--cpus LIST]
e.g.   bench/gif_figures.py /tmp/old/viewer build/viewer --cpus 10-13
"""
import argparse
import filecmp
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def parse_args():
    parser = argparse.ArgumentParser(description="The --gif figures of two viewer builds, alternated.")
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--build", default="build", help="the build folder with bench-slides/ (default: build)")
    parser.add_argument("--runs", type=int, default=15, help="turns of each comparison (default: 15)")
    parser.add_argument("--cpu", type=int, default=None, help="the CPU of the one-CPU runs (default: the last one)")
    parser.add_argument("--cpus", default=None, help="4 CPUs for the threaded runs, as taskset takes them "
                        "(default: the last 4 this script may use)")
    return parser.parse_args()


def run(command, cwd):
    """One run's wall time in seconds; a run that fails ends the script. The GIF of a run before
    goes first: the viewer never writes over a GIF."""
    for arg in command:
        if arg.startswith("--gif=") and os.path.exists(arg[len("--gif="):]):
            os.remove(arg[len("--gif="):])
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("gif_figures: %s ended with status %d: %s" % (" ".join(command[:4]), done.returncode,
                                                              done.stderr.decode(errors="replace")))
    return wall


def peak_kib(command, cwd):
    """The peak resident set of command in KiB, through /usr/bin/time."""
    with tempfile.NamedTemporaryFile("r") as out:
        run(["/usr/bin/time", "-f", "%M", "-o", out.name] + command, cwd)
        return int(out.read().split()[-1])


def show(viewer, slides, gif=None):
    options = ["--gif=" + gif] if gif else []
    return [os.path.abspath(viewer), "--headless"] + options + ["-k", "-w300", "-e"] + slides


def memory(builds, slides, one_cpu, label, folder, out):
    print("peak memory of --gif over N pictures of 1024x768, %s (largest of 3 runs)" % label)
    print("  %6s %12s %12s  %s" % ("N", "old", "new", "bytes"))
    for count in (50, 200, 400):
        pictures = [slides[i % len(slides)] for i in range(count)]
        peaks, files = {}, {}
        for name, viewer in builds:
            files[name] = os.path.join(out, name + ".gif")
            command = one_cpu + show(viewer, pictures, files[name])
            peaks[name] = max(peak_kib(command, folder) for _ in range(3))
        same = "the same" if filecmp.cmp(files["old"], files["new"], shallow=False) else "DIFFERENT"
        print("  %6d %9.1f MiB %9.1f MiB  %s" % (count, peaks["old"] / 1024, peaks["new"] / 1024, same))
    print()


def ratios(builds, slides, cpus, label, folder, out, runs):
    gif = os.path.join(out, "ratio.gif")
    commands = []
    for name, viewer in builds:
        commands.append((name + " with", cpus + show(viewer, slides, gif)))
        commands.append((name + " without", cpus + show(viewer, slides)))
    walls = {name: [] for name, _ in commands}
    for _ in range(runs):
        for name, command in commands:
            walls[name].append(run(command, folder))
    medians = {name: statistics.median(values) for name, values in walls.items()}
    print("--gif / without over %d pictures, %s (%d turns, median wall)" % (len(slides), label, runs))
    for name, _ in builds:
        print("  %-4s with %8.1f ms  without %8.1f ms  ratio %5.2fx" % (
            name, medians[name + " with"] * 1e3, medians[name + " without"] * 1e3,
            medians[name + " with"] / medians[name + " without"]))
    print()


def main():
    args = parse_args()
    slides = sorted(glob.glob(os.path.join(os.path.abspath(args.build), "bench-slides", "*.gif")))
    if len(slides) != 50:
        sys.exit("gif_figures: %s/bench-slides should hold 50 pictures" % args.build)
    taskset = shutil.which("taskset")
    if taskset is None or not os.path.exists("/usr/bin/time"):
        sys.exit("gif_figures: taskset (util-linux) and /usr/bin/time (time) are needed")
    mine = sorted(os.sched_getaffinity(0))
    four = args.cpus or ",".join(str(c) for c in mine[-4:])
    one = str(args.cpu if args.cpu is not None else mine[-1])
    builds = [("old", args.old), ("new", args.new)]
    # the GIFs go to a folder of their own: those of the folder a run starts in are its inputs
    folder = tempfile.mkdtemp(prefix="gif_figures_")
    here = os.path.join(folder, "start")
    out = os.path.join(folder, "out")
    os.makedirs(here)
    os.makedirs(out)
    try:
        memory(builds, slides, [taskset, "-c", one], "one CPU (%s)" % one, here, out)
        memory(builds, slides, [taskset, "-c", four], "4 CPUs (%s)" % four, here, out)
        memory(builds, slides, [], "every CPU (%d)" % len(mine), here, out)
        ratios(builds, slides, [taskset, "-c", one], "one CPU (%s)" % one, here, out, args.runs)
        ratios(builds, slides, [taskset, "-c", four], "4 CPUs (%s)" % four, here, out, args.runs)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
