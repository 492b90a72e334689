"""Command-line cases: option matching and abbreviations, language presets
and what survives them, "-ignore", stream redirection and the
informational texts, compared byte for byte.

Every expected text below was worked out by hand from the documented
behaviour of the checker; none of it was captured from a run.
"""

# ---------------------------------------------------------------------------
# Informational texts

BANNER = "This is pairscan version 3.3 [23-Oct-1999]\n\n"


def usage_text(prog="{prog}"):
    return ("Usage:\n"
            "\t" + prog + "\t[ -? ] [ -author ] [ -BibTeX ] [ -copyright ]\n"
            "\t\t\t[ -error-file filename ] [ -help ]\n"
            "\t\t\t[ -ignore delimiters ] [ -Lisp ] [ -nested ]\n"
            "\t\t\t[ -no-BibTeX ] [ -no-Lisp ] [ -no-nested ]\n"
            "\t\t\t[ -no-Nroff ] [ -no-page-reset ]\n"
            "\t\t\t[ -no-paragraph-reset ] [ -no-quote-check ]\n"
            "\t\t\t[ -no-Scribe ] [ -no-TeX ] [ -no-TeXinfo ]\n"
            "\t\t\t[ -Nroff ] [ -output-file filename ]\n"
            "\t\t\t[ -page-reset ] [ -paragraph-reset ]\n"
            "\t\t\t[ -quote-check ] [ -Scribe ] [ -TeX ]\n"
            "\t\t\t[ -TeXinfo ] [ -version ]\n"
            "\t\t\t[files or <infile] [>outfile]\n")


HELP_TAIL = ("On UNIX systems, try\n"
             "\tman pairscan\n"
             "for a detailed description.\n"
             "\n")


def help_text(prog="{prog}"):
    return BANNER + usage_text(prog) + HELP_TAIL


def unrecognized(word, prog="{prog}"):
    return BANNER + "Unrecognized option [" + word + "]\n" + usage_text(prog)


def missing_value(word, prog="{prog}"):
    return BANNER + "Missing value for option [" + word + "]\n" + usage_text(prog)


AUTHOR = ("Author:\n"
          "\tThe pairscan developers\n"
          "\tNo postal address: pairscan is\n"
          "\twritten and maintained by its\n"
          "\tcontributors. Report problems and\n"
          "\tsend changes through the issue\n"
          "\ttracker of the project's source\n"
          "\trepository.\n"
          "\tTel: none\n"
          "\tFAX: none\n"
          "\tEmail: none\n"
          "\tWWW URL: none\n"
          "\n")

COPYRIGHT = ("Copyright (c) 2026 The pairscan developers; see the file LICENSE.\n"
             "\t*********************************************\n"
             "\t*********************************************\n"
             "\t***  Free software under the MIT License  ***\n"
             "\t*********************************************\n"
             "\t*********************************************\n"
             "\n")


def open_failure(name):
    return "\n?? Ignoring open failure on input file [" + name + "]\n"


NO_SUCH_FILE = "perror() says: No such file or directory\n"
IS_A_DIRECTORY = "perror() says: Is a directory\n"


def read_failure(name):
    return "\n?? Ignoring read failure on input file [" + name + "]\n"


def output_failure(name):
    return "\n?? open failure on output file [" + name + "]\n"


def error_file_failure(name):
    return "\n?? open failure on error file [" + name + "]: using stdout instead\n"


# ---------------------------------------------------------------------------
# Probe inputs and their reports under the settings that matter.
#
# PROBE_MODE = "$(@(" tells apart the defaults, TeX (dollars handled, the
# first "$" also opens inline math), and Scribe/TeXinfo (the "(" right after
# "@" is skipped).  Positions: "$" 1:1:1, "(" 1:2:2, "@" 1:3:3, "(" 1:4:4.

PROBE_MODE = "$(@("


def mode_default(f="a"):
    return (f + ":1:4:4:2 unclosed delimiters at end of file\n" +
            f + ":1:2:2:.-2:unmatched delimiter (\n" +
            f + ":1:4:4:unmatched delimiter (\n")


