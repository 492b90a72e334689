"""End-to-end cases for the syntax of manual pages that -syntax reads under
-Nroff: what it skips (comments, escapes and their arguments, ignored
lines, macro bodies, quotes and shown brackets) and what it still finds.

Positions are written as line:column:offset, worked out by hand.
"""

from report_lines import case, loc, listing, mismatch, summary, underflow

NR = ["-Nroff", "-syntax", "-strict"]


def t_case(name, text, stdout="", status=0, options=None):
    """A case with one input file named t."""
    return case(name, (NR if options is None else options) + ["t"], {"t": text},
                stdout=stdout, status=status)


def unclosed(line, col, off, cur, what):
    return "%s:unclosed %s\n" % (loc("t", line, col, off, cur), what)


def twice(line, col, off, ch="("):
    """A closer that finds its own stack and the nesting stack empty."""
    return underflow("t", line, col, off, ch) * 2


def one_left(line, col, off, end_line, end_off, ch):
    """One opener left open at the end of the file, which ends on a line
    feed."""
    return summary("t", end_line, 0, end_off, 1) + listing("t", line, col, off, end_off, ch)


# Texts that are correct manual pages: nothing is reported, status 0.
SKIPPED = [
    # Comments, to the end of the line.
    ("comment-line", '.\\" an ( open ] bracket\ntext\n'),
    ("comment-line-apostrophe", "'\\\" t\n'\\\" also ( here\n"),
    ("comment-after-text", 'text \\" and ( one\n'),
    ("comment-hash", "text \\# a [ comment\n.br\n"),
    ("comment-in-argument", '.TP \\" the tag (\nword\n'),
    # Control lines that begin with an apostrophe.
    ("control-apostrophe", "'br\n'sp 2\nend\n"),
    # Escapes whose arguments hold brackets.
    ("special-characters", "\\(bu \\[bu] \\(*( \\[u0028] \\[lB]\n"),
    ("strings", "\\*(lq \\*[xx] \\*x \\*[name arg (one] \\*(Aq\n"),
    ("fonts", "\\f(CWcode\\fP \\f[CR]code\\f[] \\fBbold\\fR\n"),
    ("sizes", "\\s(12big\\s0 \\s-2x\\s+2 \\s+(12y\\s0 \\s[10]z\\s0 \\s'+2'w\\s0\n"),
    ("registers", "\\n(.g \\n[.ss] \\n+(xx \\n-[x] \\nx\n"),
    ("colours-and-families", "\\m[blue]x\\m[] \\M(re \\F[T]y\\F[]\n"),
    ("delimited", "\\w'(x' \\h'-(1u)' \\v'(x' \\l'1i\\(ru' \\L'1i' \\D'l (1i 0'\n"),
    ("delimited-more", "\\o'(x' \\X'ps: ( x' \\A'(x' \\B'(x' \\C'(x' \\N'40' \\Z'(' \\R'r (1'\n"),
    ("nested-escapes", "\\h'-\\w'\\*[x]'u' \\w'\\fB(\\fP' \\*[a \\*[b (]]\n"),
    ("marks-and-arguments", "\\k(xx \\$1 \\$(12 \\$[10] \\g(xx \\V[HOME] \\Y[x]\n"),
    ("one-character-escapes", "\\e \\` \\' \\- \\& \\{ \\} \\| \\^\n"),
    # Ignored lines.
    ("ignored-lines", ".ig\n( [ {\n..\ntext\n"),
    ("ignored-lines-named", ".ig XX\n( [\n..\n(\n.XX\ntext\n"),
    ("ignored-lines-apostrophe", "'ig\n(\n..\n"),
    # The line that ends them may have blanks after its period.
    ("ignored-lines-blanks", ".  ig\n[\n.  .\n"),
    # Macro bodies: a doubled backslash is the escape the macro holds.
    ("macro-body", ".de XX\n.if \\\\n(.g \\\\$1\n\\\\*(lq\\\\$1\\\\*(rq (\\\\$2)\n..\n"),
    ("macro-body-named-end", ".de XX YY\n\\\\f(CW\n..\n.YY\n"),
    ("macro-body-blank-end", ".if t \\{\\\n.  de XX\n\\\\n(.z\n.  .\n.\\}\n"),
    ("string-definition", ".ds #H ((1u-(\\\\\\\\n(.fu%2u))*.13m)\n.ds ` \\\\k:\\h'-(\\\\n(.wu'\\`\n"),
    ("register-name", ".nr )A 10n\n"),
    # The other branch of a condition.
    ("else-branch", ".ie n (one)\n.el two)\n"),
    # Quotes.
    ("double-backquotes", "``quoted (text)''\n"),
    ("backquote-apostrophe", "`quoted' and `more'\n"),
    ("straight-apostrophes", "'base64' and users' access; don't\n"),
    ("shell-backquotes", "RES=`apt\\-config shell` and `cmd`\n"),
    ("apostrophe-character-closes", "`load\\(aq and `x\\*(Aq\n"),
    ("double-quotes", '.IP "x\n.B "a" "b\n'),
    ("angle-brackets", "cmd 2>&1 <file \\-> x\n"),
    # Brackets quoted alone, in a font of their own at most.
    ("quoted-brackets", "\\(oq[\\(cq \\[aq](\\[aq] '(' `)' ``{'' `\\fB]\\fP'\n"),
    ("quoted-bracket-apostrophe-string", "`[\\*(Aq and `]\\*(Aq\n"),
    ("quoted-characters", "\\(oq\\fB*[?/\\fR\\(cq and \"\\fI[]\\-]\\fP\"\n"),
    # Brackets shown after a printed backslash.
    ("printed-backslash", "\\e( \\e[1m \\(rs{ \\[rs]} \\ee[ \\e033[\n"),
    # A terminal's system command begins with an escape and "]".
    ("printed-backslash-system-command", "\\ee]0;title \\e033]2;x \\ex1b]\n"),
    ("printed-backslash-closes", "(see \\e) and \\e(a\\e)\n"),
    ("described-escapes", "\\e(em \\e*(lq \\en(xx \\ef[CR] \\e[bu]\n"),
    # A bracket that is a macro's whole argument.
    ("macro-argument", ".B ]\n.BR { ,\n.B [\\&\n"),
    ("emoticon", "none :\\-) here\n"),
    # Delimiters in a font of their own, between font changes, are shown.
    ("delimiters-in-own-font", "lacks \\fI?\\fR or \\fI[\\fR,\nquote \\fB`\\fP, \\fB)]}\\fR\n"),
    ("shown-pair-in-own-font", "\\fB[\\fR\\fIfile\\fR\\fB]\\fR\n"),
    # List labels as a macro's first argument, or in a font of their own.
    ("labels", ".IP 1) 4\none\n.IP \\fB2)\\fR 4\ntwo\n.B a)\n\\fBiii)\\fR three\n"),
    # A backquote that ends a word opens nothing.
    ("backquote-ends-word", "prefixed with \\(oq0` and refs/tags`\n"),
    # "\$(" names a macro's argument with two digits only.
    ("printed-shell-substitution", "run \"\\e$(git describe)\" here\n"),
]

