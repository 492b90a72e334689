"""End-to-end cases for what -syntax reads alike in every language:
possessives and list labels, and how -syntax is given.

Positions are written as line:column:offset, worked out by hand.
"""

from report_lines import case, listing, loc, summary, underflow, mismatch

SY = ["-syntax"]
STRICT = ["-syntax", "-strict"]


def t_case(name, options, text, stdout="", status=0):
    """A case with one input file named t."""
    return case(name, options + ["t"], {"t": text}, stdout=stdout, status=status)


def unclosed(line, col, off, cur, what):
    return "%s:unclosed %s\n" % (loc("t", line, col, off, cur), what)


def twice(line, col, off):
    """A closer that finds its own stack and the nesting stack empty."""
    return underflow("t", line, col, off, "(") * 2


CASES = [
    # ------------------------------------------------------------ possessives
    t_case("syn-possessive-plural", SY, "the students' results\n"),
    t_case("syn-possessive-without-syntax-opens", [], "the students' results\n",
           stdout=summary("t", 2, 0, 22, 1) + listing("t", 1, 13, 13, 22, "'")),
    # After a letter an apostrophe still closes the quotation it can close.
    t_case("syn-possessive-closes-open-quote", STRICT, "'the students' work\n"),
    t_case("syn-quote-after-space-still-opens", STRICT, "a ' b\n",
           stdout=summary("t", 2, 0, 6, 1) + listing("t", 1, 3, 3, 6, "'"), status=1),
    # Under quote pairing the quotation that is innermost is the one that
    # closes: within parentheses a possessive closes nothing.
    t_case("syn-possessive-inside-parens-in-a-quotation", ["-TeX"] + STRICT,
           "``the (students' results)''\n"),
    # ------------------------------------------------------------ list labels
    # At the start of a line a label starts a list or goes on from the one
    # before of its kind, over paragraphs too.
    t_case("syn-labels-at-line-start", STRICT,
           "1) one\n  a) x\n  b) y\n2) two\n\n2) again\ni) three\n\tii) x\n0) zero\n"),
    # Out of its list it may be a "(C)" that lost its opener.
    t_case("syn-label-out-of-its-list-found", SY, "(c) 2006 A\nC) 2013 B\n",
           stdout=twice(2, 2, 13), status=1),
    t_case("syn-labels-without-syntax", [], "1) one\nb) two\n",
           stdout=twice(1, 2, 2) + twice(2, 2, 9), status=1),
    # In running text "2)" may be a "(2)" that lost its opener.
    t_case("syn-label-in-running-text-found", SY, "see 2) here\n",
           stdout=twice(1, 6, 6), status=1),
    # With an opener of another kind open it is no label.
    t_case("syn-label-with-bracket-open-found", SY, "[x\n1) y\n",
           stdout=underflow("t", 2, 2, 5, "(") + mismatch("t", 2, 2, 5, "[", 1, 1, 1, "(")
           + listing("t", 1, 1, 1, 8, "["), status=1),
    # Three letters that are no roman number, and four digits, are no label.
    t_case("syn-label-too-long-found", SY, "abc) x\n1234) y\n",
           stdout=twice(1, 4, 4) + twice(2, 5, 12), status=1),
    # A parenthesis that closes one opened before is no label either.
    t_case("syn-label-closes-its-opener", STRICT, "(a\n1) b\n"),
    # ------------------------------------------------------------ prose
    # A backquote opens a quotation that a backquote or an apostrophe
    # closes; two backquotes open one that two apostrophes close.
    t_case("syn-prose-backquotes", STRICT, "use `make' or `ls`, THE ``AS IS'' WAY\n"),
    t_case("syn-prose-backquote-left-open", STRICT, "use `make or\n",
           stdout=summary("t", 2, 0, 13, 1) + listing("t", 1, 5, 5, 13, "`"), status=1),
    t_case("syn-prose-quoted-delimiters", STRICT, "the '(' and `)' signs, ')'\n"),
    t_case("syn-prose-words", STRICT, "it's 'quoted' text; GCC 7's warnings\n"),
    # Within parentheses an apostrophe after a letter closes no quotation.
    t_case("syn-prose-possessive-in-parens", STRICT, "'a (an implementation's page)'\n"),
    t_case("syn-prose-emoticons", STRICT, "feedback :) and ;-)\n"),
    # An emoticon's mouth opens nothing; a bracket after a colon before a
    # word (pathspec magic, code) opens one.
    t_case("syn-prose-sad-emoticons", STRICT, "(it failed :-( again) ;-(.\n:(\n"),
    t_case("syn-prose-colon-before-a-word", STRICT, "see :(glob) and x:-(y\n",
           stdout=summary("t", 2, 0, 22, 1) + listing("t", 1, 20, 20, 22, "("), status=1),
    # groff's named characters are text, an escaped bracket elsewhere too.
    t_case("syn-prose-groff-named-characters", STRICT,
           "use \\[bu], \\[u2662] and \\[] (\\[A ho])\n\\[ and \\\\[x]\n"),
    t_case("syn-prose-groff-name-ends-on-its-line", STRICT, "\\[x\ny]\n",
           stdout=underflow("t", 2, 2, 6, "[") * 2, status=1),
    # Arrows, comparisons, redirections and quoted lines are text; tags and
    # addresses are brackets.
    t_case("syn-prose-angles", STRICT,
           "a -> b => c >= d 2>&1 (> 16TB)\n> quoted\n<a@b.org> <b>x</b> <!-- c -->\n"),
    t_case("syn-prose-angle-left-open", STRICT, "see <here\n",
           stdout=summary("t", 2, 0, 10, 1) + listing("t", 1, 5, 5, 10, "<"), status=1),
    t_case("syn-prose-angles-without-syntax", [], "a -> b\n",
           stdout=underflow("t", 1, 4, 4, "<") * 2, status=1),
    # Under -paragraph-reset an empty line ends a paragraph, a unit: what a
    # deleted closer left open is found there, not closed further on.
    t_case("syn-prose-paragraph-is-a-unit", STRICT + ["-paragraph-reset"], "a (b\n\nc d)\n",
           stdout=summary("t", 3, 0, 6, 1, "paragraph") + listing("t", 1, 3, 3, 6, "(")
           + twice(3, 4, 10), status=1),
    t_case("syn-prose-file-is-the-unit", STRICT, "a (b\n\nc d)\n"),
    # A quotation alone runs on over paragraphs, as long quotations do.
    t_case("syn-prose-quotation-runs-on", STRICT + ["-paragraph-reset"], "``a\n\nb'' c\n"),
    # Fenced code: its quote characters are code, its empty lines end no
    # paragraph, its brackets are checked.
    t_case("syn-prose-fenced-code", STRICT + ["-paragraph-reset"],
           "```sh\necho 'it (x)\n\nls `pwd`\n```\nok\n"),
    t_case("syn-prose-fenced-code-brackets-found", STRICT, "```\nf(x\n```\n",
           stdout=summary("t", 4, 0, 12, 1) + listing("t", 2, 2, 6, 12, "("), status=1),
    t_case("syn-prose-fence-left-open", STRICT, "```\nx\n",
           stdout=unclosed(1, 1, 1, 6, "code block ```"), status=1),
    # In code a backslash escapes nothing.
    t_case("syn-prose-backslash-in-code", STRICT, "(now delimited by `\\`)\n"),
    # One or two backquotes before white space or punctuation name the
    # character.
    t_case("syn-prose-backquotes-named", STRICT,
           "a spurious `.\ninstead of `` when\n   `----\nthe `--no-' form\n"),
    # An apostrophe right after a backquote, before a word, is one in code.
    t_case("syn-prose-apostrophe-after-backquote", STRICT,
           "Run `'latex x.ins'` now, not an unbalanced `' pair\n"),
    # A double quote between a letter and a vowel is TeX's umlaut; before
    # another letter it is a quote (a typo here).
    t_case("syn-prose-umlaut", STRICT, "J\"org and Universit\"at\n"),
    t_case("syn-prose-quote-before-consonant", STRICT, "a work\"s title\n",
           stdout=listing("t", 1, 7, 7, 15, "\""), status=1),
    # Delimiters quoted alone: in double quotes, and runs of one.
    t_case("syn-prose-quoted-alone", STRICT, "the \"[\" target, `((' and `[['\n"),
    # Possessives after a group, a quotation, code or markup; after a
    # double quote an apostrophe may open a quotation.
    t_case("syn-prose-possessives-after-groups", STRICT,
           "statfs(2)'s id, \"GNU\"'s, `biblatex`' style, *S&P*'s\n"),
    t_case("syn-prose-quote-in-a-quotation", STRICT, "\"'To be,' he wrote\"\n"),
    # Labels in running text: a list after a colon, each label going on from
    # the one before of its kind, and a numbered item's part.
    t_case("syn-prose-labels-in-running-text", STRICT,
           "granted: 1) for code; 2) separate; or 3) for\nthe terms of 3b) or 4), then\n"
           "reasons: a) it and b) not\nby: 1) x, 2) y by: i) p or ii) q; or 3) z\n"),
    t_case("syn-prose-label-after-colon-starts-a-list-only", SY, "steps: 3) x\n",
           stdout=twice(1, 9, 9), status=1),
    t_case("syn-prose-label-that-skips-found", SY, "see: 1) a and 3) b\n",
           stdout=twice(1, 16, 16), status=1),
    # ------------------------------------------------------------ suppression
    # The reports written about the line before its comment are taken back,
    # and its openers dropped; other lines are checked as ever.
    t_case("syn-ignore-takes-back-the-line", ["-TeX"] + STRICT,
           "x ] ) y % pairscan: ignore\n( z\n",
           stdout=summary("t", 3, 0, 31, 1) + listing("t", 2, 1, 28, 31, "("), status=1),
    t_case("syn-ignore-drops-the-line-s-openers", ["-TeX"] + STRICT,
           "a ( [ % pairscan: ignore\nb\n"),
    t_case("syn-ignore-without-blanks", ["-TeX"] + STRICT, "a ) %pairscan:ignore\n"),
    # A word that goes on is no suppression comment.
    t_case("syn-ignored-is-no-marker", ["-TeX"] + SY, "a ) % pairscan: ignored\n",
           stdout=twice(1, 3, 3), status=1),
    # Off to on is skipped, the line of "on" too; off with no on runs to the
    # end.
    t_case("syn-off-on", ["-TeX"] + STRICT,
           "% pairscan: off\n) ( ]\n% pairscan: on\n)\n", stdout=twice(4, 1, 38), status=1),
    t_case("syn-off-to-the-end", ["-TeX"] + STRICT, "% pairscan: off\n((\n"),
    # Only a comment holds one: in text it is text.
    t_case("syn-marker-in-text-is-text", ["-TeX"] + SY, "a ) pairscan: ignore\n",
           stdout=twice(1, 3, 3), status=1),
    t_case("syn-marker-without-syntax", ["-TeX"], "a ) % pairscan: ignore\n",
           stdout=twice(1, 3, 3), status=1),
    # ------------------------------------------------------------ the option
    t_case("syn-no-syntax-undoes", ["-syntax", "-no-syntax"], "1) x\n",
           stdout=twice(1, 2, 2), status=1),
    t_case("syn-abbreviated", ["-sy"], "1) x\n"),
    t_case("syn-presets-leave-it", ["-syntax", "-TeX", "-no-TeX"], "1) x\n"),
]