def mode_tex(f="a"):
    return (f + ":1:4:4:3 unclosed delimiters at end of file\n" +
            f + ":1:1:1:.-3:unmatched delimiter $\n" +
            f + ":1:2:2:.-2:unmatched delimiter (\n" +
            f + ":1:4:4:unmatched delimiter (\n")


def mode_texinfo(f="a"):
    return (f + ":1:4:4:1 unclosed delimiter at end of file\n" +
            f + ":1:2:2:.-2:unmatched delimiter (\n")


# "([)]": interleaved pairs, two counted mismatches while nesting is on,
# nothing while it is off.
PROBE_NEST = "([)]"


def nest_on(f="a"):
    return (f + ":1:3:3:delimiter mismatch: saw `[' at 1:2:2:.-1: expected `('\n" +
            f + ":1:4:4:delimiter mismatch: saw `(' at 1:1:1:.-3: expected `['\n")


# "(\f)": a page end between an opener and its closer.
PROBE_PAGE = "(\f)"


def page_on(f="a"):
    return (f + ":1:2:2:1 unclosed delimiter at end of page\n" +
            f + ":1:1:1:.-1:unmatched delimiter (\n" +
            f + ":1:3:3:delimiter stack underflow: expected `(' on stack\n" +
            f + ":1:3:3:delimiter stack underflow: expected `(' on stack\n")


# "(\n\n)": an empty line between an opener and its closer; the second line
# feed is at 3:0:3, the ")" at 3:1:4.
PROBE_PARA = "(\n\n)"


def para_on(f="a"):
    return (f + ":3:0:3:1 unclosed delimiter at end of paragraph\n" +
            f + ":1:1:1:.-2:unmatched delimiter (\n" +
            f + ":3:1:4:delimiter stack underflow: expected `(' on stack\n" +
            f + ":3:1:4:delimiter stack underflow: expected `(' on stack\n")


# "`x'": unpaired quotes stay open on their own stacks; with quote pairing
# the apostrophe closes the backquote.
PROBE_PAIR = "`x'"


def pair_off(f="a"):
    return (f + ":1:3:3:2 unclosed delimiters at end of file\n" +
            f + ":1:3:3:unmatched delimiter '\n" +
            f + ":1:1:1:.-2:unmatched delimiter `\n")


# "don't": the contraction heuristic.  Without it and without pairing the
# apostrophe opens; without it but with pairing it underflows twice.
PROBE_QUOTE = "don't"


def quote_open(f="a"):
    return (f + ":1:5:5:1 unclosed delimiter at end of file\n" +
            f + ":1:4:4:.-1:unmatched delimiter '\n")


def quote_paired_underflow(f="a"):
    return (f + ":1:4:4:delimiter stack underflow: expected ``' on stack\n" +
            f + ":1:4:4:delimiter stack underflow: expected ``' on stack\n")


def one_open(ch, f="a"):
    """A file holding the single opener ch, nesting on."""
    return (f + ":1:1:1:1 unclosed delimiter at end of file\n" +
            f + ":1:1:1:unmatched delimiter " + ch + "\n")


def close_paren_first(f="a"):
    """A file holding a single ")": own stack, then nesting stack."""
    return (f + ":1:1:1:delimiter stack underflow: expected `(' on stack\n" +
            f + ":1:1:1:delimiter stack underflow: expected `(' on stack\n")


CASES = []


def case(name, args, stdout="", stderr="", status=0, files=None, stdin="",
         check_files=None, argv0=None):
    c = {"name": "opt-" + name, "args": args, "stdin": stdin,
         "files": files or {}, "stdout": stdout, "stderr": stderr,
         "status": status}
    if check_files is not None:
        c["check_files"] = check_files
    if argv0 is not None:
        c["argv0"] = argv0
    CASES.append(c)


# ---------------------------------------------------------------------------
# The matcher, as a table of words.

# Words that select the TeX preset.
for word in ["-TeX", "-TEX", "-tex", "/tex", "-Tex", "--tex", "//TeX"]:
    case("match-tex " + word, [word, "a"], files={"a": PROBE_MODE},
         stdout=mode_tex())

