"""End-to-end cases for the files in examples/: every example is checked
with its language preset, and the report must be exactly the one kept
beside it in examples/NAME.expected.

The inputs and the expected reports are read from the repository when this
module is loaded, so editing an example and its .expected file is all it
takes to change a case. Each input is copied into the working directory
under the same relative name, examples/NAME, so that the file label in the
report is the one in the .expected file. The exit status is derived from
the expected report: 1 when it holds a counted line (stack overflow,
underflow, mismatch, or an unmatched delimiter named in quotes), else 0.
Each example is checked again with -strict, where a listed opener is a
counted line too.
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(os.path.dirname(HERE), "examples")

# (preset, file name) for every example
EXAMPLE_FILES = [
    ("-TeX", "thesis.tex"),
    ("-BibTeX", "refs.bib"),
    ("-Lisp", "init.el"),
    ("-Nroff", "tool.1"),
    ("-Scribe", "report.mss"),
    ("-TeXinfo", "manual.texi"),
]

# A report line that adds to the error count. The listing lines at the end
# of a unit ("unmatched delimiter (" with a bare delimiter), the summary,
# the math notes and the pushback warning do not.
COUNTED = re.compile(
    rb"^[^\n]*:(?:delimiter stack overflows limit of \d+"
    rb"|delimiter stack underflow: expected `.' on stack"
    rb"|delimiter mismatch: saw `.' at [^\n]*: expected `.'"
    rb"|unmatched delimiter `.')$",
    re.MULTILINE)


def read(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


# Under -strict the listings count as well.
LISTED = re.compile(rb"^[^\n]*:unmatched delimiter [^\n]*$", re.MULTILINE)


def example_case(preset, name, strict=False):
    report = read(name + ".expected")
    counted = COUNTED.search(report) or (strict and LISTED.search(report))
    return {
        "name": ("ex-strict-" if strict else "ex-") + name,
        "args": (["-strict"] if strict else []) + [preset, "examples/" + name],
        "files": {"examples/" + name: read(name)},
        "stdout": report,
        "stderr": b"",
        "status": 1 if counted else 0,
    }


CASES = [example_case(preset, name, strict)
         for preset, name in EXAMPLE_FILES for strict in (False, True)]
