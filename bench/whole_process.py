#!/usr/bin/env python3
"""Whole-process benchmark of the viewer, each figure against a peer run in the same session.

Every comparison runs its two commands in turn, A B A B ..., as whole processes on one CPU (the
script puts itself under taskset, and the commands inherit the CPU), and reports the median wall
time, the median CPU time (user + system), the peak memory (maximum resident set) and the ratio
of the medians:

  show and exit   viewer --headless -r on a 1024x768 photograph-like picture  vs  giftext -r
  snapshots       the same with --snapshots                                   vs  without
  slide show      viewer --headless -k -w0 -e over 50 pictures, in pictures
                  per second                                                  vs  giflib decoding
                                                                                  the 50 files in
                                                                                  one process
  big parent      show and exit started in a folder whose parent holds 20 000
                  files                                                       vs  one whose parent
                                                                                  is empty
  --gif           viewer --headless -k -w300 -e over the 50 pictures with
                  --gif (a frame per picture: the delay passes on the virtual
                  clock)                                                      vs  without; and the
                                                                                  GIF's size against
                                                                                  the 50 files'
                  the same pair again with the processes allowed 4 CPUs and
                  all the CPUs the script was started with (the frames are
                  encoded on as many threads)
  file list       viewer --headless started in a folder of 484 GIFs: from
                  the start to the file list on screen (and the Break that
                  ends it at its first wait for a key)                        vs  ls of the folder,
                                                                                  its output to a
                                                                                  pipe
The viewer loads SDL2 only when it opens a window and libpng only when it writes a PNG, so the
headless runs measured here bring in none of the window's libraries, and only the snapshot runs
libpng.

With --old DIR (the build folder of another version), the viewer of that build runs against this
build's first, A B alternated the same way, in a show and exit and in the slide show: before and
after a change, in one run.

Usage: bench/whole_process.py [--build DIR] [--old DIR [--old-only]] [--runs N] [--cpu N]
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PINNED = "WHOLE_PROCESS_PINNED"
ALL_CPUS = "WHOLE_PROCESS_ALL_CPUS"   # the CPUs the script was started with, before it pinned itself


def parse_args():
    parser = argparse.ArgumentParser(description="Whole-process benchmark of the viewer.")
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=21, help="A B pairs per comparison (default: 21)")
    parser.add_argument("--cpu", type=int, default=None, help="the CPU to pin to (default: the last one)")
    parser.add_argument("--old", default=None, help="another version's build folder, run against this one")
    parser.add_argument("--old-only", action="store_true", help="with --old: only the runs against it")
    return parser.parse_args()


def pin(cpu):
    """Runs this script again under taskset on one CPU, unless it already is."""
    if os.environ.get(PINNED):
        return
    if shutil.which("taskset") is None:
        sys.exit("whole_process: taskset is missing (Debian package util-linux)")
    os.environ[PINNED] = "1"
    os.environ[ALL_CPUS] = ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    os.execvp("taskset", ["taskset", "-c", str(cpu), sys.executable] + sys.argv)


def spawn(command):
    """One run of command with its output dropped, or read from a pipe to its end for a command
    that starts with "|": (wall s, the child's resource usage)."""
    piped = command[0] == "|"
    if piped:
        command = command[1:]
    with open(os.devnull, "wb") as null:
        if piped:
            reader, writer = os.pipe()
        start = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, writer if piped else null.fileno(), 1)])
        if piped:
            os.close(writer)
            while os.read(reader, 65536):
                pass
            os.close(reader)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("whole_process: %s ended with status %d" % (" ".join(command), code))
    return wall, usage


def run(command):
    """One timed run: (wall s, CPU s)."""
    wall, usage = spawn(command)
    return wall, usage.ru_utime + usage.ru_stime


def list_folder(build):
    """A folder of 484 small GIFs (copies of one sample) for the file list against ls."""
    folder = tempfile.mkdtemp(prefix="whole_process_list_")
    with open(os.path.join(build, "samples", "draw320.gif"), "rb") as f:
        picture = f.read()
    for i in range(1, 485):
        with open(os.path.join(folder, "pic%03d.gif" % i), "wb") as f:
            f.write(picture)
    return folder