# Words that select the TeXinfo preset (never TeX).
for word in ["-texi", "-TeXinfo", "-TEXINFO", "/texinfo", "-TeXin"]:
    case("match-texinfo " + word, [word, "a"], files={"a": PROBE_MODE},
         stdout=mode_texinfo())

# Words that begin with "-" and match no row: banner, the word as typed,
# usage, status 1; the file after them is never looked at.
for word in ["-t", "-te", "--te", "-n", "-no", "-no-", "-no-n", "-no-t",
             "-p", "-pa", "-helpme", "--he", "--h", "--", "-/help", "-",
             "-zzz", "-ZzZ", "-versions", "-TeXinfos", "-/tex",
             "-no-TeXinfos", "---help"]:
    case("match-unrecognized " + word, [word, "a"], files={"a": ")"},
         stderr=unrecognized(word), status=1)

# Words that show the help (status 0, nothing after them examined).
for word in ["-help", "-?", "--help", "--HELP", "//help", "--?", "/?",
             "-h", "-HELP", "/help", "-he", "/H"]:
    case("match-help " + word, [word, "a"], files={"a": ")"},
         stderr=help_text())

for word in ["-v", "/VERSION", "--version"]:
    case("match-version " + word, [word, "a"], files={"a": ")"},
         stderr=BANNER)

for word in ["-a", "/AUTH", "--author"]:
    case("match-author " + word, [word, "a"], files={"a": ")"},
         stderr=AUTHOR)

for word in ["-c", "/COPY", "--copyright"]:
    case("match-copyright " + word, [word, "a"], files={"a": ")"},
         stderr=COPYRIGHT)

# The "-no-" language options and their abbreviations, each after a preset:
# every one of them goes back to the defaults, whatever language is in force.
for preset, word in [("-TeX", "-no-tex"), ("-TeXinfo", "-no-texi"),
                     ("-TeX", "-no-TeXinfo"), ("-TeXinfo", "-no-TeX"),
                     ("-TeX", "-no-b"), ("-TeX", "-no-l"),
                     ("-TeX", "-no-Nr"), ("-TeX", "-no-s"),
                     ("-TeX", "-NO-BIBTEX"), ("-TeX", "--no-Lisp")]:
    case("match-nolang %s %s" % (preset, word), [preset, word, "a"],
         files={"a": PROBE_MODE}, stdout=mode_default())

# "-ne" is "-nested", "-no-ne" is "-no-nested".
case("match-nested -ne", ["-no-nested", "-ne", "a"],
     files={"a": PROBE_NEST}, stdout=nest_on(), status=1)
case("match-no-nested -no-ne", ["-no-ne", "a"], files={"a": PROBE_NEST})
case("nested default", ["a"], files={"a": PROBE_NEST}, stdout=nest_on(),
     status=1)

# "-nr" is "-Nroff": backslash, "*" and "(" open nothing there.
case("match-nroff -nr", ["-nr", "a"], files={"a": "\\*("})
case("nroff string reference default", ["a"], files={"a": "\\*("},
     stdout="a:1:3:3:1 unclosed delimiter at end of file\n"
            "a:1:3:3:unmatched delimiter (\n")

# "-pag" is "-page-reset", "-par" is "-paragraph-reset"; and their "-no-".
case("match-page-reset -pag", ["-pag", "a"], files={"a": PROBE_PAGE},
     stdout=page_on(), status=1)
case("page-reset default", ["a"], files={"a": PROBE_PAGE})
case("match-no-page-reset -no-pag", ["-pag", "-no-pag", "a"],
     files={"a": PROBE_PAGE})
case("match-paragraph-reset -par", ["-par", "a"], files={"a": PROBE_PARA},
     stdout=para_on(), status=1)
case("paragraph-reset default", ["a"], files={"a": PROBE_PARA})
case("match-no-paragraph-reset -no-par", ["-par", "-no-par", "a"],
     files={"a": PROBE_PARA})

# Lisp ignores angle brackets; BibTeX unwinds at an at sign in column 1;
# Scribe skips the character after an at sign.
for word in ["-l", "-LISP", "/lisp"]:
    case("match-lisp " + word, [word, "a"], files={"a": "<"})
