"""The report lines of the checker, built from their parts, for the
end-to-end case modules."""


def loc(label, line, col, off, cur=None):
    text = "%s:%d:%d:%d" % (label, line, col, off)
    if cur is not None and cur != off:
        text += ":.-%d" % (cur - off)
    return text


def summary(label, line, col, off, n, unit="file"):
    return "%s:%d unclosed delimiter%s at end of %s\n" % (
        loc(label, line, col, off), n, "s" if n > 1 else "", unit)


def listing(label, line, col, off, cur, what):
    return "%s:unmatched delimiter %s\n" % (loc(label, line, col, off, cur), what)


def underflow(label, line, col, off, ch):
    return "%s:delimiter stack underflow: expected `%s' on stack\n" % (
        loc(label, line, col, off), ch)


def mismatch(label, line, col, off, seen, eline, ecol, eoff, expected):
    return "%s:delimiter mismatch: saw `%s' at %s: expected `%s'\n" % (
        loc(label, line, col, off), seen, loc("", eline, ecol, eoff, off)[1:],
        expected)


def one_open(label, line, col, off, what="("):
    """A single opener that stays open to the end of the input, the input
    ending right on it."""
    return summary(label, line, col, off, 1) + listing(label, line, col, off, off, what)


def case(name, args, files=None, stdin=b"", stdout="", stderr="", status=0):
    return {"name": name, "args": args, "files": files or {}, "stdin": stdin,
            "stdout": stdout, "stderr": stderr, "status": status}


def overflow(label, line, col, off):
    return "%s:delimiter stack overflows limit of 1023\n" % loc(label, line, col, off)


def open_failure(name):
    return ("\n?? Ignoring open failure on input file [%s]\n"
            "perror() says: No such file or directory\n" % name)


def read_failure(name):
    return ("\n?? Ignoring read failure on input file [%s]\n"
            "perror() says: Is a directory\n" % name)


def unwound(label, line, col, off, cur, ch):
    return "%s:unmatched delimiter `%s'\n" % (loc(label, line, col, off, cur), ch)


def math_note(label, line, col, off, what):
    return "%s:%s\n" % (loc(label, line, col, off), what)


def pushback_warning(label, line, col, off):
    return ("%s:pushback buffer overflowed 2048-entry limit: future diagnostics"
            " may be unreliable for this file\n" % loc(label, line, col, off))
