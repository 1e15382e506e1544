#!/usr/bin/env python3
"""Two builds of one Google Benchmark program against each other, run in turn A B A B ... on one
CPU, so that both see the same machine. For every benchmark it prints the median of its "MP/s"
counter (or of its time where it has none) in A and in B, the spread (lowest and highest) and the
ratio B / A of the medians.

Usage: bench/alternate.py A_BINARY B_BINARY [--runs N] [--cpu N] [--filter REGEX]
e.g.   bench/alternate.py /tmp/old/gif_bench build/bench/gif_bench --filter '^ours/'
"""
import argparse
import os
import re
import statistics
import subprocess

LINE = re.compile(r"^(\S.*?)\s{2,}([\d.]+) (ns|us|ms|s)\s+[\d.]+ (?:ns|us|ms|s)\s+\d+(.*)$")
ANSI = re.compile(r"\x1b\[[0-9;]*m")
RATE = re.compile(r"([\d.]+)([kMG]?)/s")
SCALE = {"": 1, "k": 1e3, "M": 1e6, "G": 1e9}
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}


def figures(binary, cpu, flt, min_time):
    """One run of binary: {benchmark: (value, is_rate)}."""
    command = ["taskset", "-c", str(cpu), binary, "--benchmark_color=false", "--benchmark_min_time=%s" % min_time]
    if flt:
        command.append("--benchmark_filter=" + flt)
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    found = {}
    for line in ANSI.sub("", out).splitlines():
        m = LINE.match(line)
        if not m:
            continue
        rate = RATE.search(m.group(4))
        if rate:
            found[m.group(1).strip()] = (float(rate.group(1)) * SCALE[rate.group(2)], True)
        else:
            found[m.group(1).strip()] = (float(m.group(2)) * UNIT[m.group(3)], False)
    return found


def main():
    parser = argparse.ArgumentParser(description="Two builds of a benchmark, alternated.")
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--filter", default="")
    parser.add_argument("--min-time", default="0.2")
    args = parser.parse_args()
    runs = {"a": {}, "b": {}}
    for _ in range(args.runs):
        for side, binary in (("a", args.a), ("b", args.b)):
            for name, value in figures(binary, args.cpu, args.filter, args.min_time).items():
                runs[side].setdefault(name, []).append(value)
    print("%d runs each, A B alternated on CPU %d; medians, [lowest highest]" % (args.runs, args.cpu))
    print("  %-36s %24s %24s %8s" % ("benchmark", "A", "B", "B / A"))
    for name, values in runs["a"].items():
        if name not in runs["b"]:
            continue
        a = [v for v, _ in values]
        b = [v for v, _ in runs["b"][name]]
        is_rate = values[0][1]
        ratio = statistics.median(b) / statistics.median(a)
        if not is_rate:
            ratio = 1 / ratio   # a time: B / A as speed
        show = (lambda v: "%.4g" % v) if is_rate else (lambda v: "%.3f ms" % (v * 1e3))
        print("  %-36s %8s [%s %s] %8s [%s %s] %7.2fx" % (
            name, show(statistics.median(a)), show(min(a)), show(max(a)),
            show(statistics.median(b)), show(min(b)), show(max(b)), ratio))
    print("rates as the benchmark prints them; for times the ratio is A's time over B's (above 1: B is faster)")


if __name__ == "__main__":
    main()
