"""End-to-end cases for what -syntax reads in TeX and in the TeX of BibTeX's
field values: what is now skipped, and what is still found.

Positions are written as line:column:offset, worked out by hand.
"""

from report_lines import case, listing, loc, math_note, mismatch, summary, underflow, unwound

TEX = ["-TeX", "-syntax", "-strict"]
BIB = ["-BibTeX", "-syntax", "-strict"]


def t_case(name, options, text, stdout="", status=0):
    """A case with one input file named t."""
    return case(name, options + ["t"], {"t": text}, stdout=stdout, status=status)


def unclosed(line, col, off, cur, what):
    return "%s:unclosed %s\n" % (loc("t", line, col, off, cur), what)


def layout(line, col, off, cur, o_line, o_col, o_off, says):
    """Where the layout shows a brace group to go wrong."""
    return "%s:indentation: `{' at %s: %s on this line\n" % (
        loc("t", line, col, off, cur), loc("t", o_line, o_col, o_off, cur)[2:], says)


def one_left(line, col, off, end_line, end_col, end, what):
    """One opener left open at the end of the file."""
    return summary("t", end_line, end_col, end, 1) + listing("t", line, col, off, end, what)


CASES = [
    # ------------------------------------------------------------ comments
    t_case("tex-comment-skipped", TEX, "a % ( { [ $\nb\n"),
    t_case("tex-comment-without-syntax", ["-TeX"], "a % (\n",
           stdout=one_left(1, 5, 5, 2, 0, 6, "(")),
    t_case("tex-escaped-percent-is-text", TEX, "50\\% (x\n",
           stdout=one_left(1, 6, 6, 2, 0, 8, "("), status=1),
    t_case("tex-comment-after-doubled-backslash", TEX, "a\\\\% (\n"),
    # The mistake before the comment is still found.
    t_case("tex-mistake-on-a-line-with-a-comment", TEX, "\\emph{view mode % (see x)\nmore\n",
           stdout=one_left(1, 6, 6, 3, 0, 31, "{"), status=1),
    # A line that holds only a comment is no empty line; an empty line
    # after it is one.
    t_case("tex-comment-line-is-no-empty-line", TEX, "$a\n% $ note\nb$\n"),
    t_case("tex-empty-line-after-comment-line", TEX, "$a\n%\n\nb$\n",
           stdout=math_note("t", 4, 0, 6, "empty line in inline math mode")),
    # A comment that ends in a backslash escapes no line feed.
    t_case("tex-comment-ending-in-a-backslash", TEX, "$a %\\\n\nb$\n",
           stdout=math_note("t", 3, 0, 7, "empty line in inline math mode")),
    # ------------------------------------------------------------ \verb
    t_case("tex-verb", TEX, "\\verb|(| \\verb*+[+ \\verb!{! \\verb%)%\n"),
    t_case("tex-verb-unclosed-on-its-line", TEX, "a \\verb|(x\nb\n",
           stdout=unclosed(1, 3, 3, 10, "\\verb|"), status=1),
    # Where a macro file defines \verb, it takes no argument.
    t_case("tex-verb-in-a-definition", TEX, "\\def\\verb{\\relax} \\let\\verb\\x\n"),
    # ------------------------------------------------------------ verbatim environments
    t_case("tex-verbatim", TEX, "x\n\\begin{verbatim}\n( [ % \\verb|\n\\end{verbatim}\n"),
    t_case("tex-verbatim-like", TEX,
           "\\begin{Verbatim*}\n(\n\\end{Verbatim*}\n"
           "\\begin{lstlisting}[language=C]\nif (x) {\n\\end{lstlisting}\n"
           "\\begin{minted}{python}\nprint(\"[\")\n\\end{minted}\n"
           "\\begin{filecontents*}{x.tex}\n\\foo{\n\\end{filecontents*}\n"
           "\\begin{comment}\n[\n  \\end {comment}\n"),
    t_case("tex-verbatim-left-open", TEX, "\\begin{verbatim}\n(\n",
           stdout=unclosed(1, 1, 1, 19, "environment verbatim"), status=1),
    # Other environments are checked as ever.
    t_case("tex-other-environment-checked", TEX, "\\begin{itemize}\n\\item (a\n\\end{itemize}\n",
           stdout=one_left(2, 7, 23, 4, 0, 39, "("), status=1),
    # The bytes before a parenthesis are known after a look-ahead gave it
    # back, as after any other reading: ":)" is an emoticon in both.
    t_case("tex-emoticon-read-again-after-a-look-ahead", TEX, "\\begin{:)\n",
           stdout=one_left(1, 7, 7, 2, 0, 10, "{"), status=1),
    # ------------------------------------------------------------ \lstinline, \url, \path
    t_case("tex-lstinline", TEX, "\\lstinline!a[i!, \\lstinline[language=C]{f(}\n"),
    t_case("tex-url-and-path", TEX, "\\url{http://x.org/a%20b(}, \\path{C:\\dir(}\n"),
    t_case("tex-url-unclosed-on-its-line", TEX, "\\url{http://x.org/a%20\nb\n",
           stdout=unclosed(1, 1, 1, 22, "\\url{"), status=1),
    # ------------------------------------------------------------ formulas
    t_case("tex-primes-in-formulas", TEX,
           "\\[ f'(x) \\]\n\\begin{equation*} g'' \\end{equation*}\n\\( h' \\)\n"
           "\\begin{align}\na' &= b'\n\\end{align}\n"),
    t_case("tex-display-left-open", TEX, "a \\[ x\n\nb\n",
           stdout=math_note("t", 3, 0, 8, "empty line in display math mode")
           + unclosed(1, 3, 3, 10, "\\["), status=1),
    t_case("tex-inline-left-open", TEX, "a \\( x\n",
           stdout=unclosed(1, 3, 3, 7, "\\("), status=1),
    t_case("tex-math-environment-left-open", TEX, "\\begin{align}\nx\n",
           stdout=unclosed(1, 1, 1, 16, "environment align"), status=1),
    # An environment ends where its own name does.
    t_case("tex-math-environment-ended-by-another-name", TEX,
           "\\begin{equation} x \\end{align}\n",
           stdout=unclosed(1, 1, 1, 31, "environment equation"), status=1),
    # A second displayed formula opening shows the first left open.
    t_case("tex-display-opened-twice", TEX, "\\[ a\n\\[ b \\]\n",
           stdout=unclosed(1, 1, 1, 7, "\\["), status=1),
    # Text in a displayed formula may hold an inline one.
    t_case("tex-inline-in-display", TEX, "\\[ \\text{\\( x' \\)} y' \\]\n"),
    # Without -syntax the primes are quotes.
    t_case("tex-primes-without-syntax", ["-TeX"], "\\[ f' \\]\n",
           stdout=underflow("t", 1, 5, 5, "`") * 2, status=1),
    # ------------------------------------------------------------ < > and "
    t_case("tex-relations", TEX, "\\ifnum\\count@<3 x\\fi $a > b$ <\n"),
    t_case("tex-babel-shorthands", TEX, "\\\"a \"a \"| \"= \"\" ``quoted''\n"),
    # A quotation that a double quote does not close is still found.
    t_case("tex-open-quotation-still-found", TEX, "``quoted\" x\n",
           stdout=summary("t", 2, 0, 12, 2) + listing("t", 1, 1, 1, 12, "`")
           + listing("t", 1, 2, 2, 12, "`"), status=1),
    # ------------------------------------------------------------ quote characters that are no quotes
    t_case("tex-character-codes", TEX,
           "\\char`\\{ \\catcode`\\%=12 \\lccode`\\~=`\\A \\ifnum\\count@<`#2 {`a}\n"
           "\\catcode`{=1 \\mathcode`\\(=1 \\def\\x{\\catcode `\\[ 12}\n"
           "\\ifnum\\expandafter `\\pdftexrevision<`s \\fi\n"),
    t_case("tex-quote-characters-as-arguments", TEX,
           "\\useshorthands{'} \\useshorthands{`} \\textsc{url}'en \\def\\ans{$}\n"),
    t_case("tex-quotations-after-escapes", TEX, "``\\&'' `\\LaTeX' ``\\emph{x}''\n"),
    # TeX's apostrophe never opens: one that closes no quotation is text.
    t_case("tex-straight-quotes", TEX, "'straight' quotes, tex.print('x')\n"),
    # ------------------------------------------------------------ macro files
    t_case("tex-token-tests", TEX,
           "\\@ifnextchar[{\\a}{\\b}\n\\kernel@ifnextchar ({\\a}{\\b}\n\\ifx\\@let@token)\\fi\n"),
    # ------------------------------------------------------------ macro files: definitions
    # A parameter text's brackets and dollar signs delimit arguments.
    t_case("tex-parameter-texts", TEX,
           "\\def\\x[#1]{(#1)}\n\\def\\@tempa(#1,#2){#1}\n\\def\\filedate$#1: #2 ${#2}\n"),
    # A body runs nothing: its formulas need not close there, and the
    # names "\[" and "\]" open none.
    t_case("tex-formulas-in-bodies", TEX,
           "\\def\\[{$$}\\def\\]{$$}\n\\def\\x{\\hbox to\\hsize\\bgroup$\\displaystyle}\n"),
    t_case("tex-verbatim-in-bodies", TEX, "\\newcommand{\\x}{\\verb|}\n\\def\\y{\\begin{verbatim}}\n"),
    # The name defined may be an escaped brace.
    t_case("tex-escaped-brace-defined", TEX,
           "\\renewcommand{\\}}{{\\normalfont\\rbrace}}\n\\newcommand*{\\{}{\\lbrace}\n"),
    # An option opened for the text after the macro.
    t_case("tex-option-left-open-in-a-body", TEX, "\\def\\x{\\foo[}\\def\\y{\\Gin@ii[#1][}\n"),
    # A label's parenthesis after a control word, a parameter or a group,
    # that ends its group.
    t_case("tex-labels-in-bodies", TEX,
           "\\renewcommand\\labelenumii{\\theenumii)}\n\\newcommand{\\x}[2][a]{{#2)}\\alph{x})}\n"),
    # An environment's begin code opens what its end code closes.
    t_case("tex-environment-codes", TEX,
           "\\newenvironment{p}{\\left(x}{y\\right)}\n\\NewDocumentEnvironment{n}{O{x}m}\n"
           "  {(\\emph{#2}}\n  {\\emph{end})}\n"),
    # The code of a brace in a body is a brace of the body, as TeX counts.
    t_case("tex-brace-code-in-a-body", TEX, "\\def\\x{\\iffalse{\\fi\\ifnum`}=0\\fi}\n"),
    # Tokens compared, tested and set are no delimiters.
    t_case("tex-tokens-compared-and-set", TEX,
           "\\if\\@tempa[\\fi \\ifx\\next(\\fi \\if\\noexpand#1\\noexpand]\\fi\n"
           "\\let\\(\\relax \\let\\)\\( \\let\\x=[\n\\ifnextchar(\\a\\b\n"),
    # Still found: a lone square bracket, a parenthesis left open and a
    # brace left open in a body, and a label's parenthesis outside one.
    t_case("tex-lone-square-bracket-in-a-body", TEX, "\\def\\x{a]}\n",
           stdout=underflow("t", 1, 9, 9, "[") + mismatch("t", 1, 9, 9, "{", 1, 7, 7, "[")
           + underflow("t", 1, 10, 10, "{"), status=1),
    t_case("tex-parenthesis-left-open-in-a-body", TEX, "\\def\\x{(a}\n",
           stdout=mismatch("t", 1, 10, 10, "(", 1, 8, 8, "{") + summary("t", 2, 0, 11, 1)
           + listing("t", 1, 8, 8, 11, "("), status=1),
    t_case("tex-brace-left-open-in-a-body", TEX, "\\def\\x{\\hbox{a}\n",
           stdout=one_left(1, 7, 7, 2, 0, 16, "{"), status=1),
    t_case("tex-label-outside-a-body", TEX, "a)\n\\emph{x})\n",
           stdout=underflow("t", 2, 9, 12, "(") * 2, status=1),
    # A doubled backslash as a name escapes nothing after it.
    t_case("tex-doubled-backslash-defined", TEX, "\\def\\\\{\\relax}\\def\\y{(a}\n",
           stdout=mismatch("t", 1, 24, 24, "(", 1, 22, 22, "{") + summary("t", 2, 0, 25, 1)
           + listing("t", 1, 22, 22, 25, "("), status=1),
    # ------------------------------------------------------------ macro files: docstrip guards
    # The code of a guard line is read; a line of another guard right
    # after it is an alternative to it.
    t_case("tex-docstrip-alternatives", TEX,
           "\\def\\x{%\n%<class>  \\ClassWarning{c}{%\n%<package>  \\PackageWarning{p}{%\n"
           "  text}%\n}\n"),
    # Guard lines right after a block that leaves an opener open stand in
    # for its end.
    t_case("tex-docstrip-block-alternatives", TEX,
           "%<*dtx>\n\\ProvidesFile{x}[v1\n%</dtx>\n%<pkg>\\ProvidesPackage{x}[v1\n  text]\n"),
    t_case("tex-docstrip-mistake-found", TEX, "%<class>\\foo{a\n",
           stdout=one_left(1, 13, 13, 2, 0, 15, "{"), status=1),
    # ------------------------------------------------------------ brackets that are text
    # A bracket alone in braces, but for a few signs, is a character.
    t_case("tex-brackets-alone-in-braces", TEX,
           "\\bibpunct{(}{)} \\textcolor{o}{[}x\\textcolor{o}{]}\n"
           "\\lstset{escapeinside={(*@}{@*)}}\n"),
    # One with text beside it is a delimiter, and so is one after an
    # escaped brace.
    t_case("tex-bracket-with-text-in-braces", TEX, "\\emph{(a}\n",
           stdout=mismatch("t", 1, 9, 9, "(", 1, 7, 7, "{") + one_left(1, 7, 7, 2, 0, 10, "("),
           status=1),
    t_case("tex-bracket-after-escaped-brace", TEX, "\\{(} x\n",
           stdout=underflow("t", 1, 4, 4, "{") + mismatch("t", 1, 4, 4, "(", 1, 3, 3, "{")
           + listing("t", 1, 3, 3, 7, "("), status=1),
    # The pairs around one stay whole, and a bracket with anything but a
    # few signs beside it, or not right after its brace, is a delimiter.
    t_case("tex-brackets-alone-inside-pairs", TEX,
           "(see \\bibpunct{(}{)} here) [x {[} y] {(*@!} {!*]}\n"),
    t_case("tex-bracket-not-first-in-braces", TEX, "{a(}\n",
           stdout=mismatch("t", 1, 4, 4, "(", 1, 3, 3, "{") + one_left(1, 3, 3, 2, 0, 5, "("),
           status=1),
    t_case("tex-closer-with-text-after-it", TEX, "{)a}\n",
           stdout=underflow("t", 1, 2, 2, "(") + mismatch("t", 1, 2, 2, "{", 1, 1, 1, "(")
           + underflow("t", 1, 4, 4, "{"), status=1),
    # Labels that close a parenthesis of their own, and biblatex's
    # regular expressions.
    t_case("tex-labels-in-options", TEX,
           "\\begin{enumerate}[label=\\alph*)]\n\\item x\n\\end{enumerate}\n"
           "\\begin{enumerate}[\\qquad i)]\n\\end{enumerate}\n"),
    # enumitem's keys: a counter's starred form ends a label of its own.
    t_case("tex-counter-labels", TEX,
           "\\setlist[a,1]{label={\\alph*)},topsep=0pt}\n\\setenumerate{label=\\bf{\\Roman*)\\;}}\n"
           "\\setlist{label=\\arabic*)}\n"),
    t_case("tex-counter-label-needs-its-star", TEX, "\\setlist{label=\\arabic)}\n",
           stdout=underflow("t", 1, 23, 23, "(") + mismatch("t", 1, 23, 23, "{", 1, 9, 9, "(")
           + underflow("t", 1, 24, 24, "{"), status=1),
    t_case("tex-label-options-still-checked", TEX, "\\begin{enumerate}[(a] x\n",
           stdout=mismatch("t", 1, 21, 21, "(", 1, 19, 19, "[") + one_left(1, 19, 19, 2, 0, 24, "("),
           status=1),
    t_case("tex-regexp", TEX, "\\step[match=\\regexp{^(.+)$}, replace=\\regexp{a$1}]\n"),
    # ------------------------------------------------------------ layout
    # Where a unit has a problem, the layout of its brace groups tells
    # where one went wrong: a closing brace that begins a line left of the
    # line that opened its group, or, where a closing brace finds nothing
    # to close, the last closer that closed a group of lines in a line's
    # middle. The line never counts.
    t_case("tex-layout-closer-left-out", TEX,
           "\\bib{x}{article}{\n  pages={341 360,\n  title={T},\n}\n",
           stdout=one_left(1, 17, 17, 5, 0, 51, "{") + layout(4, 1, 50, 51, 2, 9, 27, "should not close"),
           status=1),
    t_case("tex-layout-opener-left-out", TEX,
           "\\abstract{%\n  A \\pkg biblatex} style\n  for \\emph{x}.\n}\n",
           stdout=underflow("t", 4, 1, 54, "{") * 2 + layout(2, 3, 15, 55, 1, 10, 10, "should not close"),
           status=1),
    # A group of lines opened in the middle of a line, with more after it
    # there, is likelier to have taken another's closing brace.
    t_case("tex-layout-group-opened-mid-line", TEX,
           "\\def\\x{%\n  \\foo{a}{\\bar\n  \\baz{b}}\n\\def\\y{c}\n",
           stdout=one_left(1, 7, 7, 5, 0, 45, "{") + layout(3, 3, 27, 45, 2, 10, 19, "should not close"),
           status=1),
    # A definition in column 0 stands outside every group: the group still
    # open there should have closed on the line of code before.
    t_case("tex-layout-definition-after-open-body", TEX,
           "\\def\\x{%\n  \\foo{a}\n  \\bar{b}\n\n\\def\\y{c}\n",
           stdout=one_left(1, 7, 7, 6, 0, 40, "{") + layout(3, 3, 22, 40, 1, 7, 7, "should close"),
           status=1),
    t_case("tex-layout-not-without-problem", TEX, "\\bib{x}{a}{\n    pages={1\n  },\n}\n"),
    t_case("tex-layout-not-without-syntax", ["-TeX"],
           "\\bib{x}{article}{\n  pages={341 360,\n  title={T},\n}\n",
           stdout=one_left(1, 17, 17, 5, 0, 51, "{")),
    # Standard input from a pipe cannot be read again: no layout line.
    case("tex-layout-not-from-a-pipe", TEX,
         stdin=b"\\abstract{%\n  A \\pkg biblatex} style\n  for \\emph{x}.\n}\n",
         stdout=underflow("stdin", 4, 1, 54, "{") * 2, status=1),
    # ------------------------------------------------------------ BibTeX field values
    t_case("bib-tex-in-field-values", BIB,
           "@article{k, title = {a <b> \\url{x%y} \\( f' \\) ``q''}}\n"),
    # A double quote still delimits a string, and what it left open is
    # found where it ends.
    t_case("bib-string-still-delimits", BIB, "@misc{k, note = \"(a\"}\n",
           stdout=mismatch("t", 1, 20, 20, "(", 1, 18, 18, '"') + unwound("t", 1, 17, 17, 20, '"')
           + listing("t", 1, 18, 18, 22, "("), status=1),
]