case("angle default", ["a"], files={"a": "<"}, stdout=one_open("<"))
for word in ["-b", "/bib", "-BibTeX"]:
    case("match-bibtex " + word, [word, "a"], files={"a": "(\n@"},
         stdout="a:1:1:1:.-2:unmatched delimiter `('\n"
                "a:1:1:1:.-2:unmatched delimiter (\n",
         status=1)
case("at-sign default", ["a"], files={"a": "(\n@"},
     stdout="a:2:1:3:1 unclosed delimiter at end of file\n"
            "a:1:1:1:.-2:unmatched delimiter (\n")
for word in ["-s", "-SCRIBE"]:
    case("match-scribe " + word, [word, "a"], files={"a": "@("})
case("at-paren default", ["a"], files={"a": "@("},
     stdout="a:1:2:2:1 unclosed delimiter at end of file\n"
            "a:1:2:2:unmatched delimiter (\n")

# "-q" is "-quote-check", "-no-q" is "-no-quote-check".
case("match-quote-check -q", ["-TeX", "-q", "a"], files={"a": PROBE_QUOTE},
     stdout=quote_paired_underflow(), status=1)
case("match-no-quote-check -no-q", ["-no-q", "a"], files={"a": PROBE_QUOTE})
case("quote default", ["a"], files={"a": PROBE_QUOTE}, stdout=quote_open())

# Words that are file names: no "-" or "/" in front, or a "/" word that
# matches no option.
for word in ["xhelp", "aTeX", "xa"]:
    case("file-word " + word, [word, "b"],
         files={word: PROBE_MODE, "b": PROBE_MODE},
         stdout=mode_default(word) + mode_default("b"))
case("file-word Lisp", ["Lisp", "b"], files={"Lisp": "<", "b": "<"},
     stdout=one_open("<", "Lisp") + one_open("<", "b"))
for word in ["go", "io", "to", "re", "me"]:
    # Were these taken as "-output-file" or "-error-file", b would be
    # emptied and not examined.
    case("file-word " + word, [word, "b"], files={word: "(", "b": "<"},
         stdout=one_open("(", word) + one_open("<", "b"),
         check_files={word: "(", "b": "<"})
case("file-word absolute missing", ["/nonexistent/dir/a.tex"], stdin=")",
     stderr=open_failure("/nonexistent/dir/a.tex") + NO_SUCH_FILE)
case("file-word absolute existing", ["/dev/null"], stdin=")")
case("file-word slash is a directory", ["/", "a"], files={"a": "("},
     stdin=")",
     stderr=read_failure("/") + IS_A_DIRECTORY,
     stdout=one_open("("))
case("file-word directory", ["d"], files={"d": None}, stdin=")",
     stderr=read_failure("d") + IS_A_DIRECTORY)
case("file-word empty", [""], stdin=")",
     stderr=open_failure("") + NO_SUCH_FILE)
case("file-word missing then file", ["nothere", "a"], files={"a": ")"},
     stderr=open_failure("nothere") + NO_SUCH_FILE,
     stdout=close_paren_first(), status=1)

# ---------------------------------------------------------------------------
# Informational texts, byte for byte, and where they stop the run.

case("info version alone", ["-version"], stderr=BANNER)
case("info help alone", ["-help"], stderr=help_text())
case("info query alone", ["-?"], stderr=help_text())
case("info author alone", ["-author"], stderr=AUTHOR)
case("info copyright alone", ["-copyright"], stderr=COPYRIGHT)
case("info unrecognized alone", ["-zzz"], stderr=unrecognized("-zzz"),
     status=1)
case("info argv0 in help", ["-help"], argv0="my-checker",
     stderr=help_text("my-checker"))
case("info argv0 in unrecognized", ["-Bogus"], argv0="my-checker",
     stderr=unrecognized("-Bogus", "my-checker"), status=1)
case("info argv0 with folder", ["-zz"], argv0="./bin/pairscan-x",
     stderr=unrecognized("-zz", "./bin/pairscan-x"), status=1)