def peak_memory(command):
    """The peak resident memory of command in KiB. A process started straight from this script
    inherits the script's own high-water mark across exec, so it starts through a small program:
    /usr/bin/time, else taskset (whose own 1.5 MiB then sets the floor)."""
    command = command[1:] if command[0] == "|" else command
    if os.path.exists("/usr/bin/time"):
        with tempfile.NamedTemporaryFile("r") as out:
            spawn(["/usr/bin/time", "-f", "%M", "-o", out.name] + command)
            return int(out.read().split()[-1])
    return spawn([shutil.which("taskset"), "-c", str(os.sched_getaffinity(0).pop())] + command)[1].ru_maxrss


class Figures:
    def __init__(self, label, command, before=None):
        self.label, self.walls, self.cpus = label, [], []
        self.rss = 0
        for _ in range(3):
            if before:
                before()
            self.rss = max(self.rss, peak_memory(command))

    def add(self, sample):
        self.walls.append(sample[0])
        self.cpus.append(sample[1])

    def wall(self):
        return statistics.median(self.walls)

    def line(self):
        return "  %-44s %9.2f ms %9.2f ms %8.1f MiB" % (
            self.label, self.wall() * 1e3, statistics.median(self.cpus) * 1e3, self.rss / 1024)


def compare(title, a_label, a, b_label, b, runs, per_second=0, before_a=None):
    """Runs a and b in turn runs times each and prints their medians and ratio; before_a, when
    given, is called before each run of a, outside its time."""
    first, second = Figures("A " + a_label, a, before_a), Figures("B " + b_label, b)   # also warms the page cache
    for _ in range(runs):
        if before_a:
            before_a()
        first.add(run(a))
        second.add(run(b))
    print(title)
    print("  %-44s %12s %12s %12s" % ("", "wall", "CPU", "peak RSS"))
    print(first.line())
    print(second.line())
    ratio = first.wall() / second.wall()
    print("  A / B                                        %8.2fx" % ratio)
    if per_second:
        print("  A: %.0f pictures per second, B: %.0f" % (per_second / first.wall(), per_second / second.wall()))
    print()
    return ratio


def make_parents(picture):
    """A folder big/ of 20 000 files and an empty/ one, each with start/a.gif inside."""
    root = tempfile.mkdtemp(prefix="whole_process_parents_")
    for kind in ("big", "empty"):
        os.makedirs(os.path.join(root, kind, "start"))
        shutil.copy(picture, os.path.join(root, kind, "start", "a.gif"))
    for i in range(20000):
        open(os.path.join(root, "big", "picture number %05d of the holiday.gif" % i), "wb").close()
    return root


def record_gif(name, viewer, slides, folder, runs):
    """The slide show with a 3 s delay, with and without --gif, on one CPU and then with 4 and with
    all of them (both commands under taskset); prints the GIF's size too."""
    gif = os.path.join(folder, "show.gif")
    show = [viewer, "--headless", "-k", "-w300", "-e"] + slides
    record = show[:2] + ["--gif=" + gif] + show[2:]

    def remove_gif():   # the viewer writes no output over a GIF picture, its own last one included
        if os.path.exists(gif):
            os.remove(gif)

    ratio = compare("--gif: the slide show over 50 pictures, each a frame of 3 s, with and without --gif",
                    name + " --gif -k -w300 -e", record, name + " without", show, runs, before_a=remove_gif)
    inputs = sum(os.path.getsize(path) for path in slides)
    print("  GIF %d bytes, the 50 pictures %d bytes: %.2fx\n" % (os.path.getsize(gif), inputs,
                                                                os.path.getsize(gif) / inputs))
    cpus = [int(c) for c in os.environ.get(ALL_CPUS, "").split(",") if c]
    ratios = [("%s slide show with --gif / without, 1 CPU" % name, ratio)]
    for count in sorted({min(4, len(cpus)), len(cpus)}):
        if count < 2:
            continue
        allowed = ["taskset", "-c", ",".join(str(c) for c in cpus[-count:])]
        allowed[0] = shutil.which("taskset")
        ratios.append(("%s slide show with --gif / without, %d CPUs" % (name, count), compare(
            "--gif: the same with the processes allowed %d CPUs (wall and CPU of all threads)" % count,
            name + " --gif, %d CPUs" % count, allowed + record, name + " without, %d CPUs" % count,
            allowed + show, runs, before_a=remove_gif)))
    return ratios


