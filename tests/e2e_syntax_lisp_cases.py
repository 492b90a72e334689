"""End-to-end cases for Lisp under -syntax: comments, block comments,
strings and docstrings, character literals and the quote operators are
skipped, while the mistakes around them are still found, and a string or
block comment left open is reported where it begins.

Positions are written as line:column:offset; a listing carries ":.-N"
where N is the current offset minus the entry's offset.
"""

from report_lines import loc, summary, listing, underflow, mismatch, case

SYN = ["-Lisp", "-syntax", "-strict"]


def unclosed(label, line, col, off, cur, what):
    return "%s:unclosed %s\n" % (loc(label, line, col, off, cur), what)


def string_brackets(label, line, col, off, cur, says):
    return "%s:in a string: %s\n" % (loc(label, line, col, off, cur), says)


def indentation(label, line, col, off, cur, o_line, o_col, o_off, says):
    return "%s:indentation: `(' at %s: %s on this line\n" % (
        loc(label, line, col, off, cur), loc(label, o_line, o_col, o_off, cur)[len(label) + 1:],
        says)


# A file that Emacs reads as it stands: every delimiter in its comments,
# strings and character literals is text.
CORRECT = (
    ";;; t.el --- a (small) file -*- lexical-binding: t -*-\n"
    "\n"
    ";; Commentary: see `foo' [and] the like.\n"
    "\n"
    "(defun t-open (x)\n"
    "  \"Return X's opener, as in (t-open ?\\( ).\n"
    "The closer ] is not checked here; `t-close' is.\"\n"
    "  (interactive \"p\")  ; a \"quoted\" (comment\n"
    "  (cond ((eq x ?\\() ?\\))\n"
    "        ((memq x '(?[ ?{)) (list ?] ?}))\n"
    "        ((eq x ?\\C-\\() #'ignore)\n"
    "        (t `(,x ,@(list ?\")))))\n"
    "#| a block comment: ( #| nested ] |# |#\n"
    "(provide 't)\n"
)