FOUND = [
    # A real mistake on a line that also has a comment.
    t_case("found-open-before-comment", 'x (y \\" z)\n',
           stdout=one_left(1, 3, 3, 2, 11, "("), status=1),
    t_case("found-close-before-comment", 'x y) \\" (z\n', stdout=twice(1, 4, 4), status=1),
    t_case("found-mismatch-in-fonts", "\\fB(x]\\fP\n",
           stdout=underflow("t", 1, 6, 6, "[") + mismatch("t", 1, 6, 6, "(", 1, 4, 4, "[")
           + listing("t", 1, 4, 4, 10, "("), status=1),
    # A name in brackets that a blank ends is none: the bracket is one.
    t_case("found-register-bracket-unclosed", ".ss \\n[.ss 0\n",
           stdout=one_left(1, 7, 7, 2, 13, "["), status=1),
    t_case("found-special-bracket-unclosed", "\\[bu x\n",
           stdout=one_left(1, 2, 2, 2, 7, "["), status=1),
    t_case("found-colour-bracket-wrong-closer", "\\m[blue)x\n",
           stdout=underflow("t", 1, 8, 8, "(") + mismatch("t", 1, 8, 8, "[", 1, 3, 3, "(")
           + listing("t", 1, 3, 3, 10, "["), status=1),
    # Regions left open.
    t_case("found-ignored-lines-unclosed", "a\n.ig\n(\n", stdout=unclosed(2, 1, 3, 8, ".ig"),
           status=1),
    t_case("found-macro-body-unclosed", ".de XX\nx\n", stdout=unclosed(1, 1, 1, 9, ".de"),
           status=1),
    # A mistake in a macro's body.
    t_case("found-mismatch-in-macro-body", ".de XX\n(\\\\$1]\n..\n",
           stdout=underflow("t", 2, 6, 13, "[") + mismatch("t", 2, 6, 13, "(", 2, 1, 8, "[")
           + listing("t", 2, 1, 8, 17, "("), status=1),
    # Quotations left open.
    t_case("found-double-backquote-open", "``open\n", stdout=one_left(1, 1, 1, 2, 7, "`"),
           status=1),
    # A shown closer closes the innermost opener.
    t_case("found-shown-closer-closes", "(see \\e)) x\n", stdout=twice(1, 9, 9), status=1),
    # A label only begins a line or a macro's arguments.
    t_case("found-label-after-text", ".IP x 1)\n", stdout=twice(1, 8, 8), status=1),
    # Delimiters in a font of their own among other characters are used.
    t_case("found-bracket-in-bold-word", "x \\fB[foo\\fR\n", stdout=one_left(1, 6, 6, 2, 13, "["),
           status=1),
    # A backquote before a word still opens a quotation.
    t_case("found-backquote-before-word", "and `repack.\n", stdout=one_left(1, 5, 5, 2, 13, "`"),
           status=1),
    # Without -syntax the escapes' brackets count as before.
    t_case("found-without-syntax", "\\f(CW\n", stdout=one_left(1, 3, 3, 2, 6, "("),
           options=["-Nroff"]),
]

CASES = [t_case("nroff-" + name, text) for name, text in SKIPPED] + [
    dict(row, name="nroff-" + row["name"]) for row in FOUND]