def old_against_new(old, viewer, picture, slides, runs):
    """The other build's viewer (A) against this build's (B): show and exit, and the slide show."""
    if not os.path.exists(old):
        sys.exit("whole_process: %s is missing" % old)
    return [
        ("old / new show and exit (wall, A / B)", compare(
            "old against new: show and exit (%s)" % os.path.basename(picture),
            "old --headless -r", [old, "--headless", "-r", picture],
            "new --headless -r", [viewer, "--headless", "-r", picture], runs)),
        ("old / new slide show of 50 (wall, A / B)", compare(
            "old against new: the slide show over 50 pictures",
            "old --headless -k -w0 -e", [old, "--headless", "-k", "-w0", "-e"] + slides,
            "new --headless -k -w0 -e", [viewer, "--headless", "-k", "-w0", "-e"] + slides, runs,
            per_second=len(slides))),
    ]


def main():
    args = parse_args()
    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    pin(cpu)
    build = os.path.abspath(args.build)
    picture = os.path.join(build, "samples", "photo1k.gif")
    slides = sorted(glob.glob(os.path.join(build, "bench-slides", "*.gif")))
    giflib_decode = os.path.join(build, "bench", "giflib_decode")
    viewers = [("viewer", os.path.join(build, "viewer"))]
    for path in [picture, giflib_decode, viewers[0][1]]:
        if not os.path.exists(path):
            sys.exit("whole_process: %s is missing: build the project with the benchmarks first" % path)
    if len(slides) != 50:
        sys.exit("whole_process: %s/bench-slides should hold 50 pictures" % build)
    giftext = shutil.which("giftext")

    print("whole-process benchmark: %d A B pairs each, pinned to CPU %d; medians (wall, CPU = user +"
          " system), peak RSS the largest of 3 runs\n" % (args.runs, cpu))
    snapshots = tempfile.mkdtemp(prefix="whole_process_")
    parents = make_parents(picture)
    folder = list_folder(build)
    results = []
    try:
        if args.old:
            results.extend(old_against_new(os.path.join(os.path.abspath(args.old), "viewer"), viewers[0][1],
                                           picture, slides, args.runs))
        for name, viewer in [] if args.old and args.old_only else viewers:
            show = [viewer, "--headless", "-r", picture]
            if giftext:
                results.append(("%s show and exit / giftext -r" % name, compare(
                    "show and exit, 1024x768 photograph-like picture (%s)" % os.path.basename(picture),
                    name + " --headless -r", show, "giftext -r", [giftext, "-r", picture], args.runs)))
            else:
                print("whole_process: giftext is missing (Debian package giflib-tools); show and exit skipped\n")
            snap = [viewer, "--headless", "--snapshots=" + snapshots, "-r", picture]
            results.append(("%s with --snapshots / without" % name, compare(
                "snapshots: the same run with and without --snapshots",
                name + " --snapshots", snap, name + " without", show, args.runs)))
            results.append(("%s slide show of 50 / giflib" % name, compare(
                "slide show over 50 pictures (bench-slides), one process each",
                name + " --headless -k -w0 -e", [viewer, "--headless", "-k", "-w0", "-e"] + slides,
                "giflib_decode (DGifGetLine)", [giflib_decode] + slides, args.runs, per_second=len(slides))))
            started = {kind: ["env", "-C", os.path.join(parents, kind, "start"), viewer, "--headless", "-r", "a.gif"]
                       for kind in ("big", "empty")}
            started = {kind: [shutil.which(command[0])] + command[1:] for kind, command in started.items()}
            results.append(("%s next to 20 000 files / next to none" % name, compare(
                "show and exit started in a folder whose parent holds 20 000 files, and an empty one's",
                name + " in big/start", started["big"], name + " in empty/start", started["empty"], args.runs)))
            results.extend(record_gif(name, viewer, slides, snapshots, args.runs))
            # Both start in the folder: the viewer shows the file list of the folder it starts in.
            here = os.getcwd()
            os.chdir(folder)
            try:
                results.append(("%s file list of 484 / ls" % name, compare(
                    "file list: start to the list of 484 GIFs on screen, against ls of the folder to a pipe",
                    name + " --headless (file list, Break)", [viewer, "--headless"],
                    "ls | (read to its end)", ["|", shutil.which("ls")], args.runs)))
            finally:
                os.chdir(here)
    finally:
        shutil.rmtree(snapshots, ignore_errors=True)
        shutil.rmtree(parents, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)
    print("ratios")
    for label, ratio in results:
        print("  %-52s %6.2fx" % (label, ratio))


if __name__ == "__main__":
    main()
