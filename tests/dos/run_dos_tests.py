#!/usr/bin/python3
"""The DOS executables checked in dosbox, screen for screen against the emulated PC.

First the harness's self-test with its own small DOS program (which also learns dosbox's
glyphs), then, when the DOS executables are given and exist, every case of cases.py with each
executable against the Linux executable of the same instruction-set level. Exits 0 when all
pass, 1 on a failure, 77 (skipped) with a line saying why when dosbox, Xvfb, xdotool or nasm is
not installed, unless --require is given."""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import cases  # noqa: E402
import dosbox  # noqa: E402
import run_cases  # noqa: E402
import screens  # noqa: E402
import selftest  # noqa: E402

SKIPPED = 77
TOOLS = ("dosbox", "Xvfb", "xdotool", "nasm")
# Each DOS executable and the Linux executable of the same instruction-set level.
PAIRS = (("VIEWER.EXE", "viewer"), ("VIEW186.EXE", "viewer186"))


def parse():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the Linux build (viewer, viewer186)")
    parser.add_argument("--dos", help="the folder of VIEWER.EXE and VIEW186.EXE")
    parser.add_argument("--jobs", type=int, default=2, help="cases run at once")
    parser.add_argument("--case", action="append", help="run only the cases named")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--require", action="store_true", help="fail rather than skip")
    return parser.parse_args()


def work_folder():
    """A folder whose path DOS shows as it is: the emulated PC's power-on line shows it. Under
    /var/tmp, which changes less than /tmp, since dosbox sees the whole host as C:."""
    for number in range(os.getpid() % 90000, 100000):
        path = "/var/tmp/dos%05d" % number
        try:
            os.mkdir(path)
            return path
        except FileExistsError:
            continue
    raise RuntimeError("no work folder")


def run_self_test(work):
    program = os.path.join(work, "DOSTEST.COM")
    subprocess.run(["nasm", "-f", "bin", "-o", program, os.path.join(HERE, "selftest.asm")],
                   check=True)
    display = dosbox.Display()
    try:
        fonts = selftest.run_self_test(display, os.path.join(work, "self"), program)
    finally:
        display.close()
    return program, fonts


def main():
    options = parse()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("dos tests: skipped, %s not installed (scripts/setup installs them)" %
              " ".join(missing))
        return 1 if options.require else SKIPPED
    started = time.monotonic()
    work = work_folder()
    status = 0
    try:
        try:
            program, theirs = run_self_test(work)
        except selftest.Failure as failure:
            print("dos tests: self-test FAILED: %s" % failure)
            return 1
        print("dos tests: self-test passed (keys, captures, exit codes, Ctrl-Break, screens, fonts)")
        if options.dos:
            status = run_all(options, work, program, theirs)
    finally:
        if options.keep or status:
            print("dos tests: work folder %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("dos tests: %.0f s" % (time.monotonic() - started))
    return status


def run_all(options, work, program, theirs):
    source = os.path.join(options.build, "generated", "console_fonts.cpp")
    fonts = {height: screens.read_font(source, height) for height in (8, 14, 16)}
    compare = run_cases.Comparison(fonts, theirs, program)
    pictures = os.path.join(work, "pics")
    run_cases.make_pictures(pictures, os.path.join(options.build, "samples"))
    chosen = [c for c in cases.CASES if not options.case or c.name in options.case]
    jobs = []
    for level, (exe_name, viewer_name) in enumerate(PAIRS):
        exe = os.path.join(options.dos, exe_name)
        if not os.path.exists(exe):
            print("dos tests: FAILED, no %s" % exe)
            return 1
        viewer = os.path.abspath(os.path.join(options.build, viewer_name))
        for number, case in enumerate(chosen):
            folder = os.path.join(work, "v%d" % level, "c%02d" % number)
            jobs.append((case, exe, viewer, folder))
    displays = [dosbox.Display() for _ in range(options.jobs)]
    free = list(displays)
    failed = 0

    def one(job):
        display = free.pop()
        try:
            os.makedirs(job[3])
            return run_cases.run_case(job[0], job[1], job[2], job[3], pictures, compare, display)
        except Exception as error:  # a harness fault fails the case, not the whole run
            return ["harness: %r" % error]
        finally:
            free.append(display)

    try:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for job, failures in zip(jobs, pool.map(one, jobs)):
                name = "%s %s" % (os.path.basename(job[1]), job[0].name)
                known = job[0].known
                if failures and known and not failures[0].startswith("harness:"):
                    print("KNOWN %s (%s): %s" % (name, job[3], known))
                elif failures:
                    failed += 1
                    print("FAIL %s (%s)" % (name, job[3]))
                else:
                    print("ok   %s%s" % (name, " (the known fault did not show)" if known else ""))
                for failure in failures:
                    print("     " + failure)
    finally:
        for display in displays:
            display.close()
    print("dos tests: %d of %d cases failed" % (failed, len(jobs)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
