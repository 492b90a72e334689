#!/usr/bin/env python3
"""Large inputs, read in many blocks (and read ahead): the fast and the plain
program must write the same bytes and exit with the same status, for a
file argument and for standard input, with each language preset.

Usage: large_inputs.py PROGRAM PLAIN_PROGRAM

The inputs are made here from a fixed seed, so a failure is repeatable.
They mix what matters at block boundaries: brackets and quotes, line feeds
with and without blanks before the next line, empty and blank-only lines,
long runs of blanks, tabs, carriage returns, escapes and dollars.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

PIECES = [
    b"(", b")", b"[", b"]", b"{", b"}", b"<", b">", b"'", b"`", b'"', b"$", b"$$",
    b"\\", b"\\\\", b"@", b"%", b"\n", b"\n\n", b"\n  \n", b"\n\t", b"\n    x",
    b"\r\n", b"\r", b"\t", b" " * 70, b" " * 2100, b"word ", b"it's ", b"``a''",
    b"\\{", b"\\(", b"\n.TH x\n", b"@{", b"@end ",
]


def make_input(seed, size):
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.7:
            out += b"text " * rng.randint(1, 12)
        out += rng.choice(PIECES)
    return bytes(out)


def run(program, args, path, stdin_data, prefix=()):
    command = list(prefix) + [program] + args
    if stdin_data is None:
        result = subprocess.run(command + [path], capture_output=True)
    else:
        result = subprocess.run(command, input=stdin_data, capture_output=True)
    return result.returncode, result.stdout, result.stderr


def processor_limits():
    """Ways to run: on every processor, and, where taskset exists, on one
    and on two (fewer threads read ahead, and the work is split otherwise)."""
    limits = [()]
    if shutil.which("taskset") and len(os.sched_getaffinity(0)) > 2:
        first = sorted(os.sched_getaffinity(0))[:2]
        limits += [("taskset", "-c", str(first[0])),
                   ("taskset", "-c", "%d,%d" % (first[0], first[1]))]
    return limits


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    fast, plain = sys.argv[1], sys.argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for seed, size in ((1, 3 << 20), (2, 5 << 20)):
            data = make_input(seed, size)
            path = os.path.join(work, "input-%d.txt" % seed)
            with open(path, "wb") as f:
                f.write(data)
            for preset in ([], ["-TeX"], ["-BibTeX"], ["-Lisp"], ["-Nroff"], ["-TeXinfo"],
                           ["-TeX", "-paragraph-reset"], ["-no-quote-check"]):
                for stdin_data in (None, data):
                    want = run(plain, preset, path, stdin_data)
                    for limit in processor_limits():
                        got = run(fast, preset, path, stdin_data, limit)
                        if got != want:
                            failures += 1
                            print("differs: seed %d, options %s, %s%s" % (
                                seed, " ".join(preset) or "(none)",
                                "file" if stdin_data is None else "stdin",
                                ", " + " ".join(limit) if limit else ""))
    if failures:
        sys.exit(1)
    print("large inputs: fast and plain reading agree")


if __name__ == "__main__":
    main()
