"""End-to-end cases for what -syntax reads in Texinfo and Scribe: what is
now skipped, and what is still found.

Positions are written as line:column:offset, worked out by hand.
"""

from report_lines import case, listing, loc, mismatch, summary

TI = ["-TeXinfo", "-syntax", "-strict"]
SC = ["-Scribe", "-syntax", "-strict"]


def t_case(name, options, text, stdout="", status=0):
    """A case with one input file named t."""
    return case(name, options + ["t"], {"t": text}, stdout=stdout, status=status)


def unclosed(line, col, off, cur, what):
    return "%s:unclosed %s\n" % (loc("t", line, col, off, cur), what)


def one_left(line, col, off, end_line, end_col, end, what):
    """One opener left open at the end of the file."""
    return summary("t", end_line, end_col, end, 1) + listing("t", line, col, off, end, what)


CASES = [
    # ------------------------------------------------------------ comments
    t_case("ti-comment-lines", TI, "@c ( { [\n@comment ) }\nx\n"),
    t_case("ti-comment-without-syntax", ["-TeXinfo"], "@c (\n",
           stdout=one_left(1, 4, 4, 2, 0, 5, "(")),
    # The command's name ends where its letters do: @code is no comment.
    t_case("ti-code-is-no-comment", TI, "@code{x} (\n",
           stdout=one_left(1, 10, 10, 2, 0, 11, "("), status=1),
    # The mistake before the comment is still found.
    t_case("ti-mistake-on-a-line-with-a-comment", TI, "@emph{view mode @c (see x)\nmore\n",
           stdout=one_left(1, 6, 6, 3, 0, 32, "{"), status=1),
    t_case("ti-suppression-comment", TI, "a ( @c pairscan: ignore\nb\n"),
    # ------------------------------------------------------------ @ignore, @verbatim, @verb
    # An @ignore inside one needs its own @end line; blanks may stand
    # before @end and between its words.
    t_case("ti-ignore-nests", TI,
           "@ignore\n( [ {\n  @ignore\n)\n@end ignore\n}\n@end  ignore\nx\n"),
    t_case("ti-ignore-left-open", TI, "@ignore\n(\n",
           stdout=unclosed(1, 1, 1, 10, "@ignore"), status=1),
    # @verbatim does not nest: the text after its first @end is checked.
    t_case("ti-verbatim", TI, "@verbatim\n@end ignore {\n@verbatim\n@end verbatim\n(\n",
           stdout=one_left(5, 1, 49, 6, 0, 50, "("), status=1),
    t_case("ti-verb", TI, "@verb{|{(|} @verb{+}+}\n"),
    t_case("ti-verb-left-open", TI, "@verb{|(\nx\n",
           stdout=unclosed(1, 1, 1, 11, "@verb{|"), status=1),
    # ------------------------------------------------------------ at signs, quotes, characters
    # "@@" is an at sign: what follows it is read as ever.
    t_case("ti-doubled-at-sign", TI, "@code{@@} a@@(b)\n"),
    t_case("ti-doubled-at-sign-without-syntax", ["-TeXinfo"], "@code{@@}\n",
           stdout=one_left(1, 6, 6, 2, 0, 10, "{")),
    # In a block of code quotes are characters; after its end they count.
    t_case("ti-quotes-in-example", TI, "@example\nit`s a `cmd` '\n@end example\n`x\n",
           stdout=one_left(4, 1, 38, 5, 0, 40, "`"), status=1),
    t_case("ti-straight-quotes", TI, "'straight' and `quoted'\n"),
    t_case("ti-delimiters-taken-as-characters", TI,
           "@samp{(} @code{]} @r{[}@var{x}@r{]} @samp{\\(} @kbd{'}\n"),
    # A delimiter in a longer argument is one.
    t_case("ti-delimiter-in-a-longer-argument", TI, "@samp{(x}\n",
           stdout=mismatch("t", 1, 9, 9, "(", 1, 7, 7, "{") + one_left(1, 7, 7, 2, 0, 10, "("),
           status=1),
    t_case("ti-angle-brackets", TI, "@code{a > 0} <x\n"),
    # ------------------------------------------------------------ Scribe
    t_case("sc-begin-comment", SC, "a @begin(comment) ( [ @end(comment) b\n"),
    t_case("sc-begin-verbatim-in-any-case-and-delimiters", SC,
           "@Begin[Verbatim]\n{{\n@END[verbatim]\n"),
    t_case("sc-comment-argument", SC, "@comment<x ( y> (z)\n"),
    t_case("sc-begin-comment-left-open", SC, "@begin(comment) (\n",
           stdout=unclosed(1, 1, 1, 18, "@begin(comment)"), status=1),
    # In Scribe @c is a font, no comment.
    t_case("sc-c-is-no-comment", SC, "@c[x] (\n",
           stdout=one_left(1, 7, 7, 2, 0, 8, "("), status=1),
]
