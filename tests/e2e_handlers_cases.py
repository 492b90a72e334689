"""End-to-end cases for the language handlers: apostrophes, backquotes,
double quotes and BibTeX strings, dollar signs and the math stacks, BibTeX
entries, page and paragraph ends, and the blank-line detector with its
pushback limit.

Every expected byte below was worked out by hand from the documented
behaviour. Positions are written as line:column:offset; a listing or
unwound entry carries ":.-N" where N is the current offset minus the
entry's offset.
"""

from report_lines import (
    loc,
    summary,
    listing,
    underflow,
    mismatch,
    one_open,
    case,
    unwound,
    math_note,
    pushback_warning,
)


def t_case(name, options, text, stdout="", status=0):
    """A case with one input file named t."""
    return case(name, options + ["t"], {"t": text}, stdout=stdout, status=status)


NQC = ["-no-quote-check"]
TEX = ["-TeX"]
BIB = ["-BibTeX"]
LISP = ["-Lisp"]
PAR = ["-paragraph-reset"]

CASES = [
    # ------------------------------------------------ apostrophe context tests
    t_case("h_contraction_ignored", NQC, "don't"),
    t_case("h_contraction_is_delimiter_by_default", [], "don't",
           stdout=summary("t", 1, 5, 5, 1) + listing("t", 1, 4, 4, 5, "'")),
    t_case("h_two_contractions_pair_by_default", [], "don't won't"),
    t_case("h_tex_then_quote_check_skips_tests", TEX + ["-quote-check"], "don't``x''",
           stdout=underflow("t", 1, 4, 4, "`") * 2, status=1),
    t_case("h_quote_check_then_tex_tests_again", ["-quote-check"] + TEX, "don't``x''"),
    t_case("h_no_quote_check_then_quote_check", NQC + ["-quote-check"], "don't",
           stdout=summary("t", 1, 5, 5, 1) + listing("t", 1, 4, 4, 5, "'")),
    t_case("h_brace_apostrophe_s", NQC, "{a}'s"),
    t_case("h_brace_apostrophe_capital_s", NQC, "{a}'S",
           stdout=summary("t", 1, 5, 5, 1) + listing("t", 1, 4, 4, 5, "'")),
    t_case("h_tex_brace_apostrophe_capital_s", TEX, "{a}'S",
           stdout=underflow("t", 1, 4, 4, "`") * 2, status=1),
    t_case("h_year_after_space", NQC, "in '99"),
    t_case("h_year_after_tab", NQC, "x\t'0"),
    t_case("h_year_at_start_of_input", NQC, "'9"),
    t_case("h_apostrophe_at_start_before_letter", NQC, "'x",
           stdout=summary("t", 1, 2, 2, 1) + listing("t", 1, 1, 1, 2, "'")),
    t_case("h_lone_s_between_blanks", NQC, "a 's b"),
    t_case("h_lone_t_between_blanks", NQC, "a 't\tb"),
    t_case("h_lone_s_at_start_of_input", NQC, "'s x"),
    t_case("h_lone_s_then_end_of_input", NQC, "a 's",
           stdout=summary("t", 1, 4, 4, 1) + listing("t", 1, 3, 3, 4, "'")),
    t_case("h_letter_apostrophe_digit", NQC, "a'9",
           stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 2, 2, 3, "'")),
    t_case("h_space_apostrophe_t_i", NQC, " 'ti",
           stdout=summary("t", 1, 4, 4, 1) + listing("t", 1, 2, 2, 4, "'")),
    t_case("h_space_apostrophe_s_t", NQC, " 'st ",
           stdout=summary("t", 1, 5, 5, 1) + listing("t", 1, 2, 2, 5, "'")),
    t_case("h_read_ahead_backslash_still_escapes", NQC, " '\\(",
           stdout=summary("t", 1, 4, 4, 1) + listing("t", 1, 2, 2, 4, "'")),
    t_case("h_quoted_word_balances", NQC, "'a' b"),

    t_case("h_apostrophe_last_after_space", NQC, "a '",
           stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 3, 3, 3, "'")),

    t_case("h_year_after_vertical_tab_and_form_feed", NQC, "x\v'9 \f'8"),
    t_case("h_capital_contraction_ignored", NQC, "DON'T"),
    t_case("h_high_byte_is_no_letter", NQC, b"caf\xe9's",
           stdout=summary("t", 1, 6, 6, 1) + listing("t", 1, 5, 5, 6, "'")),

    # ------------------------------------------------------------------ Lisp
    t_case("h_lisp_quote_after_space", LISP, "(a 'b)"),
    t_case("h_lisp_quote_after_paren", LISP, "('a)"),
    t_case("h_lisp_quote_at_start", LISP, "'x"),
    t_case("h_lisp_quote_at_end_after_space", LISP, "a '"),
    t_case("h_lisp_apostrophe_after_letter", LISP, "x'",
           stdout=summary("t", 1, 2, 2, 1) + listing("t", 1, 2, 2, 2, "'")),
    t_case("h_lisp_contraction_ignored", LISP, "don't"),
    t_case("h_lisp_contraction_with_quote_check", LISP + ["-quote-check"], "don't",
           stdout=summary("t", 1, 5, 5, 1) + listing("t", 1, 4, 4, 5, "'")),
    t_case("h_lisp_after_tex_pairs_quotes", TEX + LISP, "x'",
           stdout=underflow("t", 1, 2, 2, "`") * 2, status=1),
    t_case("h_lisp_ignore_apostrophe_only", LISP + ["-ignore", "'"], "`x'",
           stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 1, 1, 3, "`")),

    # ------------------------------------------------------ TeX and quotes
    t_case("h_tex_prime_in_math", TEX, "$f'$"),
    t_case("h_tex_double_prime_in_math", TEX, "$f''(x)$"),
    t_case("h_tex_backquote_in_math", TEX, "$`$"),
    t_case("h_tex_apostrophe_between_display_dollars", TEX, "$$f'$$",
           stdout=underflow("t", 1, 4, 4, "`") * 2, status=1),
    t_case("h_tex_paired_quotes_balanced", TEX, "``x''"),
    t_case("h_tex_paired_quote_contraction_inside", TEX, "``don't''"),
    t_case("h_tex_paired_quote_underflow", TEX, "`x''",
           stdout=underflow("t", 1, 4, 4, "`") * 2, status=1),
    t_case("h_tex_paired_quote_underflow_no_nested", TEX + ["-no-nested"], "`x''",
           stdout=underflow("t", 1, 4, 4, "`"), status=1),
    t_case("h_tex_unclosed_backquotes_listed", TEX, "``x",
           stdout=summary("t", 1, 3, 3, 2) + listing("t", 1, 1, 1, 3, "`")
           + listing("t", 1, 2, 2, 3, "`")),
    t_case("h_tex_backquote_listed_before_math", TEX, "`$",
           stdout=summary("t", 1, 2, 2, 2) + listing("t", 1, 1, 1, 2, "`")
           + listing("t", 1, 2, 2, 2, "$")),
    t_case("h_tex_paired_close_mismatch_then_underflow", TEX, "('",
           stdout=mismatch("t", 1, 2, 2, "(", 1, 1, 1, "`")
           + underflow("t", 1, 2, 2, "`")
           + listing("t", 1, 1, 1, 2, "("),
           status=1),
    t_case("h_tex_paired_close_finds_paren", TEX, "`('",
           stdout=mismatch("t", 1, 3, 3, "(", 1, 2, 2, "`")
           + summary("t", 1, 3, 3, 1)
           + listing("t", 1, 2, 2, 3, "("),
           status=1),
    t_case("h_tex_ignore_apostrophe_couples_backquote", TEX + ["-ignore", "'"], "``x'(",
           stdout=one_open("t", 1, 5, 5)),
    t_case("h_tex_1024_backquotes_overflow", TEX, "`" * 1024 + "'",
           stdout="t:1:1024:1024:delimiter stack overflows limit of 1023\n" * 2
           + summary("t", 1, 1025, 1025, 1022)
           + "".join(listing("t", 1, i, i, 1025, "`") for i in range(1, 1023)),
           status=1),
    case("h_pair_quotes_survive_no_tex", ["-TeX", "a", "-no-TeX", "b"],
         {"a": "", "b": "`x'"}),
    case("h_pair_quotes_survive_no_tex_underflow", ["-TeX", "a", "-no-TeX", "b"],
         {"a": "", "b": "'"},
         stdout=underflow("b", 1, 1, 1, "`") * 2, status=1),
    t_case("h_default_backquote_apostrophe_unpaired", [], "`x'",
           stdout=summary("t", 1, 3, 3, 2) + listing("t", 1, 3, 3, 3, "'")
           + listing("t", 1, 1, 1, 3, "`")),
    t_case("h_default_apostrophe_close_mismatch", [], "'(')",
           stdout=mismatch("t", 1, 3, 3, "(", 1, 2, 2, "'")
           + mismatch("t", 1, 4, 4, "'", 1, 1, 1, "("),
           status=1),

    # ------------------------------------------------------------ backquotes
    t_case("h_backquote_parity_leaves_nesting_entries", [], "`a`",
           stdout=summary("t", 1, 3, 3, 2)),
    t_case("h_backquote_pair_inside_parens", [], "(`a`)",
           stdout=mismatch("t", 1, 5, 5, "`", 1, 4, 4, "(")
           + summary("t", 1, 5, 5, 2),
           status=1),
    t_case("h_backquote_pair_inside_parens_no_nested", ["-no-nested"], "(`a`)"),
    t_case("h_tex_inverted_marks", TEX, "?`!`"),
    t_case("h_tex_backquote_after_letter", TEX, "a`",
           stdout=summary("t", 1, 2, 2, 1) + listing("t", 1, 2, 2, 2, "`")),
    t_case("h_bibtex_inverted_mark_is_delimiter", BIB, "?`",
           stdout=summary("t", 1, 2, 2, 1) + listing("t", 1, 2, 2, 2, "`")),
    t_case("h_texinfo_inverted_mark_is_delimiter", ["-TeXinfo"], "!`",
           stdout=summary("t", 1, 2, 2, 1) + listing("t", 1, 2, 2, 2, "`")),

    # --------------------------------------------------------- double quotes
    t_case("h_double_quote_own_stack_only", [], "\"x",
           stdout=listing("t", 1, 1, 1, 2, "\"")),
    t_case("h_double_quote_never_meets_brackets", [], "(\")\""),
    t_case("h_bibtex_string_with_open_paren", BIB, "@a{k, t = \"x(y\"}",
           stdout=mismatch("t", 1, 15, 15, "(", 1, 13, 13, "\"")
           + unwound("t", 1, 11, 11, 15, "\"")
           + listing("t", 1, 13, 13, 16, "("),
           status=1),
    t_case("h_bibtex_string_unwinds_down_to_entry", BIB, "@a{k=\"([\"}",
           stdout=mismatch("t", 1, 9, 9, "[", 1, 8, 8, "\"")
           + unwound("t", 1, 7, 7, 9, "(")
           + unwound("t", 1, 6, 6, 9, "\"")
           + listing("t", 1, 7, 7, 10, "(")
           + listing("t", 1, 8, 8, 10, "["),
           status=1),
    t_case("h_bibtex_string_balanced", BIB, "@a{k = \"x (y)\", j = \"z\"}\n"),
    t_case("h_bibtex_string_no_nested", BIB + ["-no-nested"], "@a{k=\"(x\"}",
           stdout=listing("t", 1, 7, 7, 10, "(")),
    t_case("h_bibtex_quote_in_nested_braces", BIB, "@a{k,t={\"}}",
           stdout=listing("t", 1, 9, 9, 11, "\"")),
    t_case("h_bibtex_quote_in_entry_braces", BIB, "@a{k,t=\"}",
           stdout=mismatch("t", 1, 9, 9, "\"", 1, 8, 8, "{")
           + summary("t", 1, 9, 9, 1)
           + listing("t", 1, 8, 8, 9, "\""),
           status=1),
    t_case("h_bibtex_braces_counted", BIB, "{{\"(x\"}}",
           stdout=mismatch("t", 1, 7, 7, "(", 1, 4, 4, "{")
           + summary("t", 1, 8, 8, 1)
           + listing("t", 1, 4, 4, 8, "("),
           status=1),
    t_case("h_bibtex_braces_ignored_every_quote_toggles", BIB + ["-ignore", "{}"],
           "{{\"(x\"}}",
           stdout=mismatch("t", 1, 6, 6, "(", 1, 4, 4, "\"")
           + summary("t", 1, 8, 8, 1)
           + listing("t", 1, 4, 4, 8, "("),
           status=1),
    t_case("h_bibtex_at_resets_string", BIB, "\"x\n@\"",
           stdout=unwound("t", 1, 1, 1, 4, "\"")
           + summary("t", 2, 2, 5, 1),
           status=1),
    t_case("h_bibtex_string_close_resets_math", BIB, "\"$\"`",
           stdout=mismatch("t", 1, 3, 3, "$", 1, 2, 2, "\"")
           + listing("t", 1, 2, 2, 3, "$")
           + summary("t", 1, 4, 4, 2)
           + listing("t", 1, 4, 4, 4, "`"),
           status=1),
    t_case("h_bibtex_entry_leaves_brace_open", BIB, "@a{x,\n@b{y=\"(\"}",
           stdout=unwound("t", 1, 3, 3, 7, "{")
           + mismatch("t", 2, 9, 15, "(", 2, 7, 13, "{")
           + summary("t", 2, 9, 15, 1)
           + listing("t", 1, 3, 3, 15, "{")
           + listing("t", 2, 7, 13, 15, "("),
           status=1),

    # ----------------------------------------------------------- dollar signs
    t_case("h_default_dollar_does_nothing", [], "$(",
           stdout=one_open("t", 1, 2, 2)),
    t_case("h_tex_inline_math_balanced", TEX, "$x$"),
    t_case("h_tex_dollar_paren_interleaved", TEX, "$(x$)",
           stdout=mismatch("t", 1, 4, 4, "(", 1, 2, 2, "$")
           + mismatch("t", 1, 5, 5, "$", 1, 1, 1, "("),
           status=1),
    t_case("h_tex_dollar_paren_no_nested", TEX + ["-no-nested"], "$(x$)"),
    t_case("h_tex_unclosed_dollar_no_nested", TEX + ["-no-nested"], "$x",
           stdout=listing("t", 1, 1, 1, 2, "$")),
    t_case("h_tex_unclosed_dollar", TEX, "x$y",
           stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 2, 2, 3, "$")),
    t_case("h_tex_dollar_underflow_after_mismatch", TEX, "$)$",
           stdout=underflow("t", 1, 2, 2, "(")
           + mismatch("t", 1, 2, 2, "$", 1, 1, 1, "(")
           + underflow("t", 1, 3, 3, "$"),
           status=1),
    t_case("h_tex_ignore_dollar_after_preset", TEX + ["-ignore", "$"], "$'",
           stdout=underflow("t", 1, 2, 2, "`") * 2, status=1),
    t_case("h_tex_display_math_balanced", TEX, "$$x$$"),
    t_case("h_tex_unclosed_display_math", TEX, "$$x",
           stdout=listing("t", 1, 1, 1, 3, "$$")),
    t_case("h_tex_triple_dollar", TEX, "$$$",
           stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 3, 3, 3, "$")
           + listing("t", 1, 1, 1, 3, "$$")),
    t_case("h_tex_display_then_single_dollar", TEX, "$$x$",
           stdout=summary("t", 1, 4, 4, 1) + listing("t", 1, 4, 4, 4, "$")
           + listing("t", 1, 1, 1, 4, "$$")),
    t_case("h_tex_inline_close_then_dollars", TEX, "$x$$y$$",
           stdout=summary("t", 1, 7, 7, 1) + listing("t", 1, 7, 7, 7, "$")),
    t_case("h_tex_math_entry_after_peeked_tab", TEX, "x$\t",
           stdout=summary("t", 1, 8, 3, 1) + listing("t", 1, 2, 2, 3, "$")),
    case("h_tex_next_input_starts_outside_math", ["-TeX", "a", "b"],
         {"a": "$x", "b": "f'"},
         stdout=summary("a", 1, 2, 2, 1) + listing("a", 1, 1, 1, 2, "$")
         + underflow("b", 1, 2, 2, "`") * 2,
         status=1),
    t_case("h_bibtex_dollar_no_math_notes", BIB, "$x\n\n",
           stdout=summary("t", 3, 0, 4, 1) + listing("t", 1, 1, 1, 4, "$")),
    t_case("h_tex_empty_line_in_inline_math", TEX, "$x\n\ny$",
           stdout=math_note("t", 3, 0, 4, "empty line in inline math mode")),
    t_case("h_tex_empty_line_in_display_math", TEX, "$$x\n\ny$$",
           stdout=math_note("t", 3, 0, 5, "empty line in display math mode")),
    t_case("h_tex_empty_line_in_both_maths", TEX, "$$a$b\n\n",
           stdout=math_note("t", 3, 0, 7, "empty line in inline math mode")
           + math_note("t", 3, 0, 7, "empty line in display math mode")
           + summary("t", 3, 0, 7, 1)
           + listing("t", 1, 4, 4, 7, "$")
           + listing("t", 1, 1, 1, 7, "$$")),
    t_case("h_tex_empty_line_after_closed_math", TEX, "$x$\n\n$$y$$\n\n"),
    t_case("h_tex_paragraph_end_resets_math", TEX + PAR, "$x\n\n$",
           stdout=math_note("t", 3, 0, 4, "empty line in inline math mode")
           + summary("t", 3, 0, 4, 1, "paragraph")
           + listing("t", 1, 1, 1, 4, "$")
           + summary("t", 3, 1, 5, 1)
           + listing("t", 3, 1, 5, 5, "$")),
    t_case("h_tex_page_break_in_inline_math", TEX + ["-page-reset"], "$x\f$",
           stdout=math_note("t", 1, 3, 3, "page break in inline math mode")
           + summary("t", 1, 3, 3, 1, "page")
           + listing("t", 1, 1, 1, 3, "$")
           + summary("t", 1, 4, 4, 1)
           + listing("t", 1, 4, 4, 4, "$")),
    t_case("h_tex_page_break_in_display_math", TEX + ["-page-reset"], "$$\f",
           stdout=math_note("t", 1, 3, 3, "page break in display math mode")
           + listing("t", 1, 1, 1, 3, "$$")),
    t_case("h_tex_page_break_in_both_maths", TEX + ["-page-reset"], "$$a$\f",
           stdout=math_note("t", 1, 5, 5, "page break in inline math mode")
           + math_note("t", 1, 5, 5, "page break in display math mode")
           + summary("t", 1, 5, 5, 1, "page")
           + listing("t", 1, 4, 4, 5, "$")
           + listing("t", 1, 1, 1, 5, "$$")),
    t_case("h_tex_form_feed_without_page_reset", TEX, "$x\f$"),

    # ------------------------------------------------------ BibTeX entries
    t_case("h_bibtex_at_column_1", BIB, "(\n@",
           stdout=unwound("t", 1, 1, 1, 3, "(") + listing("t", 1, 1, 1, 3, "("),
           status=1),
    t_case("h_bibtex_at_after_tab", BIB, "(\n\t@",
           stdout=unwound("t", 1, 1, 1, 4, "(") + listing("t", 1, 1, 1, 4, "("),
           status=1),
    t_case("h_bibtex_at_after_space", BIB, "(\n @",
           stdout=summary("t", 2, 2, 4, 1) + listing("t", 1, 1, 1, 4, "(")),
    t_case("h_bibtex_at_first_in_input", BIB, "@(",
           stdout=one_open("t", 1, 2, 2)),
    t_case("h_bibtex_at_unwinds_top_first", BIB, "([\n@",
           stdout=unwound("t", 1, 2, 2, 4, "[") + unwound("t", 1, 1, 1, 4, "(")
           + listing("t", 1, 1, 1, 4, "(") + listing("t", 1, 2, 2, 4, "["),
           status=1),
    t_case("h_bibtex_at_resets_math", BIB, "$\n@'",
           stdout=unwound("t", 1, 1, 1, 3, "$")
           + listing("t", 1, 1, 1, 3, "$")
           + underflow("t", 2, 2, 4, "`") * 2,
           status=1),
    t_case("h_bibtex_at_resets_math_no_nested", BIB + ["-no-nested"], "$\n@'",
           stdout=listing("t", 1, 1, 1, 3, "$") + underflow("t", 2, 2, 4, "`"),
           status=1),
    # Where an entry or a string ends, so do the formulas left open in it:
    # each is listed there, not counted, and later formulas pair afresh.
    t_case("h_bibtex_entry_formula_open_no_nested", BIB + ["-no-nested"],
           "@a{k, t={$a}}\n@b{k, t={$x$}}\n",
           stdout=listing("t", 1, 10, 10, 15, "$")),
    t_case("h_bibtex_entry_formula_open_nested", BIB, "$a\n@b $x$\n",
           stdout=unwound("t", 1, 1, 1, 4, "$") + listing("t", 1, 1, 1, 4, "$"),
           status=1),
    t_case("h_bibtex_entry_display_formula_open", BIB + ["-no-nested"],
           "$$a\n@b $$x$$\n",
           stdout=listing("t", 1, 1, 1, 5, "$$")),
    t_case("h_bibtex_string_formula_open_nested", BIB,
           "@a{k, t=\"$x\"}\n@b{k, t={$y$}}\n",
           stdout=mismatch("t", 1, 12, 12, "$", 1, 10, 10, "\"")
           + unwound("t", 1, 9, 9, 12, "\"")
           + listing("t", 1, 10, 10, 12, "$"),
           status=1),
    t_case("h_bibtex_string_formula_open_no_nested", BIB + ["-no-nested"],
           "@a{k, t=\"$x\"}\n@b{k, t={$y$}}\n",
           stdout=listing("t", 1, 10, 10, 12, "$")),
    t_case("h_bibtex_string_balanced_then_open", BIB + ["-no-nested"],
           "@a{k, t=\"$x$\" # \"$y\"}\n",
           stdout=listing("t", 1, 18, 18, 20, "$")),
    t_case("h_bibtex_open_formula_then_balanced_ones", BIB + ["-no-nested"],
           "@a{k, t={$a}}\n@b{k, t={$x$ and $$y$$}}\n@c{k, t={$z$}}\n",
           stdout=listing("t", 1, 10, 10, 15, "$")),
    # TeX has no entries: a formula stays open across an at sign.
    t_case("h_tex_formula_open_across_at", TEX, "$a\n@b $x$\n",
           stdout=summary("t", 3, 0, 10, 1) + listing("t", 2, 6, 9, 10, "$")),
    t_case("h_at_inert_in_tex", TEX, "(\n@",
           stdout=summary("t", 2, 1, 3, 1) + listing("t", 1, 1, 1, 3, "(")),

    # ------------------------------------------------------------ page ends
    t_case("h_page_reset_closer_after_form_feed", ["-page-reset"], "(\f)",
           stdout=summary("t", 1, 2, 2, 1, "page") + listing("t", 1, 1, 1, 2, "(")
           + underflow("t", 1, 3, 3, "(") * 2,
           status=1),
    t_case("h_page_reset_two_form_feeds", ["-page-reset"], "(\f\f)",
           stdout=summary("t", 1, 2, 2, 1, "page") + listing("t", 1, 1, 1, 2, "(")
           + underflow("t", 1, 4, 4, "(") * 2,
           status=1),
    t_case("h_form_feed_plain_without_page_reset", [], "(\f)"),
    t_case("h_page_reset_undone_by_tex", ["-page-reset"] + TEX, "(\f)"),
    t_case("h_form_feed_line_is_not_empty", PAR, "(\n\f\n)"),

    # ------------------------------------------------------- paragraph ends
    t_case("h_paragraph_two_line_feeds", PAR, "{x\n\ny}",
           stdout=summary("t", 3, 0, 4, 1, "paragraph") + listing("t", 1, 1, 1, 4, "{")
           + underflow("t", 3, 2, 6, "{") * 2,
           status=1),
    t_case("h_paragraph_blank_only_line", PAR, "(\n \t \n)",
           stdout=summary("t", 3, 0, 6, 1, "paragraph") + listing("t", 1, 1, 1, 6, "(")
           + underflow("t", 3, 1, 7, "(") * 2,
           status=1),
    t_case("h_paragraph_three_line_feeds", PAR, "(\n\n\n)",
           stdout=summary("t", 3, 0, 3, 1, "paragraph") + listing("t", 1, 1, 1, 3, "(")
           + underflow("t", 4, 1, 5, "(") * 2,
           status=1),
    t_case("h_paragraph_four_line_feeds", PAR, "(\n\n\n\n)",
           stdout=summary("t", 3, 0, 3, 1, "paragraph") + listing("t", 1, 1, 1, 3, "(")
           + underflow("t", 5, 1, 6, "(") * 2,
           status=1),
    t_case("h_paragraph_two_separate_empty_lines", PAR, "(\n\n[\n\n]",
           stdout=summary("t", 3, 0, 3, 1, "paragraph") + listing("t", 1, 1, 1, 3, "(")
           + summary("t", 5, 0, 6, 1, "paragraph") + listing("t", 3, 1, 4, 6, "[")
           + underflow("t", 5, 1, 7, "[") * 2,
           status=1),
    t_case("h_paragraph_input_ends_with_empty_line", PAR, "(\n\n",
           stdout=summary("t", 3, 0, 3, 1, "paragraph") + listing("t", 1, 1, 1, 3, "(")),
    t_case("h_paragraph_reset_off_again", PAR + ["-no-paragraph-reset"], "(\n\n)"),
    t_case("h_paragraph_reset_survives_tex", PAR + TEX, "(\n\n)",
           stdout=summary("t", 3, 0, 3, 1, "paragraph") + listing("t", 1, 1, 1, 3, "(")
           + underflow("t", 3, 1, 4, "(") * 2,
           status=1),

    # ---------------------------------------------- long runs of blanks
    t_case("h_blanks_2047_then_opener", [], "\n" + " " * 2047 + "(",
           stdout=one_open("t", 2, 2048, 2049)),
    t_case("h_blanks_2048_then_letter", [], "\n" + " " * 2048 + "x(",
           stdout=pushback_warning("t", 2, 1, 2) + one_open("t", 2, 2050, 2051)),
    t_case("h_blanks_2049_then_letter", [], "\n" + " " * 2049 + "x(",
           stdout=pushback_warning("t", 2, 1, 2) + one_open("t", 2, 2051, 2052)),
    t_case("h_blanks_2047_then_line_feed", PAR, "(\n" + " " * 2047 + "\n)",
           stdout=summary("t", 3, 0, 2050, 1, "paragraph")
           + listing("t", 1, 1, 1, 2050, "(")
           + underflow("t", 3, 1, 2051, "(") * 2,
           status=1),
    t_case("h_blanks_2048_then_line_feed", PAR, "(\n" + " " * 2048 + "\n)",
           stdout=summary("t", 3, 0, 2051, 1, "paragraph")
           + listing("t", 1, 1, 1, 2051, "(")
           + underflow("t", 3, 1, 2052, "(") * 2,
           status=1),
    t_case("h_blanks_2049_then_line_feed", PAR, "(\n" + " " * 2049 + "\n)",
           stdout=pushback_warning("t", 2, 1, 3)),
    t_case("h_blanks_then_end_of_input", [], "(\n   ",
           stdout=summary("t", 2, 3, 5, 1) + listing("t", 1, 1, 1, 5, "(")),
    t_case("h_blanks_2048_then_end_of_input", [], "(\n" + " " * 2048,
           stdout=summary("t", 2, 2048, 2050, 1) + listing("t", 1, 1, 1, 2050, "(")),
    t_case("h_blanks_2049_then_end_of_input", [], "(\n" + " " * 2049,
           stdout=pushback_warning("t", 2, 1, 3)
           + summary("t", 2, 2049, 2051, 1) + listing("t", 1, 1, 1, 2051, "(")),
    t_case("h_tabs_2048_then_opener", [], "\n" + "\t" * 2048 + "(",
           stdout=pushback_warning("t", 2, 0, 2) + one_open("t", 2, 1, 2050)),
    t_case("h_two_long_blank_lines_two_warnings", [],
           "\n" + " " * 2048 + "x\n" + " " * 2048 + "y",
           stdout=pushback_warning("t", 2, 1, 2) + pushback_warning("t", 3, 1, 2052)),
    t_case("h_very_long_blank_run_one_warning", PAR, "\n" + " " * 5000 + "\n(",
           stdout=pushback_warning("t", 2, 1, 2) + one_open("t", 3, 1, 5003)),
    case("h_pushback_warning_on_stdin", [], stdin=("\n" + " " * 2048 + "(").encode(),
         stdout=pushback_warning("stdin", 2, 1, 2) + one_open("stdin", 2, 2049, 2050)),
]