case("info errors then author", ["a", "-author", "b"],
     files={"a": ")", "b": ")"},
     stdout=close_paren_first(), stderr=AUTHOR)
case("info errors then copyright", ["a", "-copyright"], files={"a": ")"},
     stdout=close_paren_first(), stderr=COPYRIGHT)
case("info errors then version", ["a", "-version", "b"],
     files={"a": ")", "b": ")"},
     stdout=close_paren_first(), stderr=BANNER)
case("info version then file", ["-version", "a"], files={"a": ")"},
     stderr=BANNER)
case("info version does not read stdin", ["-version"], stdin=")",
     stderr=BANNER)
case("info file then unrecognized", ["a", "-zzz", "b"],
     files={"a": "(", "b": ")"},
     stdout=one_open("("), stderr=unrecognized("-zzz"), status=1)
case("info file then help", ["a", "-?"], files={"a": ")"},
     stdout=close_paren_first(), stderr=help_text())

# A value option as the last word.
for word in ["-ignore", "-i", "-output-file", "-o", "--output-file",
             "-error-file", "-e", "/ERR"]:
    case("missing value " + word, [word], stdin=")",
         stderr=missing_value(word), status=1)
case("missing value after file", ["a", "-ign"], files={"a": "("},
     stdout=one_open("("), stderr=missing_value("-ign"), status=1)
case("missing value into error file", ["-error-file", "e", "-o"],
     argv0="my-checker", check_files={"e": missing_value("-o", "my-checker")},
     status=1)

# ---------------------------------------------------------------------------
# Presets and their effect on the inputs named after them.

case("preset tex then no-tex", ["-TeX", "a", "-no-TeX", "b"],
     files={"a": PROBE_MODE, "b": PROBE_MODE},
     stdout=mode_tex("a") + mode_default("b"))
case("preset only later inputs", ["a", "-TeX", "b"],
     files={"a": PROBE_MODE, "b": PROBE_MODE},
     stdout=mode_default("a") + mode_tex("b"))
case("preset carries over", ["-TeX", "a", "b"],
     files={"a": PROBE_MODE, "b": PROBE_MODE},
     stdout=mode_tex("a") + mode_tex("b"))
case("preset tex then no-lisp", ["-TeX", "a", "-no-Lisp", "b"],
     files={"a": PROBE_MODE, "b": PROBE_MODE},
     stdout=mode_tex("a") + mode_default("b"))
case("preset texinfo then tex", ["-TeXinfo", "a", "-TeX", "b"],
     files={"a": PROBE_MODE, "b": PROBE_MODE},
     stdout=mode_texinfo("a") + mode_tex("b"))
case("preset options only read stdin", ["-TeX"], stdin=PROBE_MODE,
     stdout=mode_tex("stdin"))

# pair_quotes, once set by a preset, stays for the rest of the run.
case("pair default", ["a"], files={"a": PROBE_PAIR}, stdout=pair_off())
case("pair lisp alone", ["-Lisp", "a"], files={"a": PROBE_PAIR},
     stdout=pair_off())
case("pair tex then lisp", ["-TeX", "-Lisp", "a"], files={"a": PROBE_PAIR})
case("pair survives no-tex", ["-TeX", "-no-TeX", "a"],
     files={"a": PROBE_PAIR})
case("pair from earlier input", ["a", "-Nroff", "b", "-no-Nroff", "c"],
     files={"a": PROBE_PAIR, "b": PROBE_PAIR, "c": PROBE_PAIR},
     stdout=pair_off("a"))

# nested and paragraph reset survive presets; page reset does not.
case("survive no-nested then tex", ["-no-nested", "-TeX", "a"],
     files={"a": PROBE_NEST})
case("survive no-nested then no-lisp", ["-no-nested", "-no-Lisp", "a"],
     files={"a": PROBE_NEST})
case("survive nested after no-nested", ["-no-nested", "-Lisp", "-nested",
                                        "a"],
     files={"a": PROBE_NEST}, stdout=nest_on(), status=1)