CASES = [
    case("syn_lisp_correct_file_is_clean", SYN + ["t.el"], {"t.el": CORRECT}),
    # Without -syntax the comment's bracket counts.
    case("syn_lisp_comment_counts_without_syntax", ["-Lisp", "-strict", "t.el"],
         {"t.el": "(a ; (\nb)\n"},
         stdout=summary("t.el", 3, 0, 10, 1) + listing("t.el", 1, 1, 1, 10, "("), status=1),
    case("syn_lisp_auto_preset", ["-auto", "-syntax", "-strict", "t.el"], {"t.el": CORRECT}),
    # A real mistake on a line that also holds a comment with a bracket.
    case("syn_lisp_mistake_beside_comment", SYN + ["t.el"],
         {"t.el": "(let ((a 1))\n  (g a]) ; (fine)\n"},
         stdout=underflow("t.el", 2, 7, 20, "[")
         + mismatch("t.el", 2, 7, 20, "(", 2, 3, 16, "[")
         + listing("t.el", 1, 1, 1, 31, "("),
         status=1),
    # A real mistake inside a form, after its docstring.
    case("syn_lisp_mistake_after_docstring", SYN + ["t.el"],
         {"t.el": "(defun f ()\n  \"Doc (x.\"\n  (g x]))\n"},
         stdout=underflow("t.el", 3, 7, 31, "[")
         + mismatch("t.el", 3, 7, 31, "(", 3, 3, 27, "[")
         + underflow("t.el", 3, 9, 33, "("),
         status=1),
    # The text of a docstring is prose: a closer that pairs with none of
    # its openers is found, and counts under -strict only.
    case("syn_lisp_docstring_closer_of_other_kind", SYN + ["t.el"],
         {"t.el": "(defun f ()\n  \"Doc (foo].\nMore.\"\n  x)\n"},
         stdout=string_brackets("t.el", 2, 12, 24, 32, "`]' closes `(' at 2:8:20:.-12"),
         status=1),
    case("syn_lisp_docstring_closer_counts_under_strict", ["-Lisp", "-syntax", "t.el"],
         {"t.el": "(defun f ()\n  \"Doc.\nfoo) bar.\"\n  x)\n"},
         stdout=string_brackets("t.el", 3, 4, 24, 30, "`)' closes nothing")),
    case("syn_lisp_docstring_prose_closers", SYN + ["t.el"],
         {"t.el": "(defun f ()\n  \"Doc:\n1) one :-)\nIn [FROM, TO) type `)'.\"\n  x)\n"}),
    case("syn_lisp_string_left_open", SYN + ["t.el"],
         {"t.el": "(a \"b (c)\n(d)\n"},
         stdout=unclosed("t.el", 1, 4, 4, 14, "string \"")
         + summary("t.el", 3, 0, 14, 1)
         + listing("t.el", 1, 1, 1, 14, "("),
         status=1),
    # Without -strict a region left open is listed but not counted.
    case("syn_lisp_string_left_open_not_strict", ["-Lisp", "-syntax", "t.el"],
         {"t.el": "\"a"}, stdout=unclosed("t.el", 1, 1, 1, 2, "string \"")),
    case("syn_lisp_block_comment_left_open", SYN + ["t.el"],
         {"t.el": "(a)\n#| (\n#| |#\n"},
         stdout=unclosed("t.el", 2, 1, 5, 15, "comment #|"), status=1),
    case("syn_lisp_suppressed_line", SYN + ["t.el"],
         {"t.el": "(a))  ; pairscan: ignore\n(b)\n"}),
    case("syn_lisp_suppressed_region", SYN + ["t.el"],
         {"t.el": ";; pairscan: off\n(a]\n;; pairscan: on\n(b]\n"},
         stdout=underflow("t.el", 4, 3, 40, "[")
         + mismatch("t.el", 4, 3, 40, "(", 4, 1, 38, "[")
         + listing("t.el", 4, 1, 38, 41, "("),
         status=1),
    case("syn_lisp_no_list_label", SYN + ["t.el"],
         {"t.el": "(a)\n  t)\n"},
         stdout=underflow("t.el", 2, 4, 8, "(") * 2
         + indentation("t.el", 1, 1, 1, 9, 1, 1, 1, "should not close"), status=1),
    # Where a unit has a problem, its indentation tells where a form should
    # have closed: a line at or left of the innermost opener still open, an
    # opener in column 0 inside a form, a line indented past what the line
    # before it closed. The line is never counted.
    case("syn_lisp_indentation_missing_closer", SYN + ["t.el"],
         {"t.el": "(defun f ()\n  (let ((a 1)\n        (b 2))\n    (g (h x) y)))\n"
                  "(defun k ()\n  (let ((a 1\n        (b 2))\n    (g a b)))\n"},
         stdout=summary("t.el", 9, 0, 113, 1) + listing("t.el", 5, 1, 60, 113, "(")
         + indentation("t.el", 6, 3, 74, 113, 6, 9, 80, "should close"), status=1),
    case("syn_lisp_indentation_column_0", SYN + ["t.el"],
         {"t.el": "(defun f ()\n  (g (h x)\n(defun k ()\n  (m))\n"},
         stdout=summary("t.el", 5, 0, 42, 2) + listing("t.el", 1, 1, 1, 42, "(")
         + listing("t.el", 2, 3, 15, 42, "(")
         + indentation("t.el", 2, 3, 15, 42, 2, 3, 15, "should close"), status=1),
    case("syn_lisp_indentation_closer_too_many", SYN + ["t.el"],
         {"t.el": "(defun f ()\n  (g h x) y)\n  (m))\n"},
         stdout=underflow("t.el", 3, 6, 31, "(") * 2
         + indentation("t.el", 2, 3, 15, 32, 1, 1, 1, "should not close"), status=1),
    case("syn_lisp_indentation_not_without_problem", SYN + ["t.el"],
         {"t.el": "(progn\n(a)\n  )\n"}),
    case("syn_lisp_indentation_not_without_syntax", ["-Lisp", "t.el"],
         {"t.el": "(defun f ()\n  (g (h x)\n(defun k ()\n  (m))\n"},
         stdout=summary("t.el", 5, 0, 42, 2) + listing("t.el", 1, 1, 1, 42, "(")
         + listing("t.el", 2, 3, 15, 42, "(")),
    # Standard input from a pipe cannot be read again: no indentation line.
    case("syn_lisp_indentation_not_from_a_pipe", SYN,
         stdin=b"(defun f ()\n  (g (h x)\n(defun k ()\n  (m))\n",
         stdout=summary("stdin", 5, 0, 42, 2) + listing("stdin", 1, 1, 1, 42, "(")
         + listing("stdin", 2, 3, 15, 42, "("), status=1),
    case("syn_lisp_indentation_json", ["-Lisp", "-syntax", "-json", "t.el"],
         {"t.el": "(a\n  (b c)\n(d)\n"},
         stdout='{"file":"t.el","line":4,"column":0,"offset":15,"distance":0,'
                '"kind":"unclosed","counted":false,"message":"1 unclosed delimiter at end of file"}\n'
                '{"file":"t.el","line":1,"column":1,"offset":1,"distance":14,'
                '"kind":"unmatched","counted":false,"message":"unmatched delimiter ("}\n'
                '{"file":"t.el","line":2,"column":3,"offset":6,"distance":9,'
                '"kind":"indentation","counted":false,"message":"indentation: `(\' at 1:1:1:.-14: '
                'should close on this line","opener":{"line":1,"column":1,"offset":1,"distance":14}}\n'),
    case("syn_lisp_json_unclosed_region", ["-Lisp", "-syntax", "-json", "t.el"],
         {"t.el": "\"a"},
         stdout='{"file":"t.el","line":1,"column":1,"offset":1,"distance":1,'
                '"kind":"unclosed-region","counted":false,"message":"unclosed string \\""}\n'),
]
