#!/usr/bin/env python3
"""End-to-end cases: run the real binary as a separate process and compare
exact bytes on stdout and stderr and the exit status.

Usage: e2e.py BINARY [FILTER]

Each case module (e2e_*_cases.py beside this script) defines CASES, a list of
dicts with the keys:
  name    unique name of the case
  args    list of command-line words after the program name (bytes or str)
  stdin   bytes fed to standard input (default: empty)
  files   dict of file name -> bytes, created in a fresh working directory
          (names may contain '/', folders are made); a value of None makes
          a folder
  stdout  expected bytes on standard output
  stderr  expected bytes on standard error; the placeholder {prog} is the
          program name as invoked (the first word, argv[0])
  status  expected exit status
  check_files  optional dict of file name -> expected bytes after the run
  stdout_file  optional path (relative to the working directory, or a device
          such as /dev/full) opened for writing as standard output; stdout is
          then not compared
  closed_fds  optional list of the standard descriptors (0, 1, 2) that are
          closed when the program starts; what it would have written there
          is then empty
A case may also define 'argv0' to invoke the program under another name.
"""
import glob
import importlib.util
import os
import subprocess
import sys
import tempfile


def load_cases(here):
    # Case modules share helpers that live beside them.
    sys.path.insert(0, here)
    cases = []
    for path in sorted(glob.glob(os.path.join(here, "e2e_*_cases.py"))):
        module_spec = importlib.util.spec_from_file_location(
            os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(module)
        for case in module.CASES:
            case.setdefault("module", os.path.basename(path))
            cases.append(case)
    return cases


def as_bytes(value):
    return value.encode() if isinstance(value, str) else value


def run_case(binary, case):
    with tempfile.TemporaryDirectory() as work:
        for name, content in case.get("files", {}).items():
            path = os.path.join(work, name)
            if content is None:
                os.makedirs(path, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(as_bytes(content))
        argv0 = case.get("argv0", binary)
        words = [as_bytes(w) for w in case.get("args", [])]
        stdout_file = case.get("stdout_file")
        out = (open(os.path.join(work, stdout_file), "wb")
               if stdout_file else subprocess.PIPE)
        closed = case.get("closed_fds", [])

        def close_descriptors():
            for fd in closed:
                os.close(fd)

        try:
            proc = subprocess.run(
                [as_bytes(argv0)] + words,
                executable=binary,
                input=as_bytes(case.get("stdin", b"")),
                stdout=out,
                stderr=subprocess.PIPE,
                cwd=work,
                timeout=120,
                preexec_fn=close_descriptors if closed else None,
            )
        finally:
            if stdout_file:
                out.close()
        problems = []
        expected_err = as_bytes(case.get("stderr", b"")).replace(
            b"{prog}", as_bytes(argv0))
        expected_out = as_bytes(case.get("stdout", b"")).replace(
            b"{prog}", as_bytes(argv0))
        if not stdout_file and proc.stdout != expected_out:
            problems.append("stdout\n  expected %r\n  got      %r" %
                            (expected_out, proc.stdout))
        if proc.stderr != expected_err:
            problems.append("stderr\n  expected %r\n  got      %r" %
                            (expected_err, proc.stderr))
        if proc.returncode != case.get("status", 0):
            problems.append("status: expected %d, got %d" %
                            (case.get("status", 0), proc.returncode))
        for name, content in case.get("check_files", {}).items():
            path = os.path.join(work, name)
            got = open(path, "rb").read() if os.path.exists(path) else None
            if got != as_bytes(content):
                problems.append("file %s\n  expected %r\n  got      %r" %
                                (name, as_bytes(content), got))
        return problems


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: e2e.py BINARY [FILTER]")
    binary = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2] if len(sys.argv) > 2 else ""
    here = os.path.dirname(os.path.abspath(__file__))
    cases = [c for c in load_cases(here) if wanted in c["name"]]
    names = set()
    failed = 0
    for case in cases:
        if case["name"] in names:
            sys.exit("duplicate case name: " + case["name"])
        names.add(case["name"])
        problems = run_case(binary, case)
        if problems:
            failed += 1
            print("FAIL %s (%s)" % (case["name"], case["module"]))
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