case("survive paragraph-reset then tex", ["-paragraph-reset", "-TeX", "a"],
     files={"a": PROBE_PARA}, stdout=para_on(), status=1)
case("survive no-paragraph-reset then tex",
     ["-paragraph-reset", "-no-paragraph-reset", "-TeX", "a"],
     files={"a": PROBE_PARA})
case("undone page-reset then tex", ["-page-reset", "-TeX", "a"],
     files={"a": PROBE_PAGE})
case("kept tex then page-reset", ["-TeX", "-page-reset", "a"],
     files={"a": PROBE_PAGE}, stdout=page_on(), status=1)

# The apostrophe heuristics and the presets.
case("quote-check then tex", ["-quote-check", "-TeX", "a"],
     files={"a": PROBE_QUOTE})
case("tex then quote-check", ["-TeX", "-quote-check", "a"],
     files={"a": PROBE_QUOTE}, stdout=quote_paired_underflow(), status=1)
case("no-quote-check undone by no-lisp",
     ["-no-quote-check", "-no-Lisp", "a"],
     files={"a": PROBE_QUOTE}, stdout=quote_open())
case("tex contraction ignored", ["-TeX", "a"], files={"a": PROBE_QUOTE})

# ---------------------------------------------------------------------------
# "-ignore"

for value in ["LG", "g", ">", "xl"]:
    case("ignore angle " + value, ["-ignore", value, "a"], files={"a": "<"})
case("ignore x does nothing", ["-ignore", "x", "a"], files={"a": "<"},
     stdout=one_open("<"))
case("ignore empty value", ["-ignore", "", "a"], files={"a": "<"},
     stdout=one_open("<"))
for value, content in [("{", "{"), ("}", "{"), ("(", "("), (")", "("),
                       ("[", "["), ("]", "["), ("'", "'"), ("`", "`")]:
    case("ignore group %r" % value, ["-ignore", value, "a"],
         files={"a": content})
case("ignore none default double quote", ["a"], files={"a": "\""},
     stdout="a:1:1:1:unmatched delimiter \"\n")
case("ignore double quote", ["-ignore", "\"", "a"], files={"a": "\""})
case("ignore backslash", ["-ignore", "\\", "a"], files={"a": "\\("},
     stdout="a:1:2:2:1 unclosed delimiter at end of file\n"
            "a:1:2:2:unmatched delimiter (\n")
case("ignore none backslash escapes", ["a"], files={"a": "\\("})
case("ignore dollar after tex", ["-TeX", "-ignore", "$", "a"],
     files={"a": "$("},
     stdout="a:1:2:2:1 unclosed delimiter at end of file\n"
            "a:1:2:2:unmatched delimiter (\n")
case("ignore none dollar under tex", ["-TeX", "a"], files={"a": "$("},
     stdout="a:1:2:2:2 unclosed delimiters at end of file\n"
            "a:1:1:1:.-1:unmatched delimiter $\n"
            "a:1:2:2:unmatched delimiter (\n")
case("ignore several groups", ["-ignore", "}[<", "a"],
     files={"a": "{[(<"},
     stdout="a:1:4:4:1 unclosed delimiter at end of file\n"
            "a:1:3:3:.-1:unmatched delimiter (\n")
case("ignore only later inputs", ["a", "-ignore", "(", "b"],
     files={"a": "(", "b": "("}, stdout=one_open("(", "a"))
case("ignore paren then tex", ["-ignore", "(", "-TeX", "a"],
     files={"a": "("}, stdout=one_open("("))
case("ignore tex then paren", ["-TeX", "-ignore", "(", "a"],
     files={"a": "("})
case("ignore apostrophe after tex couples backquote",
     ["-TeX", "-ignore", "'", "a"], files={"a": "`"})
case("ignore none backquote under tex", ["-TeX", "a"], files={"a": "`"},
     stdout=one_open("`"))
case("ignore backquote after tex couples apostrophe",
     ["-TeX", "-ignore", "`", "a"], files={"a": "'"})
case("ignore none apostrophe under tex", ["-TeX", "a"], files={"a": "'"},
     stdout="a:1:1:1:delimiter stack underflow: expected ``' on stack\n"
            "a:1:1:1:delimiter stack underflow: expected ``' on stack\n",
     status=1)
