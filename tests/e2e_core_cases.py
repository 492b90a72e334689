"""End-to-end cases for the driver, the scan loop, the character reader and
the delimiter stacks.

Every expected byte below was worked out by hand from the documented
behaviour: positions are written as line:column:offset, a listing or
unwound entry carries ":.-N" where N is the current offset minus the
entry's offset, and the end-of-input position is that of the last character
delivered.
"""

from report_lines import (
    loc,
    summary,
    listing,
    underflow,
    mismatch,
    one_open,
    case,
    overflow,
    open_failure,
    read_failure,
)


LONG_1201 = "./" * 600 + "a"          # 1201 characters
LABEL_1201 = "/" + "./" * 511 + "a"   # its last 1024 characters
LONG_1024 = "./" * 511 + "ab"         # exactly 1024 characters: kept whole
LONG_1025 = "./" * 511 + "abc"        # 1025 characters
LABEL_1025 = "/" + "./" * 510 + "abc"  # its last 1024 characters
LONG_MISSING = "./" * 600 + "zz"


def parens_listing(label, n, cur, ch, unit_line=1):
    return "".join(listing(label, unit_line, i, i, cur, ch) for i in range(1, n + 1))


CASES = [
    # ----------------------------------------------------------------- driver
    case("core_overview_typical_input", ["t"], {"t": "a{(b}"},
         stdout=mismatch("t", 1, 5, 5, "(", 1, 3, 3, "{")
         + summary("t", 1, 5, 5, 1)
         + listing("t", 1, 3, 3, 5, "("),
         status=1),
    case("core_stdin_label", [], stdin=b"(",
         stdout=summary("stdin", 1, 1, 1, 1) + listing("stdin", 1, 1, 1, 1, "(")),
    case("core_empty_stdin", [], stdin=b""),
    case("core_empty_file", ["t"], {"t": ""}),
    case("core_only_options_reads_stdin", ["-no-nested"], stdin=b")",
         stdout=underflow("stdin", 1, 1, 1, "("), status=1),
    case("core_missing_file_stdin_not_read", ["nope"], stdin=b"(",
         stderr=open_failure("nope")),
    case("core_missing_then_good_file", ["nope", "t"], {"t": ")"},
         stderr=open_failure("nope"),
         stdout=underflow("t", 1, 1, 1, "(") * 2, status=1),
    case("core_directory_read_failure", ["d"], {"d": None}, stdin=b"(",
         stderr=read_failure("d")),
    case("core_directory_then_file", ["d", "t"], {"d": None, "t": "(("},
         stderr=read_failure("d"),
         stdout=summary("t", 1, 2, 2, 2) + listing("t", 1, 1, 1, 2, "(")
         + listing("t", 1, 2, 2, 2, "(")),
    case("core_long_label_cut_to_last_1024", [LONG_1201], {"a": "("},
         stdout=summary(LABEL_1201, 1, 1, 1, 1) + listing(LABEL_1201, 1, 1, 1, 1, "(")),
    case("core_label_of_exactly_1024_kept", [LONG_1024], {"ab": ")"},
         stdout=underflow(LONG_1024, 1, 1, 1, "(") * 2, status=1),
    case("core_label_of_1025_cut", [LONG_1025], {"abc": "x("},
         stdout=summary(LABEL_1025, 1, 2, 2, 1) + listing(LABEL_1025, 1, 2, 2, 2, "(")),
    case("core_long_missing_name_shown_whole", [LONG_MISSING],
         stderr=open_failure(LONG_MISSING)),
    case("core_two_files_stacks_start_afresh", ["a", "b"], {"a": "(", "b": ")"},
         stdout=one_open("a", 1, 1, 1) + underflow("b", 1, 1, 1, "(") * 2,
         status=1),
    case("core_two_files_positions_start_afresh", ["a", "b"],
         {"a": "ab\ncd(", "b": "("},
         stdout=one_open("a", 2, 3, 6) + one_open("b", 1, 1, 1)),
    case("core_two_files_settings_carry_over", ["-no-nested", "a", "b"],
         {"a": "([)]", "b": "([)]"}),
    case("core_two_files_nested_switched_between", ["-no-nested", "a", "-nested", "b"],
         {"a": "([)]", "b": "([)]"},
         stdout=mismatch("b", 1, 3, 3, "[", 1, 2, 2, "(")
         + mismatch("b", 1, 4, 4, "(", 1, 1, 1, "["),
         status=1),
    case("core_error_in_first_file_gives_status_1", ["a", "b"], {"a": "]", "b": "[]"},
         stdout=underflow("a", 1, 1, 1, "[") * 2, status=1),
    case("core_second_file_starts_after_line_feed", ["a", "b"],
         {"a": "x\\", "b": "("},
         stdout=one_open("b", 1, 1, 1)),
    case("core_tex_then_no_tex", ["-TeX", "a", "-no-TeX", "b"],
         {"a": "$", "b": "$("},
         stdout=summary("a", 1, 1, 1, 1) + listing("a", 1, 1, 1, 1, "$")
         + one_open("b", 1, 2, 2)),

    # ----------------------------------------------------------------- stacks
    case("core_single_open_paren", ["t"], {"t": "("}, stdout=one_open("t", 1, 1, 1)),
    case("core_two_open_parens", ["t"], {"t": "(("},
         stdout=summary("t", 1, 2, 2, 2) + listing("t", 1, 1, 1, 2, "(")
         + listing("t", 1, 2, 2, 2, "(")),
    case("core_underflow_then_mismatch", ["t"], {"t": "(]"},
         stdout=underflow("t", 1, 2, 2, "[")
         + mismatch("t", 1, 2, 2, "(", 1, 1, 1, "[")
         + listing("t", 1, 1, 1, 2, "("),
         status=1),
    case("core_interleaved_pairs", ["t"], {"t": "([)]"},
         stdout=mismatch("t", 1, 3, 3, "[", 1, 2, 2, "(")
         + mismatch("t", 1, 4, 4, "(", 1, 1, 1, "["),
         status=1),
    case("core_interleaved_pairs_no_nested", ["-no-nested", "t"], {"t": "([)]"}),
    case("core_interleaved_pairs_nested_option", ["-no-nested", "-nested", "t"],
         {"t": "([)]"},
         stdout=mismatch("t", 1, 3, 3, "[", 1, 2, 2, "(")
         + mismatch("t", 1, 4, 4, "(", 1, 1, 1, "["),
         status=1),
    case("core_interleaved_brace_angle", ["t"], {"t": "{<}>"},
         stdout=mismatch("t", 1, 3, 3, "<", 1, 2, 2, "{")
         + mismatch("t", 1, 4, 4, "{", 1, 1, 1, "<"),
         status=1),
    case("core_closer_first_twice", ["t"], {"t": ")"},
         stdout=underflow("t", 1, 1, 1, "(") * 2, status=1),
    case("core_closer_first_no_nested", ["-no-nested", "t"], {"t": ")"},
         stdout=underflow("t", 1, 1, 1, "("), status=1),
    case("core_all_brackets_balanced", ["t"], {"t": "<[{(a)}]>\n"}),
    case("core_listing_order_default", ["t"], {"t": "[({<\"'`"},
         stdout=summary("t", 1, 7, 7, 6)
         + listing("t", 1, 6, 6, 7, "'")
         + listing("t", 1, 7, 7, 7, "`")
         + listing("t", 1, 5, 5, 7, "\"")
         + listing("t", 1, 4, 4, 7, "<")
         + listing("t", 1, 3, 3, 7, "{")
         + listing("t", 1, 2, 2, 7, "(")
         + listing("t", 1, 1, 1, 7, "[")),
    case("core_1023_openers_fit", ["t"], {"t": "(" * 1023},
         stdout=summary("t", 1, 1023, 1023, 1023)
         + parens_listing("t", 1023, 1023, "(")),
    case("core_1024_openers_overflow_twice", ["t"], {"t": "[" * 1024},
         stdout=overflow("t", 1, 1024, 1024) * 2
         + summary("t", 1, 1024, 1024, 1023)
         + parens_listing("t", 1023, 1024, "["),
         status=1),
    case("core_1025_openers_overflow_four_times", ["t"], {"t": "{" * 1025},
         stdout=overflow("t", 1, 1024, 1024) * 2
         + overflow("t", 1, 1025, 1025) * 2
         + summary("t", 1, 1025, 1025, 1023)
         + parens_listing("t", 1023, 1025, "{"),
         status=1),
    case("core_1023_parens_then_bracket_overflows_nesting_only", ["t"],
         {"t": "(" * 1023 + "["},
         stdout=overflow("t", 1, 1024, 1024)
         + summary("t", 1, 1024, 1024, 1023)
         + parens_listing("t", 1023, 1024, "(")
         + listing("t", 1, 1024, 1024, 1024, "["),
         status=1),
    case("core_1024_openers_no_nested", ["-no-nested", "t"], {"t": "<" * 1024},
         stdout=overflow("t", 1, 1024, 1024)
         + parens_listing("t", 1023, 1024, "<"),
         status=1),

    # ---------------------------------------------------------- escape rules
    case("core_backslash_single_escapes", ["t"], {"t": "\\("}),
    case("core_backslash_double_does_not_escape", ["t"], {"t": "\\\\("},
         stdout=one_open("t", 1, 3, 3)),
    case("core_backslash_triple_escapes", ["t"], {"t": "\\\\\\("}),
    case("core_backslash_quadruple_does_not_escape", ["t"], {"t": "\\\\\\\\("},
         stdout=one_open("t", 1, 5, 5)),
    case("core_backslash_escaped_closer", ["t"], {"t": "(\\)"},
         stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 1, 1, 3, "(")),
    case("core_backslash_pair_then_closer", ["t"], {"t": "(\\\\)"}),
    case("core_backslash_pair_at_end_of_input", ["t"], {"t": "(\\\\"},
         stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 1, 1, 3, "(")),
    case("core_ignore_backslash_option", ["-ignore", "\\", "t"], {"t": "\\(\\\\)"},
         stdout=""),
    case("core_ignore_backslash_single", ["-ignore", "\\", "t"], {"t": "\\("},
         stdout=one_open("t", 1, 2, 2)),
    case("core_escaped_line_feed_is_no_line_end", ["-paragraph-reset", "t"],
         {"t": "(\\\n\n)"}),
    case("core_unescaped_empty_line_control", ["-paragraph-reset", "t"],
         {"t": "(\n\n)"},
         stdout=summary("t", 3, 0, 3, 1, "paragraph")
         + listing("t", 1, 1, 1, 3, "(")
         + underflow("t", 3, 1, 4, "(") * 2,
         status=1),
    case("core_escaped_dollar_in_tex", ["-TeX", "t"], {"t": "\\$x$"},
         stdout=summary("t", 1, 4, 4, 1) + listing("t", 1, 4, 4, 4, "$")),
    case("core_nroff_string_reference_takes_paren", ["-Nroff", "t"], {"t": "\\*()"},
         stdout=underflow("t", 1, 4, 4, "(") * 2, status=1),
    case("core_nroff_star_without_paren", ["-Nroff", "t"], {"t": "\\*x("},
         stdout=one_open("t", 1, 4, 4)),
    case("core_star_paren_outside_nroff", ["t"], {"t": "\\*("},
         stdout=one_open("t", 1, 3, 3)),
    case("core_scribe_at_skips_next", ["-Scribe", "t"], {"t": "@()"},
         stdout=underflow("t", 1, 3, 3, "(") * 2, status=1),
    case("core_scribe_double_at_skips_both", ["-Scribe", "t"], {"t": "@@()"},
         stdout=underflow("t", 1, 4, 4, "(") * 2, status=1),
    case("core_scribe_at_then_letter", ["-Scribe", "t"], {"t": "@x("},
         stdout=one_open("t", 1, 3, 3)),
    case("core_scribe_backslash_inert", ["-Scribe", "t"], {"t": "\\("},
         stdout=one_open("t", 1, 2, 2)),
    case("core_texinfo_at_skips_next", ["-TeXinfo", "t"], {"t": "(@)"},
         stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 1, 1, 3, "(")),
    case("core_at_is_plain_outside_scribe", ["t"], {"t": "@("},
         stdout=one_open("t", 1, 2, 2)),
    case("core_scribe_at_skips_line_feed", ["-Scribe", "-paragraph-reset", "t"],
         {"t": "(@\n\n)"}),

    # ----------------------------------------------------------------- reader
    case("core_crlf_position", ["t"], {"t": "x\r\n("}, stdout=one_open("t", 2, 1, 3)),
    case("core_lone_cr_position", ["t"], {"t": "x\r("}, stdout=one_open("t", 2, 1, 3)),
    case("core_lf_position", ["t"], {"t": "x\n("}, stdout=one_open("t", 2, 1, 3)),
    case("core_lone_cr_at_end", ["t"], {"t": "(\r"},
         stdout=summary("t", 2, 0, 2, 1) + listing("t", 1, 1, 1, 2, "(")),
    case("core_crlf_at_end", ["t"], {"t": "(\r\n"},
         stdout=summary("t", 2, 0, 2, 1) + listing("t", 1, 1, 1, 2, "(")),
    case("core_two_crs_then_lf", ["t"], {"t": "x\r\r\n("}, stdout=one_open("t", 3, 1, 4)),
    case("core_two_crs_then_lf_is_empty_line", ["-paragraph-reset", "t"],
         {"t": "(\r\r\n)"},
         stdout=summary("t", 3, 0, 3, 1, "paragraph")
         + listing("t", 1, 1, 1, 3, "(")
         + underflow("t", 3, 1, 4, "(") * 2,
         status=1),
    case("core_lf_then_cr", ["t"], {"t": "\n\r("}, stdout=one_open("t", 3, 1, 3)),
    case("core_line_end_mix", ["t"], {"t": "a\rb\r\nc\nd\r\r\ne("},
         stdout=one_open("t", 6, 2, 11)),
    case("core_tab_columns", ["t"],
         {"t": "\t(\na\t(\nabcdefgh\t(\nabcdefghi\t(\n\t \t("},
         stdout=summary("t", 5, 9, 34, 5)
         + listing("t", 1, 1, 2, 34, "(")
         + listing("t", 2, 9, 6, 34, "(")
         + listing("t", 3, 9, 17, 34, "(")
         + listing("t", 4, 17, 29, 34, "(")
         + listing("t", 5, 9, 34, 34, "(")),
    case("core_tab_after_seven_and_two_tabs", ["t"], {"t": "abcdefg\t(a\t\t(a\tb\t("},
         # a..g 1-7, tab 8 -> 8, ( 9 -> 9; a 10, tab 11 -> 16, tab 12 -> 16,
         # ( 13 -> 17; a 14 -> 18, tab 15 -> 24, b 16 -> 25, tab 17 -> 32,
         # ( 18 -> 33
         stdout=summary("t", 1, 33, 18, 3)
         + listing("t", 1, 9, 9, 18, "(")
         + listing("t", 1, 17, 13, 18, "(")
         + listing("t", 1, 33, 18, 18, "(")),
    case("core_exact_column_after_pushed_back_blanks", ["t"], {"t": "x\n\t \tx("},
         stdout=one_open("t", 2, 10, 7)),
    case("core_exact_column_opener_right_after_blanks", ["t"], {"t": "x\n\t \t("},
         stdout=one_open("t", 2, 9, 6)),
    case("core_exact_column_after_peeked_tab", ["-no-quote-check", "t"], {"t": "a'\t"},
         stdout=summary("t", 1, 8, 3, 1) + listing("t", 1, 2, 2, 3, "'")),
    case("core_exact_column_after_read_ahead_tab", ["-no-quote-check", "t"],
         {"t": "a '\t"},
         stdout=summary("t", 1, 8, 4, 1) + listing("t", 1, 3, 3, 4, "'")),
    case("core_byte_255_is_no_end_of_input", ["t"], {"t": b"\xff\xff)"},
         stdout=underflow("t", 1, 3, 3, "(") * 2, status=1),
    case("core_byte_255_last", ["t"], {"t": b"(\xff"},
         stdout=summary("t", 1, 2, 2, 1) + listing("t", 1, 1, 1, 2, "(")),
    case("core_nul_bytes", ["t"], {"t": b"\x00(\x00)\x00["},
         stdout=one_open("t", 1, 6, 6, "[")),
    case("core_percent_signs_in_label", ["p%s%d%%"], {"p%s%d%%": "("},
         stdout=one_open("p%s%d%%", 1, 1, 1)),
    case("core_long_blank_run_at_start_is_no_line", ["t"], {"t": " " * 3000 + "("},
         stdout=one_open("t", 1, 3001, 3001)),
    case("core_nroff_backslash_star_at_end", ["-Nroff", "t"], {"t": "(\\*"},
         stdout=summary("t", 1, 3, 3, 1) + listing("t", 1, 1, 1, 3, "(")),
    case("core_doubled_backslash_then_dollar", ["-TeX", "t"], {"t": "\\\\$x"},
         stdout=summary("t", 1, 4, 4, 1) + listing("t", 1, 3, 3, 4, "$")),
    case("core_cr_inside_blank_line", ["-paragraph-reset", "t"], {"t": "(\n \r\n)"},
         stdout=summary("t", 3, 0, 4, 1, "paragraph")
         + listing("t", 1, 1, 1, 4, "(")
         + underflow("t", 3, 1, 5, "(") * 2,
         status=1),
    case("core_line_feed_after_doubled_backslash", ["-paragraph-reset", "t"],
         {"t": "(\\\\\n\n)"},
         stdout=summary("t", 3, 0, 5, 1, "paragraph")
         + listing("t", 1, 1, 1, 5, "(")
         + underflow("t", 3, 1, 6, "(") * 2,
         status=1),
    case("core_backslash_redelivered_after_line_feed", ["t"], {"t": "\n\\("}),
    case("core_backslash_redelivered_after_blanks", ["t"], {"t": "x\n \t\\(\\\\["},
         stdout=one_open("t", 2, 13, 9, "[")),
    case("core_scribe_at_redelivered_after_line_feed", ["-Scribe", "t"],
         {"t": "\n@()"},
         stdout=underflow("t", 2, 3, 4, "(") * 2, status=1),
    case("core_nroff_doubled_backslash_star_paren", ["-Nroff", "t"], {"t": "\\\\*("},
         stdout=one_open("t", 1, 4, 4)),
    case("core_nul_bytes_on_stdin", [], stdin=b"\x00\x00\n\x00<",
         stdout=one_open("stdin", 2, 2, 5, "<")),
]
