#!/usr/bin/env python3
"""Checks the JSON Lines report against the text report, file by file.

Usage: json_lines_check.py BINARY [PRESET FILE...]...

Words that begin with "-" are options for the files after them (a preset
such as -TeX), up to a word "--", which drops them; every other word is a
file. For each file the script runs
BINARY with the options in force and the file twice, once as is and once
with -json, and checks that
  - every JSON line parses, has the fields in order and a known kind;
  - put back together (file:line:column:offset[:.-distance]:message), the
    objects are the text report, line for line;
  - the kind agrees with the message, counted with the kind, and the exit
    status is 1 exactly when a line is counted (or the two runs agree);
  - a mismatch names its opener as the message does;
and, with -byte-columns, that the report has the same lines but for their
columns, and the column of each line is the byte column of the character.
Prints the number of files, report lines and objects compared.
"""
import codecs
import json
import re
import subprocess
import sys

FIELDS = ["file", "line", "column", "offset", "distance", "kind", "counted",
          "message"]
KINDS = {
    "overflow": (True, r"delimiter stack overflows limit of 1023"),
    "underflow": (True, r"delimiter stack underflow: expected `.' on stack"),
    "mismatch": (True, r"delimiter mismatch: saw `.' at \d+:\d+:\d+(:\.-\d+)?: expected `.'"),
    "left-open": (True, r"unmatched delimiter `.'"),
    "unclosed": (False, r"\d+ unclosed delimiters? at end of (file|page|paragraph)"),
    "unmatched": (False, r"unmatched delimiter (\$\$|.)"),
    "math-empty-line": (False, r"empty line in (inline|display) math mode"),
    "math-page-break": (False, r"page break in (inline|display) math mode"),
    "pushback-overflow": (False, r"pushback buffer overflowed 2048-entry limit: "
                                 r"future diagnostics may be unreliable for this file"),
    "unclosed-region": (False, r"unclosed .+"),
    "indentation": (False, r"indentation: `.' at \d+:\d+:\d+(:\.-\d+)?: "
                           r"should (not )?close on this line"),
}
LOCATION = re.compile(rb"^(\d+):(\d+):(\d+)(?::\.-(\d+))?:")
MISMATCH_AT = re.compile(r" at (\d+):(\d+):(\d+)(?::\.-(\d+))?:")


# The file name as the JSON string gives it: valid UTF-8 as its
# characters, every other byte as the character of its value.
codecs.register_error("byte_value", lambda error: (
    error.object[error.start:error.start + 1].decode("latin-1"), error.start + 1))


class Mismatch(Exception):
    pass


def run(binary, options, name):
    proc = subprocess.run([binary] + options + [name], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, check=False)
    return proc.stdout, proc.returncode


def text_of(label, obj):
    location = "%d:%d:%d" % (obj["line"], obj["column"], obj["offset"])
    if obj["distance"] != 0:
        location += ":.-%d" % obj["distance"]
    return label + b":" + location.encode() + b":" + obj["message"].encode("utf-8")


def check_json(binary, options, name):
    text, status = run(binary, options, name)
    report, json_status = run(binary, options + ["-json"], name)
    if status != json_status:
        raise Mismatch("status %d with text, %d with JSON" % (status, json_status))
    text_lines = text.split(b"\n")[:-1] if text else []
    json_lines = report.split(b"\n")[:-1] if report else []
    if len(text_lines) != len(json_lines):
        raise Mismatch("%d text lines, %d JSON lines" % (len(text_lines), len(json_lines)))
    counted = False
    label = name.encode("utf-8", "surrogateescape")[-1024:]
    for number, (line, raw) in enumerate(zip(text_lines, json_lines), 1):
        obj = json.loads(raw)
        keys = list(obj)
        want = FIELDS + (["opener"] if obj.get("kind") in ("mismatch", "indentation") else [])
        if keys != want:
            raise Mismatch("line %d: fields %s" % (number, keys))
        kind = obj["kind"]
        if kind not in KINDS:
            raise Mismatch("line %d: kind %r" % (number, kind))
        kind_counted, pattern = KINDS[kind]
        if obj["counted"] is not kind_counted:
            raise Mismatch("line %d: counted %r for %s" % (number, obj["counted"], kind))
        if not re.fullmatch(pattern, obj["message"]):
            raise Mismatch("line %d: message %r for %s" % (number, obj["message"], kind))
        counted = counted or kind_counted
        if obj["file"] != label.decode("utf-8", "byte_value"):
            raise Mismatch("line %d: file %r" % (number, obj["file"]))
        rebuilt = text_of(label, obj)
        if rebuilt != line:
            raise Mismatch("line %d:\n  text %r\n  json %r" % (number, line, rebuilt))
        if kind in ("mismatch", "indentation"):
            at = MISMATCH_AT.search(obj["message"])
            opener = obj["opener"]
            named = (int(at.group(1)), int(at.group(2)), int(at.group(3)),
                     int(at.group(4) or 0))
            if named != (opener["line"], opener["column"], opener["offset"],
                         opener["distance"]):
                raise Mismatch("line %d: opener %r, message %r" % (number, opener, obj["message"]))
    if counted != (status == 1):
        raise Mismatch("status %d, counted lines %r" % (status, counted))
    return len(text_lines)


def without_columns(report, label):
    # The columns of the location text, and of the opener a mismatch names.
    lines = []
    for line in report.split(b"\n"):
        rest = LOCATION.sub(rb"\1:_:\3:\4:", line[len(label) + 1:], count=1)
        lines.append(re.sub(rb" at (\d+):\d+:(\d+)", rb" at \1:_:\2", rest))
    return lines


def line_starts(data):
    # The offset (from 1, a CR LF pair once) of the first character of
    # each line, as the checker counts them.
    starts = [1]
    offset = 0
    i = 0
    while i < len(data):
        offset += 1
        if data[i] in b"\r\n":
            if data[i] == 13 and i + 1 < len(data) and data[i + 1] == 10:
                i += 1
            starts.append(offset + 1)
        i += 1
    return starts


def check_byte_columns(binary, options, name, data):
    plain, status = run(binary, options, name)
    report, byte_status = run(binary, options + ["-byte-columns"], name)
    label = name.encode("utf-8", "surrogateescape")[-1024:]
    if status != byte_status or without_columns(plain, label) != without_columns(report, label):
        raise Mismatch("-byte-columns changes more than the columns")
    starts = line_starts(data)

    def check(line_number, column, offset, line):
        # A line feed is in column 0 of the line it opens.
        start = starts[line_number - 1]
        want = 0 if offset + 1 == start else offset - start + 1
        if column != want:
            raise Mismatch("byte column %d, want %d in %r" % (column, want, line))

    for line in report.split(b"\n")[:-1]:
        m = LOCATION.match(line[len(label) + 1:])
        check(int(m.group(1)), int(m.group(2)), int(m.group(3)), line)
        at = re.search(rb" at (\d+):(\d+):(\d+)", line)
        if at:
            check(int(at.group(1)), int(at.group(2)), int(at.group(3)), line)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    options = []
    files = lines = failures = 0
    for word in sys.argv[2:]:
        if word == "--":
            options = []
            continue
        if word.startswith("-"):
            options.append(word)
            continue
        try:
            lines += check_json(binary, options, word)
            with open(word, "rb") as f:
                data = f.read()
            check_byte_columns(binary, options, word, data)
        except Mismatch as problem:
            failures += 1
            print("FAIL %s %s: %s" % (" ".join(options), word, problem))
        files += 1
    print("%d files, %d report lines checked as JSON and with byte columns, %d failed"
          % (files, lines, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