case("ignore apostrophe after lisp only", ["-Lisp", "-ignore", "'", "a"],
     files={"a": PROBE_PAIR},
     stdout="a:1:3:3:1 unclosed delimiter at end of file\n"
            "a:1:1:1:.-2:unmatched delimiter `\n")
case("ignore takes -TeX as value", ["-ignore", "-TeX", "a"],
     files={"a": PROBE_MODE}, stdout=mode_default())
case("ignore takes file name as value", ["-ignore", "a", "b"],
     files={"a": ")", "b": "("}, stdout=one_open("(", "b"))

# ---------------------------------------------------------------------------
# Redirection.

case("redirect output file", ["-output-file", "f", "a"], files={"a": ")"},
     check_files={"f": close_paren_first()}, status=1)
case("redirect output abbreviated twice", ["-o", "f", "a", "-out", "g", "b"],
     files={"a": ")", "b": "("},
     check_files={"f": close_paren_first("a"), "g": one_open("(", "b")},
     status=1)
case("redirect output takes option word", ["-output-file", "-TeX", "a"],
     files={"a": "("}, check_files={"-TeX": one_open("(")})
case("redirect output then help", ["-output-file", "f", "a", "-help"],
     files={"a": ")"}, stderr=help_text(),
     check_files={"f": close_paren_first()})
case("redirect output created before unrecognized",
     ["-o", "f", "-zzz", "a"], files={"a": ")"},
     stderr=unrecognized("-zzz"), check_files={"f": ""}, status=1)
case("redirect output file emptied", ["-o", "f", "a"],
     files={"a": "", "f": "old text\n"}, check_files={"f": ""})
case("redirect error file then help", ["-error-file", "e", "-help"],
     argv0="my-checker", check_files={"e": help_text("my-checker")})
case("redirect error file keeps report", ["-e", "e", "a"],
     files={"a": ")"}, stdout=close_paren_first(), check_files={"e": ""},
     status=1)
case("redirect error file gets notice and perror",
     ["-error-file", "e", "missing"], stdin=")",
     check_files={"e": open_failure("missing") + NO_SUCH_FILE})
case("redirect error file takes option word",
     ["-error-file", "-version", "-copyright"],
     check_files={"-version": COPYRIGHT})
case("redirect output into missing folder",
     ["-output-file", "nodir/f", "a"], files={"a": ")"},
     stderr=output_failure("nodir/f"), status=1)
case("redirect output onto folder", ["-o", "d", "a"],
     files={"d": None, "a": ")"}, stderr=output_failure("d"), status=1)
case("redirect output failure into error file",
     ["-error-file", "e", "-output-file", "nodir/f", "a"], files={"a": ")"},
     check_files={"e": output_failure("nodir/f")}, status=1)
case("redirect output failure keeps earlier output",
     ["-o", "f", "a", "-o", "nodir/g", "b"], files={"a": "(", "b": ")"},
     stderr=output_failure("nodir/g"), check_files={"f": one_open("(")},
     status=1)
case("redirect error into missing folder",
     ["-error-file", "nodir/e", "missing"], stdin=")",
     stdout=error_file_failure("nodir/e") + open_failure("missing"),
     stderr=NO_SUCH_FILE)
case("redirect error into missing folder then stdin",
     ["-error-file", "nodir/e"], stdin=")",
     stdout=error_file_failure("nodir/e") + close_paren_first("stdin"),
     status=1)
case("redirect error into missing folder then unrecognized",
     ["-error-file", "nodir/e", "-zzz"],
     stdout=error_file_failure("nodir/e") + unrecognized("-zzz"), status=1)
case("redirect error failure then output file carries messages",
     ["-error-file", "nodir/e", "-output-file", "f", "missing", "a"],
     files={"a": ")"},
     stdout=error_file_failure("nodir/e"), stderr=NO_SUCH_FILE,
     check_files={"f": open_failure("missing") + close_paren_first()},
     status=1)
