#!/usr/bin/env python3
"""compare.py - wall time of several pairscan builds on one input, interleaved.

Usage: bench/compare.py [--rounds N] [--preset=PRESET] [--flags=WORDS] FILE NAME=BINARY...

Each round runs every build once on FILE, in a new random order, with the
report sent to /dev/null, and the medians and quartiles over the rounds are
printed. On a machine whose speed drifts from minute to minute (a shared
virtual machine), builds timed in separate batches are compared with
different machines; interleaving them spreads the drift over all alike.
Pin the run with taskset to compare with a given number of processors.

Example:
  taskset -c 0-8 bench/compare.py --preset=-TeX --rounds 20 \\
      ~/.cache/pairscan-corpus/big/tex.txt head=build-bench/pairscan old=../old/build-bench/pairscan
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser(
        usage=__doc__.split("\n\n")[1].removeprefix("Usage: ").strip(),
        description=__doc__.split("\n\n", 2)[2], formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--preset", default="", help="written --preset=-TeX; none by default")
    parser.add_argument("--flags", default="", help='words after the preset, e.g. --flags="-syntax -strict"')
    parser.add_argument("file")
    parser.add_argument("builds", nargs="+", metavar="NAME=BINARY")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds wants a positive number")
    if not os.path.isfile(args.file):
        parser.error(f"no such file: {args.file}")
    builds = []
    for build in args.builds:
        name, sep, binary = build.partition("=")
        if not sep or not name or not os.access(binary, os.X_OK):
            parser.error(f"'{build}' is not NAME=BINARY with an executable BINARY")
        builds.append((name, binary))

    times = {name: [] for name, _ in builds}
    preset = ([args.preset] if args.preset else []) + args.flags.split()
    with open(os.devnull, "wb") as devnull:
        for _ in range(args.rounds):
            for name, binary in random.sample(builds, len(builds)):
                start = time.perf_counter()
                run = subprocess.run([binary, *preset, args.file], stdout=devnull,
                                     stderr=devnull, check=False)
                times[name].append(time.perf_counter() - start)
                # Status 1 means that delimiters were reported.
                if run.returncode not in (0, 1):
                    sys.exit(f"compare.py: {binary} exited with status {run.returncode}")

    width = max(len(name) for name, _ in builds)
    print(f"{'build':{width}}  median ms      q1      q3   ({args.rounds} rounds, "
          f"{os.path.basename(args.file)} {args.preset or '(no preset)'}{' ' + args.flags if args.flags else ''})")
    for name, _ in builds:
        ordered = sorted(times[name])
        q1 = ordered[len(ordered) // 4]
        q3 = ordered[(3 * len(ordered)) // 4]
        print(f"{name:{width}}  {statistics.median(ordered) * 1000:9.1f} "
              f"{q1 * 1000:7.1f} {q3 * 1000:7.1f}")


if __name__ == "__main__":
    main()
