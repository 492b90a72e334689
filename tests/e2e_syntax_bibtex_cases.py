"""End-to-end cases for what -syntax reads in BibTeX's structure: the text
outside entries, "@comment", and the closing braces that show a field to
be damaged. What it reads in field values is TeX's (see
e2e_syntax_tex_cases.py).

Positions are written as line:column:offset, worked out by hand.
"""

from report_lines import case, listing, loc, mismatch, underflow, unwound

BIB = ["-BibTeX", "-syntax", "-strict"]


def t_case(name, options, text, stdout="", status=0):
    """A case with one input file named t."""
    return case(name, options + ["t"], {"t": text}, stdout=stdout, status=status)


def unclosed(line, col, off, cur, what):
    return "%s:unclosed %s\n" % (loc("t", line, col, off, cur), what)


def twice(line, col, off):
    """A closing brace that finds no opening brace, on both stacks."""
    return underflow("t", line, col, off, "{") * 2


CASES = [
    # ------------------------------------------------------------ outside entries
    t_case("bib-text-before-the-first-entry", BIB,
           "This file (c) by me: 'x' \"y\" [z $\n@book{k, title = {T}}\n"),
    t_case("bib-text-before-the-first-entry-without-syntax", ["-BibTeX"],
           "This file (c\n@book{k, title = {T}}\n",
           stdout=unwound("t", 1, 11, 11, 14, "(") + listing("t", 1, 11, 11, 35, "("), status=1),
    # With the braces ignored and no nesting check, no bracket delimits an
    # entry: a percent sign's line is a comment all the same.
    t_case("bib-percent-with-braces-ignored", BIB + ["-ignore", "{", "-no-nested"],
           "@book{k, title = {a % b}}\n% c (\n"),
    t_case("bib-text-between-entries", BIB,
           "@book{a, title={A}}\nSee (also [this\n@book{b, title={B}}\n"),
    # A brace still counts there: a stray one shows an entry closed too
    # soon, and a line that holds one alone after an entry's closer shows
    # that closer to be a field's.
    t_case("bib-stray-brace-outside-entries", BIB, "@book{a, title={A}}\n\n}\n",
           stdout=twice(3, 1, 22), status=1),
    t_case("bib-brace-line-after-an-entry", BIB, "@book{a, title={A}}\n}\n",
           stdout=twice(1, 19, 19), status=1),
    # ------------------------------------------------------------ @comment
    t_case("bib-comment", BIB, "@comment{ (unbalanced [ }\n@COMMENT(x [)\n@book{k, t={x}}\n"),
    t_case("bib-comment-left-open", BIB, "@comment{ x\n",
           stdout=unclosed(1, 1, 1, 12, "@comment{"), status=1),
    # The mistake after the comment on its line is still found.
    t_case("bib-mistake-on-a-line-with-a-comment", BIB,
           "@comment{note} @book{k, title = {a (b}}\n",
           stdout=mismatch("t", 1, 38, 38, "(", 1, 36, 36, "{")
           + unwound("t", 1, 33, 33, 39, "{") + listing("t", 1, 36, 36, 40, "("),
           status=1),
    # ------------------------------------------------------------ entries in parentheses
    t_case("bib-entries-in-parentheses", BIB, "@string(x = \"(a)\")\n@string (y = {[b]})\n"),
    # ------------------------------------------------------------ damaged fields
    # A brace that would close the entry, yet a comma follows: the field's
    # opening brace is missing. The entry goes on to its own closer.
    t_case("bib-field-closer-without-opener", BIB, "@book{k,\n  title = T},\n  year = {2000},\n}\n",
           stdout=twice(2, 12, 21), status=1),
    t_case("bib-field-closer-without-opener-without-syntax", ["-BibTeX"],
           "@book{k,\n  title = T},\n  year = {2000},\n}\n",
           stdout=twice(4, 1, 41), status=1),
    # A brace that begins its line, with a comma after it that only the
    # next entry follows, closes the entry: BibTeX reads the comma outside
    # entries as a comment.
    t_case("bib-entry-closer-and-comma", BIB,
           "@book{k,\n  title = {T}\n},\n\n@book{j,\n  year = 2000\n},\n"),
    # Before another field the comma still shows the field's opener
    # missing.
    t_case("bib-field-closer-without-opener-on-its-own-line", BIB,
           "@book{k,\n  title = T\n},\n  year = {2000},\n}\n",
           stdout=twice(3, 1, 22), status=1),
    # An entry whose head alone is commented out is one for BibTeX, which
    # has no comments: the brace that begins its line closes it.
    t_case("bib-entry-head-commented-out", BIB, "%%@book{k,\n  title = {T},\n}\n@book{j, t={x}}\n"),
    # A brace too many after it is still found, and so is one after an
    # entry commented out whole.
    t_case("bib-brace-after-an-entry-head-commented-out", BIB,
           "%%@book{k,\n  title = {T},\n}\n}\n", stdout=twice(4, 1, 29), status=1),
    t_case("bib-brace-after-an-entry-commented-out", BIB,
           "%%@book{k,\n%%  title = {T},\n%%}\n@book{j}\n}\n", stdout=twice(4, 8, 40), status=1),
    # The same on the last field, a closing brace alone on the next line.
    t_case("bib-last-field-closer-without-opener", BIB, "@book{k,\n  year = 2000}\n}\n",
           stdout=twice(2, 14, 23), status=1),
    # A brace alone on its line closes the entry, and what a field left
    # open is found where it was opened.
    t_case("bib-field-left-open", BIB, "@book{k,\n  title = {T,\n  year = {2000},\n}\n",
           stdout=unwound("t", 2, 11, 20, 41, "{"), status=1),
    # So does the brace right before the next entry.
    t_case("bib-field-left-open-before-the-next-entry", BIB,
           "@book{k,\n  title = {T,\n  year = {2000}}\n@book{j, t={x}}\n",
           stdout=unwound("t", 2, 11, 20, 39, "{"), status=1),
    # An at sign inside an entry starts none.
    t_case("bib-at-sign-in-a-field", BIB, "@book{k,\n  email = {a@b.c}, t = T},\n}\n",
           stdout=twice(2, 25, 34), status=1),
    # A brace pair outside entries closes no entry.
    t_case("bib-brace-pair-outside-entries", BIB, "@book{k, t={x}}\n% note = {14},\n"),
    # ------------------------------------------------------------ double quotes
    t_case("bib-double-quote-inside-braces", BIB, "@book{k, title = {Stadtb\"ucherei}}\n"),
    # ------------------------------------------------------------ percent comments
    # Outside field values "%" begins a comment up to the end of its line:
    # between fields, after a field, outside entries, and on the lines of
    # an entry commented out whole (as biber reads them).
    t_case("bib-comment-between-fields", BIB,
           "@book{k,\n  title = {T},\n  % note = {x (y},\n  year = {2000},\n}\n"),
    t_case("bib-comment-after-a-field", BIB, "@book{k, options = {a}%, b}\n}\n"),
    t_case("bib-comment-outside-entries", BIB, "% see http://x.org/y}\n@book{k, t={x}}\n"),
    t_case("bib-entry-commented-out", BIB,
           "%@book{k,\n%  title = {T},\n%}\n@book{j, t={x}}\n"),
    t_case("bib-comment-without-syntax", ["-BibTeX"], "% see (x}\n@book{k, t={x}}\n",
           stdout=underflow("t", 1, 9, 9, "{") + mismatch("t", 1, 9, 9, "(", 1, 7, 7, "{")
           + listing("t", 1, 7, 7, 26, "("), status=1),
    # A suppression comment is one of them.
    t_case("bib-suppression-comment", BIB, "@book{k,\n  t = {a (b}, % pairscan: ignore\n}\n"),
    # In a field value it is text, and what follows it is still read.
    t_case("bib-percent-in-a-braced-value", BIB, "@book{k, note = {50% (off}}\n",
           stdout=mismatch("t", 1, 26, 26, "(", 1, 22, 22, "{")
           + unwound("t", 1, 17, 17, 27, "{") + listing("t", 1, 22, 22, 28, "("), status=1),
    t_case("bib-percent-in-a-quoted-value", BIB, "@book{k, note = \"50% (off\"}\n",
           stdout=mismatch("t", 1, 26, 26, "(", 1, 22, 22, "\"")
           + unwound("t", 1, 17, 17, 26, "\"") + listing("t", 1, 22, 22, 28, "("), status=1),
    # A mistake on the line after a comment line is found.
    t_case("bib-mistake-after-a-comment-line", BIB,
           "@book{k,\n  % note\n  title = {a (b},\n}\n",
           stdout=mismatch("t", 3, 16, 34, "(", 3, 14, 32, "{")
           + unwound("t", 3, 11, 29, 37, "{") + listing("t", 3, 14, 32, 38, "("), status=1),
    # ------------------------------------------------------------ labels
    # A list label may begin a field value ("C) Ketone aus Olefinen")...
    t_case("bib-label-begins-a-value", BIB, "@book{k, subtitle = {C) Ketone}, t = \"2) x\"}\n"),
    # ... but not go on from text, nor from a line break, which BibTeX
    # makes anywhere: there "2)" may be a "(2)" that lost its opener.
    t_case("bib-label-after-text", BIB, "@book{k, title = {See C) Ketone}}\n",
           stdout=underflow("t", 1, 24, 24, "(") + mismatch("t", 1, 24, 24, "{", 1, 18, 18, "(")
           + underflow("t", 1, 33, 33, "{"), status=1),
    t_case("bib-label-after-a-line-break", BIB, "@book{k, title = {a\n 2) b}}\n",
           stdout=underflow("t", 2, 3, 23, "(") + mismatch("t", 2, 3, 23, "{", 1, 18, 18, "(")
           + underflow("t", 2, 7, 27, "{"), status=1),
    # ------------------------------------------------------------ \url
    # BibTeX breaks long lines, and a URL with them.
    t_case("bib-url-over-lines", BIB,
           "@misc{k, note = {\\url{http://x.org/\n  a/b_(c%7E.html}}}\n"),
    t_case("bib-url-left-open", BIB, "@misc{k, note = {\\url{http://x.org/\n\n@misc{j, t={x}}\n",
           stdout=unclosed(1, 18, 18, 37, "\\url{") + unwound("t", 1, 17, 17, 38, "{")
           + unwound("t", 1, 6, 6, 38, "{") + listing("t", 1, 6, 6, 53, "{")
           + listing("t", 1, 17, 17, 53, "{"), status=1),
    # ------------------------------------------------------------ quotations
    # TeX's quotation marks are characters that braces do not group.
    t_case("bib-quotation-across-braces", BIB,
           "@book{k, title = {{``Molecular} Structures'' and {`A} b'}}\n"),
    # A right quotation mark of UTF-8 closes one in its field, as TeX
    # prints it; one in another field closes none.
    t_case("bib-quotation-closed-by-a-utf8-mark", BIB,
           "@book{k, t = {`atoms\u2019?}, u = {``x\u201d}, v = \"{``M} S\u201d\"}\n"),
    t_case("bib-utf8-mark-in-another-field", BIB,
           "@book{k, title = {`atoms}, author = {O\u2019Brien}}\n@book{j, t={x}}\n",
           stdout=listing("t", 1, 19, 19, 50, "`"), status=1),
    # One left open is found where the next entry begins, or at the end.
    t_case("bib-quotation-left-open", BIB, "@book{k, title = {``Molecular}}\n@book{j, t={x}}\n",
           stdout=listing("t", 1, 19, 19, 33, "`") + listing("t", 1, 20, 20, 33, "`"),
           status=1),
    t_case("bib-quotation-left-open-at-the-end", BIB, "@book{k, title = {``Molecular}}\n",
           stdout=listing("t", 1, 19, 19, 32, "`") + listing("t", 1, 20, 20, 32, "`"),
           status=1),
]