case("redirect error failure then output file gets version",
     ["-error-file", "nodir/e", "-output-file", "f", "-version"],
     stdout=error_file_failure("nodir/e"), check_files={"f": BANNER})
case("redirect error failure then output file gets help",
     ["-e", "nodir/e", "-o", "f", "a", "-h"], argv0="my-checker",
     files={"a": "("},
     stdout=error_file_failure("nodir/e"),
     check_files={"f": one_open("(") + help_text("my-checker")})
case("redirect error failure interleaves messages with reports",
     ["-error-file", "nodir/e", "a", "missing", "b"],
     files={"a": "(", "b": "<"},
     stdout=error_file_failure("nodir/e") + one_open("(", "a") +
     open_failure("missing") + one_open("<", "b"),
     stderr=NO_SUCH_FILE)


# ---------------------------------------------------------------------------
# A file named twice as an output stream. A stream that is moved first
# writes out what it holds; opening a file anew empties it once, whatever
# came before; and the report and the messages named onto one file (by any
# spelling) share one open file, each message after the report before it.

def closers(f, n):
    """A file holding n closing parentheses."""
    return "".join(
        "%s:1:%d:%d:delimiter stack underflow: expected `(' on stack\n" % (f, k, k) * 2
        for k in range(1, n + 1))


def shared_case(name, args, expected, files=None, stdout_file=None):
    c = {"name": "opt-" + name, "args": args, "stdin": "",
         "files": dict({"a": ")))", "b": "(", "d": None}, **(files or {})),
         "stdout": "", "stderr": "", "status": 1, "check_files": {"r": expected}}
    if stdout_file is not None:
        c["stdout_file"] = stdout_file
    CASES.append(c)


IN_ORDER = (closers("a", 3) + open_failure("missing") + NO_SUCH_FILE +
            one_open("(", "b"))

shared_case("same output file reopened after an input",
            ["-o", "r", "a", "-o", "r", "b"], one_open("(", "b"))
shared_case("same output file reopened a third time",
            ["-o", "r", "b", "-o", "r", "a", "-o", "r", "c"], one_open("[", "c"),
            files={"c": "["})
shared_case("same output file reopened with no input between",
            ["-o", "r", "-o", "./r", "a"], closers("a", 3))
shared_case("same output file reopened after the last input",
            ["-o", "r", "a", "-o", "r"], "")
shared_case("same output file reopened after a skipped input",
            ["-o", "r", "a", "r", "-o", "r"], "")
CASES[-1]["stderr"] = "\n?? Ignoring input file that is also an output file [r]\n"
shared_case("standard output named again as output file",
            ["a", "-o", "r", "b"], one_open("(", "b"), stdout_file="r")
shared_case("output file then error file on one file",
            ["-o", "r", "-e", "r", "a", "missing", "b"], IN_ORDER)
shared_case("error file then output file on one file",
            ["-e", "r", "-o", "r", "a", "missing", "b"], IN_ORDER)
shared_case("output and error file by two spellings",
            ["-o", "r", "-e", "d/../r", "a", "missing", "b"], IN_ORDER)
shared_case("error and output file by two spellings",
            ["-e", "./r", "-o", "d/../r", "a", "missing", "b"], IN_ORDER)
shared_case("error file joins a report already written",
            ["-o", "r", "a", "-e", "r", "missing", "b"], IN_ORDER)
shared_case("output file joins messages already written",
            ["-e", "r", "missing", "-o", "r", "a", "b"],
            open_failure("missing") + NO_SUCH_FILE + closers("a", 3) + one_open("(", "b"))
shared_case("error file onto standard output",
            ["-e", "r", "a", "missing", "b"], IN_ORDER, stdout_file="r")
shared_case("shared file reopened as output file",
            ["-o", "r", "-e", "r", "a", "-o", "r", "missing", "b"],
            open_failure("missing") + NO_SUCH_FILE + one_open("(", "b"))
shared_case("shared file reopened as error file",
            ["-o", "r", "-e", "r", "a", "-e", "./r", "missing", "b"],
            open_failure("missing") + NO_SUCH_FILE + one_open("(", "b"))
