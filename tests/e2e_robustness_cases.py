"""Hostile and extreme inputs, output that cannot be written, and inputs
that are the checker's own output."""

OPEN_FAILURE = "\n?? Ignoring open failure on input file [{}]\n"


def summary(label, line, column, offset, count):
    plural = "s" if count > 1 else ""
    return "%s:%d:%d:%d:%d unclosed delimiter%s at end of file\n" % (
        label, line, column, offset, count, plural)


def listing(label, line, column, offset, distance, what):
    tail = ":.-%d" % distance if distance else ""
    return "%s:%d:%d:%d%s:unmatched delimiter %s\n" % (
        label, line, column, offset, tail, what)


def underflow(label, column, expected):
    return "%s:1:%d:%d:delimiter stack underflow: expected `%s' on stack\n" % (
        label, column, column, expected)


def overflow(label, column):
    return "%s:1:%d:%d:delimiter stack overflows limit of 1023\n" % (
        label, column, column)


MIB = 1 << 20
MANY = 1000000
LONG_WORD = "./" * 2000 + "a"
LONG_LABEL = LONG_WORD[-1024:]
TOO_LONG_WORD = "./" * 2500 + "a"

CASES = [
    {"name": "rb-nul-and-high-bytes",
     "args": ["t"], "files": {"t": b"\xff(\x00[\x80)"},
     "stdout": "t:1:6:6:delimiter mismatch: saw `[' at 1:4:4:.-2: expected `('\n"
               + summary("t", 1, 6, 6, 1) + listing("t", 1, 4, 4, 2, "["),
     "status": 1},
    {"name": "rb-byte-255-everywhere",
     "args": ["t"], "files": {"t": b"\xff" * 300 + b"(" + b"\xff" * 300},
     "stdout": summary("t", 1, 601, 601, 1) + listing("t", 1, 301, 301, 300, "("),
     "status": 0},
    {"name": "rb-empty-file", "args": ["t"], "files": {"t": b""}, "status": 0},
    {"name": "rb-one-carriage-return", "args": ["t"], "files": {"t": b"\r"},
     "status": 0},
    {"name": "rb-100-mib-line-without-line-feed",
     "args": ["t"], "files": {"t": b"a" * (100 * MIB) + b"("},
     "stdout": summary("t", 1, 100 * MIB + 1, 100 * MIB + 1, 1)
               + listing("t", 1, 100 * MIB + 1, 100 * MIB + 1, 0, "("),
     "status": 0},
    {"name": "rb-a-million-closers",
     "args": ["t"], "files": {"t": b")" * MANY},
     "stdout": "".join(underflow("t", k, "(") * 2 for k in range(1, MANY + 1)),
     "status": 1},
    {"name": "rb-a-million-openers",
     "args": ["t"], "files": {"t": b"(" * MANY},
     "stdout": "".join(overflow("t", k) * 2 for k in range(1024, MANY + 1))
               + summary("t", 1, MANY, MANY, 1023)
               + "".join(listing("t", 1, i, i, MANY - i, "(")
                         for i in range(1, 1024)),
     "status": 1},
    # The blank-line detector gives back 2049 characters: the first blank
    # after the line feed is lost with one warning, and the position still
    # counts it.
    {"name": "rb-line-of-3000-blanks",
     "args": ["t"], "files": {"t": "\n" + " " * 3000 + "x("},
     "stdout": "t:2:1:2:pushback buffer overflowed 2048-entry limit: "
               "future diagnostics may be unreliable for this file\n"
               + summary("t", 2, 3002, 3003, 1)
               + listing("t", 2, 3002, 3003, 0, "("),
     "status": 0},
    {"name": "rb-label-of-4000-characters",
     "args": [LONG_WORD], "files": {"a": "("},
     "stdout": summary(LONG_LABEL, 1, 1, 1, 1) + listing(LONG_LABEL, 1, 1, 1, 0, "("),
     "status": 0},
    # Past the system's limit on path length the open fails, as it says.
    {"name": "rb-name-of-5000-characters",
     "args": [TOO_LONG_WORD], "files": {"a": "("},
     "stderr": OPEN_FAILURE.format(TOO_LONG_WORD) + "perror() says: File name too long\n",
     "status": 0},
    {"name": "rb-directory-then-file",
     "args": ["d", "t"], "files": {"d": None, "t": ")"},
     "stdout": underflow("t", 1, "(") * 2,
     "stderr": "\n?? Ignoring read failure on input file [d]\n"
               "perror() says: Is a directory\n",
     "status": 1},
    # A report that cannot be written fails the run, whatever else it found.
    {"name": "rb-output-file-dev-full",
     "args": ["-output-file", "/dev/full", "t"], "files": {"t": "("},
     "stderr": "\n?? write failure on output file [/dev/full]\n",
     "status": 1},
    {"name": "rb-stdout-dev-full",
     "args": ["t"], "files": {"t": "("}, "stdout_file": "/dev/full",
     "stderr": "\n?? write failure on output file [stdout]\n",
     "status": 1},
    {"name": "rb-stdout-dev-full-nothing-written",
     "args": ["t"], "files": {"t": "()"}, "stdout_file": "/dev/full",
     "status": 0},
    {"name": "rb-dev-full-after-informational-option",
     "args": ["t", "-version"], "files": {"t": ")"}, "stdout_file": "/dev/full",
     "stderr": "This is pairscan version 3.3 [23-Oct-1999]\n\n"
               "\n?? write failure on output file [stdout]\n",
     "status": 1},
    # An input that is the file the report or the messages go to is skipped.
    {"name": "rb-input-is-standard-output",
     "args": ["a", "r"], "files": {"a": "("}, "stdout_file": "r",
     "stderr": "\n?? Ignoring input file that is also an output file [r]\n",
     "check_files": {"r": summary("a", 1, 1, 1, 1) + listing("a", 1, 1, 1, 0, "(")},
     "status": 0},
    {"name": "rb-input-is-output-file",
     "args": ["-output-file", "r", "r"], "files": {"r": "((("},
     "stderr": "\n?? Ignoring input file that is also an output file [r]\n",
     "check_files": {"r": ""},
     "status": 0},
    {"name": "rb-input-is-error-file",
     "args": ["-error-file", "e", "e"], "files": {},
     "check_files": {"e": "\n?? Ignoring input file that is also an output file [e]\n"},
     "status": 0},
    {"name": "rb-standard-input-is-standard-output",
     "args": [], "stdin": "", "files": {}, "stdout_file": "/dev/null",
     "status": 0},
]

# A standard descriptor closed at the start is held by the null device, so
# that no input or output file takes its number: a report that cannot go
# out fails the run, messages to a closed standard error are dropped, and a
# closed standard input reads as a failure.
MIXED = "a{(b}\n"
MIXED_REPORT = ("t:1:5:5:delimiter mismatch: saw `(' at 1:3:3:.-2: expected `{'\n"
                + summary("t", 2, 0, 6, 1) + listing("t", 1, 3, 3, 3, "("))
WRITE_FAILURE = "\n?? write failure on output file [stdout]\n"
CASES += [
    {"name": "rb-stderr-closed", "closed_fds": [2],
     "args": ["t"], "files": {"t": MIXED}, "stdout": MIXED_REPORT, "status": 1},
    {"name": "rb-stderr-closed-messages-dropped", "closed_fds": [2],
     "args": ["missing", "d", "t"], "files": {"t": MIXED, "d": None},
     "stdout": MIXED_REPORT, "status": 1},
    {"name": "rb-stderr-closed-error-file", "closed_fds": [2],
     "args": ["-error-file", "e", "missing", "t"], "files": {"t": MIXED},
     "stdout": MIXED_REPORT,
     "check_files": {"e": OPEN_FAILURE.format("missing")
                     + "perror() says: No such file or directory\n"},
     "status": 1},
    {"name": "rb-stdout-closed", "closed_fds": [1],
     "args": ["t"], "files": {"t": MIXED}, "stderr": WRITE_FAILURE, "status": 1},
    {"name": "rb-stdout-closed-standard-input", "closed_fds": [1],
     "args": [], "stdin": MIXED, "stderr": WRITE_FAILURE, "status": 1},
    {"name": "rb-stdout-closed-nothing-to-report", "closed_fds": [1],
     "args": ["t"], "files": {"t": "(a)"}, "status": 0},
    {"name": "rb-stdout-closed-then-output-file", "closed_fds": [1],
     "args": ["t", "-output-file", "r", "t"], "files": {"t": MIXED},
     "stderr": WRITE_FAILURE, "check_files": {"r": MIXED_REPORT}, "status": 1},
    {"name": "rb-stdout-closed-output-file-only", "closed_fds": [1],
     "args": ["-output-file", "r", "t"], "files": {"t": MIXED},
     "check_files": {"r": MIXED_REPORT}, "status": 1},
    {"name": "rb-stdout-and-stderr-closed", "closed_fds": [1, 2],
     "args": ["t"], "files": {"t": MIXED}, "status": 1},
    {"name": "rb-stdin-closed", "closed_fds": [0],
     "args": ["t"], "files": {"t": MIXED}, "stdout": MIXED_REPORT, "status": 1},
    {"name": "rb-stdin-closed-read-as-failure", "closed_fds": [0],
     "args": [], "stderr": "\n?? Ignoring read failure on input file [stdin]\n"
                           "perror() says: Bad file descriptor\n",
     "status": 0},
    {"name": "rb-stdin-closed-read-as-failure-strict", "closed_fds": [0],
     "args": ["-strict", "-summary"],
     "stderr": "\n?? Ignoring read failure on input file [stdin]\n"
               "perror() says: Bad file descriptor\n"
               "pairscan: 1 file checked, 1 with problems, 1 counted problem\n",
     "status": 1},
    {"name": "rb-all-three-closed", "closed_fds": [0, 1, 2],
     "args": ["-output-file", "r", "t"], "files": {"t": MIXED},
     "check_files": {"r": MIXED_REPORT}, "status": 1},
]
