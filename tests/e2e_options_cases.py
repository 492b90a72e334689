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
# The options after the first 28: "-auto", "-json", "-byte-columns" and
# "-summary", each with its "-no-" form.
#
# Their shortest forms take no word that an earlier option takes: "-au" is
# still "-author", "-b" "-BibTeX", "-s" "-Scribe", "-no-b" "-no-BibTeX" and
# "-no-s" "-no-Scribe".

for word in ["-au", "-aut", "/AUTH"]:
    case("new-match author " + word, [word, "a"], files={"a": ")"},
         stderr=AUTHOR)
for word in ["-autos", "--aut", "--by", "--su", "-no-autos", "-jsonl",
             "-summaries", "-byte-column", "-no-auto-"]:
    # "-byte-column" is a shortened "-byte-columns": no error.
    if word == "-byte-column":
        case("new-match " + word, [word, "a"], files={"a": "("},
             stdout=one_open("("))
        continue
    case("new-match unrecognized " + word, [word, "a"], files={"a": ")"},
         stderr=unrecognized(word), status=1)
for word in ["-b", "-bi", "/BIB"]:
    case("new-match bibtex " + word, [word, "a"], files={"a": "(\n@"},
         stdout="a:1:1:1:.-2:unmatched delimiter `('\n"
                "a:1:1:1:.-2:unmatched delimiter (\n",
         status=1)
for word in ["-s", "/SC"]:
    case("new-match scribe " + word, [word, "a"], files={"a": "@("})
for word in ["-no-b", "-no-s"]:
    case("new-match nolang " + word, ["-TeX", word, "a"],
         files={"a": PROBE_MODE}, stdout=mode_default())

# ---------------------------------------------------------------------------
# "-auto": the preset from the file name's extension.

# A probe for each preset that it alone gives: TeX's math, BibTeX's entry
# at an at sign in column 1, Lisp's unchecked angle brackets, Nroff's
# string reference, and Scribe's and TeXinfo's at-sign escape.
AUTO_PROBES = {
    "tex": ("$(", lambda f: f + ":1:2:2:2 unclosed delimiters at end of file\n" +
            f + ":1:1:1:.-1:unmatched delimiter $\n" +
            f + ":1:2:2:unmatched delimiter (\n", 0),
    "bibtex": ("(\n@", lambda f: f + ":1:1:1:.-2:unmatched delimiter `('\n" +
               f + ":1:1:1:.-2:unmatched delimiter (\n", 1),
    "lisp": ("<", lambda f: "", 0),
    "nroff": ("\\*(", lambda f: "", 0),
    "scribe": ("@(", lambda f: "", 0),
}
# What the defaults make of each probe.
AUTO_DEFAULT = {
    "tex": lambda f: (f + ":1:2:2:1 unclosed delimiter at end of file\n" +
                      f + ":1:2:2:unmatched delimiter (\n"),
    "bibtex": lambda f: (f + ":2:1:3:1 unclosed delimiter at end of file\n" +
                         f + ":1:1:1:.-2:unmatched delimiter (\n"),
    "lisp": lambda f: one_open("<", f),
    "nroff": lambda f: (f + ":1:3:3:1 unclosed delimiter at end of file\n" +
                        f + ":1:3:3:unmatched delimiter (\n"),
    "scribe": lambda f: (f + ":1:2:2:1 unclosed delimiter at end of file\n" +
                         f + ":1:2:2:unmatched delimiter (\n"),
}
AUTO_EXTENSIONS = [
    ("tex", ["tex", "ltx", "sty", "cls", "dtx", "ins", "TEX", "Sty"]),
    ("bibtex", ["bib", "BIB"]),
    ("lisp", ["el", "lisp", "lsp", "cl", "scm", "ss", "rkt", "EL"]),
    ("nroff", ["1", "5", "9", "1p", "3pm", "3perl", "man", "mdoc", "MAN"]),
    ("scribe", ["texi", "texinfo", "txi", "mss", "TEXI"]),
]
for group, extensions in AUTO_EXTENSIONS:
    content, report, status = AUTO_PROBES[group]
    for extension in extensions:
        name = "sub/x." + extension
        case("auto %s .%s" % (group, extension), ["-auto", name],
             files={name: content}, stdout=report(name), status=status)
    # Without "-auto" the same files get the settings in force.
    name = "x." + extensions[0]
    case("auto off %s .%s" % (group, extensions[0]), [name],
         files={name: content}, stdout=AUTO_DEFAULT[group](name))
    case("auto no-auto %s .%s" % (group, extensions[0]),
         ["-auto", "-no-a", name], files={name: content},
         stdout=AUTO_DEFAULT[group](name))

# Names with no known extension get the settings in force: no dot, a dot
# that begins the name, an extension after the known one, a folder's
# extension, section 0 and a section with a digit after it.
for name in ["tex", ".tex", "x.tex~", "x.tex.orig", "d.tex/x", "x.0",
             "x.10", "x.3p1", "x.", "x.texx"]:
    case("auto unknown " + name, ["-auto", name], files={name: "$("},
         stdout=AUTO_DEFAULT["tex"](name))
case("auto stdin gets settings in force", ["-auto"], stdin="$(",
     stdout=AUTO_DEFAULT["tex"]("stdin"))
case("auto stdin with a preset", ["-auto", "-Lisp"], stdin="<")

# The extension's preset wins over a language option given before or
# after "-auto", for that file only; the other files get the language in
# force, and the preset does not outlast its file (quote pairing
# included).
case("auto extension over later preset", ["-auto", "-Lisp", "a.tex", "b"],
     files={"a.tex": "$(", "b": "<"}, stdout=AUTO_PROBES["tex"][1]("a.tex"))
case("auto extension over earlier preset", ["-TeX", "-auto", "a.el", "b"],
     files={"a.el": "<$(", "b": "$("},
     stdout=one_open("(", "a.el").replace(":1:1:1:", ":1:3:3:") +
     AUTO_PROBES["tex"][1]("b"))
case("auto preset holds for its file alone", ["-auto", "a.tex", "b"],
     files={"a.tex": PROBE_PAIR, "b": PROBE_PAIR}, stdout=pair_off("b"))
case("auto survives language options", ["-auto", "-TeX", "-no-TeX", "a.el"],
     files={"a.el": "<"})
case("auto off again for later files", ["-auto", "a.tex", "-no-auto", "b.tex"],
     files={"a.tex": "$(", "b.tex": "$("},
     stdout=AUTO_PROBES["tex"][1]("a.tex") + AUTO_DEFAULT["tex"]("b.tex"))

# Switches given since the last language option keep their effect on the
# files whose preset comes from the name; those that a language option
# undid do not come back.
case("auto keeps ignore", ["-auto", "-ignore", "(", "a.tex"],
     files={"a.tex": "$("},
     stdout="a.tex:1:2:2:1 unclosed delimiter at end of file\n"
            "a.tex:1:1:1:.-1:unmatched delimiter $\n")
case("auto keeps ignore given before it", ["-ignore", "$", "-auto", "a.tex"],
     files={"a.tex": "$("}, stdout=AUTO_DEFAULT["tex"]("a.tex"))
case("auto ignore undone by a preset", ["-ignore", "(", "-TeX", "-auto", "a.tex"],
     files={"a.tex": "$("}, stdout=AUTO_PROBES["tex"][1]("a.tex"))
case("auto ignore couples paired quotes", ["-auto", "-ignore", "'", "a.tex"],
     files={"a.tex": "`"})
case("auto ignore apostrophe alone without pairing",
     ["-auto", "-ignore", "'", "a.el"], files={"a.el": "`"},
     stdout=one_open("`", "a.el"))
case("auto keeps quote-check", ["-auto", "-quote-check", "a.tex"],
     files={"a.tex": PROBE_QUOTE}, stdout=quote_paired_underflow("a.tex"),
     status=1)
case("auto keeps the last of quote-check and no-quote-check",
     ["-auto", "-quote-check", "-no-quote-check", "a.tex"],
     files={"a.tex": PROBE_QUOTE})
case("auto keeps page-reset", ["-auto", "-page-reset", "a.tex"],
     files={"a.tex": PROBE_PAGE}, stdout=page_on("a.tex"), status=1)
case("auto keeps no-page-reset", ["-page-reset", "-no-page-reset", "-auto", "a.tex"],
     files={"a.tex": PROBE_PAGE})
case("auto preset without page-reset", ["-auto", "a.tex"],
     files={"a.tex": PROBE_PAGE})
case("auto keeps no-nested", ["-auto", "-no-nested", "a.tex"],
     files={"a.tex": PROBE_NEST})
case("auto keeps paragraph-reset", ["-auto", "-paragraph-reset", "a.tex"],
     files={"a.tex": PROBE_PARA}, stdout=para_on("a.tex"), status=1)
case("auto switches hold for the next file too",
     ["-auto", "-ignore", "(", "a.tex", "b"],
     files={"a.tex": "(", "b": "("})

# ---------------------------------------------------------------------------
# "-summary": a totals line on the message stream at the end of the run.

case("summary two files", ["-summary", "a", "b"], files={"a": ")", "b": "("},
     stdout=close_paren_first("a") + one_open("(", "b"),
     stderr="pairscan: 2 files checked, 1 with problems, 2 counted problems\n",
     status=1)
case("summary singular", ["-su", "-no-nested", "a"], files={"a": ")"},
     stdout="a:1:1:1:delimiter stack underflow: expected `(' on stack\n",
     stderr="pairscan: 1 file checked, 1 with problems, 1 counted problem\n",
     status=1)
case("summary stdin", ["-summary"], stdin="(",
     stdout=one_open("(", "stdin"),
     stderr="pairscan: 1 file checked, 0 with problems, 0 counted problems\n")
case("summary missing file", ["-summary", "nothere"],
     stderr=open_failure("nothere") + NO_SUCH_FILE +
     "pairscan: 0 files checked, 0 with problems, 0 counted problems\n")
case("summary after the last file", ["a", "-summary"], files={"a": ")"},
     stdout=close_paren_first(),
     stderr="pairscan: 1 file checked, 1 with problems, 2 counted problems\n",
     status=1)
case("summary turned off", ["-summary", "a", "-no-su"], files={"a": ")"},
     stdout=close_paren_first(), status=1)
case("summary not after help", ["-summary", "a", "-help"], files={"a": ")"},
     stdout=close_paren_first(), stderr=help_text())
case("summary into error file", ["-summary", "-e", "e", "a"], files={"a": "("},
     stdout=one_open("("),
     check_files={"e": "pairscan: 1 file checked, 0 with problems, 0 counted problems\n"})

# ---------------------------------------------------------------------------
# "-byte-columns": a tab takes one column.

case("byte columns tab after a letter", ["-byte-columns", "a"],
     files={"a": "x\t("},
     stdout="a:1:3:3:1 unclosed delimiter at end of file\n"
            "a:1:3:3:unmatched delimiter (\n")
case("byte columns off", ["a"], files={"a": "x\t("},
     stdout="a:1:9:3:1 unclosed delimiter at end of file\n"
            "a:1:9:3:unmatched delimiter (\n")
case("byte columns tabs that begin a line", ["-by", "a"],
     files={"a": "\t\t(\n\tx)]"},
     stdout="a:2:4:8:delimiter stack underflow: expected `[' on stack\n"
            "a:2:4:8:delimiter stack underflow: expected `[' on stack\n",
     status=1)
case("byte columns tab at a multiple of 8", ["-by", "a"],
     files={"a": "abcdefgh\t(]"},
     stdout="a:1:11:11:delimiter stack underflow: expected `[' on stack\n"
            "a:1:11:11:delimiter mismatch: saw `(' at 1:10:10:.-1: expected `['\n"
            "a:1:10:10:.-1:unmatched delimiter (\n",
     status=1)
case("byte columns no-byte-columns", ["-by", "-no-by", "a"],
     files={"a": "x\t("},
     stdout="a:1:9:3:1 unclosed delimiter at end of file\n"
            "a:1:9:3:unmatched delimiter (\n")
case("byte columns survive presets", ["-byte-columns", "-TeX", "-no-TeX", "a"],
     files={"a": "x\t("},
     stdout="a:1:3:3:1 unclosed delimiter at end of file\n"
            "a:1:3:3:unmatched delimiter (\n")
# An at sign after nothing but tabs still starts a BibTeX entry; one after
# a space does not.
for args in [["-BibTeX"], ["-BibTeX", "-byte-columns"]]:
    case("byte columns at sign after tabs " + " ".join(args), args + ["a"],
         files={"a": "(\n\t\t@"},
         stdout="a:1:1:1:.-4:unmatched delimiter `('\n"
                "a:1:1:1:.-4:unmatched delimiter (\n",
         status=1)
case("byte columns at sign after a space", ["-BibTeX", "-byte-columns", "a"],
     files={"a": "(\n\t @"},
     stdout="a:2:3:5:1 unclosed delimiter at end of file\n"
            "a:1:1:1:.-4:unmatched delimiter (\n")

# ---------------------------------------------------------------------------
# "-json": one JSON object per report line.


def json_line(f, line, column, offset, distance, kind, counted, message,
              opener=None):
    text = ('{"file":%s,"line":%d,"column":%d,"offset":%d,"distance":%d,'
            '"kind":"%s","counted":%s,"message":%s' %
            (f, line, column, offset, distance, kind,
             "true" if counted else "false", message))
    if opener:
        text += (',"opener":{"line":%d,"column":%d,"offset":%d,"distance":%d}'
                 % opener)
    return text + "}\n"


case("json mismatch", ["-json", "t"], files={"t": "a{(b}"},
     stdout=json_line('"t"', 1, 5, 5, 0, "mismatch", True,
                      '"delimiter mismatch: saw `(\' at 1:3:3:.-2: expected `{\'"',
                      (1, 3, 3, 2)) +
     json_line('"t"', 1, 5, 5, 0, "unclosed", False,
               '"1 unclosed delimiter at end of file"') +
     json_line('"t"', 1, 3, 3, 2, "unmatched", False,
               '"unmatched delimiter ("'),
     status=1)
case("json underflow, abbreviated", ["-j", "a"], files={"a": ")"},
     stdout=2 * json_line('"a"', 1, 1, 1, 0, "underflow", True,
                          '"delimiter stack underflow: expected `(\' on stack"'),
     status=1)
case("json left open", ["-BibTeX", "-json", "a"], files={"a": "(\n@"},
     stdout=json_line('"a"', 1, 1, 1, 2, "left-open", True,
                      '"unmatched delimiter `(\'"') +
     json_line('"a"', 1, 1, 1, 2, "unmatched", False, '"unmatched delimiter ("'),
     status=1)
case("json math lines", ["-TeX", "-page-reset", "-json", "a"],
     files={"a": "$x\n\n\f"},
     stdout=json_line('"a"', 3, 0, 4, 0, "math-empty-line", False,
                      '"empty line in inline math mode"') +
     json_line('"a"', 3, 1, 5, 0, "math-page-break", False,
               '"page break in inline math mode"') +
     json_line('"a"', 3, 1, 5, 0, "unclosed", False,
               '"1 unclosed delimiter at end of page"') +
     json_line('"a"', 1, 1, 1, 4, "unmatched", False, '"unmatched delimiter $"'))
case("json overflow", ["-json", "-no-nested", "a"], files={"a": "(" * 1024},
     stdout=json_line('"a"', 1, 1024, 1024, 0, "overflow", True,
                      '"delimiter stack overflows limit of 1023"') +
     "".join(json_line('"a"', 1, k, k, 1024 - k, "unmatched", False,
                       '"unmatched delimiter ("') for k in range(1, 1024)),
     status=1)
case("json pushback overflow", ["-json", "a"],
     files={"a": "\n" + " " * 2048 + "x"},
     stdout=json_line('"a"', 2, 1, 2, 0, "pushback-overflow", False,
                      '"pushback buffer overflowed 2048-entry limit: future '
                      'diagnostics may be unreliable for this file"'))
case("json file name escaped",
     ["-json", b'q"b\\\t\x01\xe9\xc3\xa9\xff.tex'],
     files={b'q"b\\\t\x01\xe9\xc3\xa9\xff.tex'.decode("utf-8", "surrogateescape"): "("},
     stdout=json_line('"q\\"b\\\\\\t\\u0001\\u00e9\u00e9\\u00ff.tex"', 1, 1, 1, 0,
                      "unclosed", False, '"1 unclosed delimiter at end of file"') +
     json_line('"q\\"b\\\\\\t\\u0001\\u00e9\u00e9\\u00ff.tex"', 1, 1, 1, 0,
               "unmatched", False, '"unmatched delimiter ("'))
case("json and text by file", ["a", "-json", "b", "-no-json", "c"],
     files={"a": "(", "b": "(", "c": "("},
     stdout=one_open("(", "a") +
     json_line('"b"', 1, 1, 1, 0, "unclosed", False,
               '"1 unclosed delimiter at end of file"') +
     json_line('"b"', 1, 1, 1, 0, "unmatched", False, '"unmatched delimiter ("') +
     one_open("(", "c"))
case("json with byte columns", ["-json", "-byte-columns", "a"],
     files={"a": "\t\t]"},
     stdout=2 * json_line('"a"', 1, 3, 3, 0, "underflow", True,
                          '"delimiter stack underflow: expected `[\' on stack"'),
     status=1)
case("json messages stay text", ["-json", "nothere", "a"], files={"a": ""},
     stderr=open_failure("nothere") + NO_SUCH_FILE)

# ---------------------------------------------------------------------------
# "-strict": every opener listed at the end of a unit counts, one for each
# listing line (the summary line before them does not count), and so does
# every input that cannot be opened or read.

FORGOTTEN_BRACE = "\\emph{view mode\n"
FORGOTTEN_BRACE_REPORT = ("a.tex:2:0:16:1 unclosed delimiter at end of file\n"
                          "a.tex:1:6:6:.-10:unmatched delimiter {\n")


def totals(files, problems, counted):
    return "pairscan: %d file%s checked, %d with problems, %d counted problem%s\n" % (
        files, "" if files == 1 else "s", problems, counted, "" if counted == 1 else "s")


case("strict off: a forgotten brace passes", ["-TeX", "a.tex"],
     files={"a.tex": FORGOTTEN_BRACE}, stdout=FORGOTTEN_BRACE_REPORT)
for word in ["-strict", "-st", "-str", "-STRICT", "/st", "--strict", "--STRICT"]:
    case("strict forgotten brace " + word, [word, "-TeX", "a.tex"],
         files={"a.tex": FORGOTTEN_BRACE}, stdout=FORGOTTEN_BRACE_REPORT, status=1)
for word in ["-no-strict", "-no-st", "-NO-STR", "--no-strict"]:
    case("strict undone by " + word, ["-strict", word, "-TeX", "a.tex"],
         files={"a.tex": FORGOTTEN_BRACE}, stdout=FORGOTTEN_BRACE_REPORT)
# "-s" stays "-Scribe" and "-su" "-summary".
for word in ["--st", "-stricter", "-no-stricter", "--no-st"]:
    case("strict unrecognized " + word, [word, "a"], files={"a": "("},
         stderr=unrecognized(word), status=1)
case("strict -s is still scribe", ["-st", "-s", "a"], files={"a": "@("})
case("strict -su is still summary", ["-st", "-su", "a"], files={"a": ""},
     stderr=totals(1, 0, 0))
case("strict a balanced file passes", ["-strict", "a"], files={"a": "(a [b] {c})\n"})

# Each listed opener counts once; the summary line does not. Without the
# nesting check there is no summary line, and the count is the same.
case("strict counts each listed opener", ["-strict", "-summary", "a"],
     files={"a": "(["},
     stdout="a:1:2:2:2 unclosed delimiters at end of file\n"
            "a:1:1:1:.-1:unmatched delimiter (\n"
            "a:1:2:2:unmatched delimiter [\n",
     stderr=totals(1, 1, 2), status=1)
case("strict counts listings without nesting", ["-strict", "-no-nested", "-summary", "a"],
     files={"a": "(["},
     stdout="a:1:1:1:.-1:unmatched delimiter (\n"
            "a:1:2:2:unmatched delimiter [\n",
     stderr=totals(1, 1, 2), status=1)
case("strict adds listings to counted lines", ["-strict", "-summary", "a"],
     files={"a": ")("},
     stdout=close_paren_first() +
     "a:1:2:2:1 unclosed delimiter at end of file\n"
     "a:1:2:2:unmatched delimiter (\n",
     stderr=totals(1, 1, 3), status=1)
case("strict listings of paired quotes", ["-strict", "-TeX", "-summary", "a"],
     files={"a": "``x"},
     stdout="a:1:3:3:2 unclosed delimiters at end of file\n"
            "a:1:1:1:.-2:unmatched delimiter `\n"
            "a:1:2:2:.-1:unmatched delimiter `\n",
     stderr=totals(1, 1, 2), status=1)
# Without quote pairing, backquotes that close each other on their own
# stack stay on the nesting stack: only the summary counts them, and it
# does not fail the run.
case("strict summary alone", ["-strict", "a"], files={"a": "``AS IS''\n"},
     stdout="a:2:0:10:2 unclosed delimiters at end of file\n")
# The math notes name no delimiter fault: a formula that spans an empty
# line and closes after it passes.
case("strict math note not counted", ["-strict", "-TeX", "a"],
     files={"a": "$x\n\ny$"}, stdout="a:3:0:4:empty line in inline math mode\n")
case("strict math note and listing", ["-strict", "-TeX", "-summary", "a"],
     files={"a": "$x\n\n"},
     stdout="a:3:0:4:empty line in inline math mode\n"
            "a:3:0:4:1 unclosed delimiter at end of file\n"
            "a:1:1:1:.-3:unmatched delimiter $\n",
     stderr=totals(1, 1, 1), status=1)

# Only the inputs named after it; the last of "-strict" and "-no-strict"
# before an input decides.
case("strict not for earlier inputs", ["a", "-strict", "b"],
     files={"a": "(", "b": ""}, stdout=one_open("(", "a"))
case("strict for later inputs", ["a", "-strict", "b"],
     files={"a": "", "b": "("}, stdout=one_open("(", "b"), status=1)
case("strict off again", ["-strict", "a", "-no-strict", "b"],
     files={"a": "", "b": "("}, stdout=one_open("(", "b"))
case("strict missing file before it", ["nothere", "-strict", "a"],
     files={"a": ""}, stderr=open_failure("nothere") + NO_SUCH_FILE)

# Units inside a file: every page and paragraph lists its own openers.
case("strict paragraph units", ["-strict", "-paragraph-reset", "-summary", "a"],
     files={"a": "(\n\n("},
     stdout="a:3:0:3:1 unclosed delimiter at end of paragraph\n"
            "a:1:1:1:.-2:unmatched delimiter (\n"
            "a:3:1:4:1 unclosed delimiter at end of file\n"
            "a:3:1:4:unmatched delimiter (\n",
     stderr=totals(1, 1, 2), status=1)
case("strict off paragraph units", ["-paragraph-reset", "-summary", "a"],
     files={"a": "(\n\n("},
     stdout="a:3:0:3:1 unclosed delimiter at end of paragraph\n"
            "a:1:1:1:.-2:unmatched delimiter (\n"
            "a:3:1:4:1 unclosed delimiter at end of file\n"
            "a:3:1:4:unmatched delimiter (\n",
     stderr=totals(1, 0, 0))
case("strict paragraph reset closer after it", ["-strict", "-par", "-summary", "a"],
     files={"a": PROBE_PARA}, stdout=para_on(), stderr=totals(1, 1, 3), status=1)
case("strict page units", ["-strict", "-page-reset", "-summary", "a"],
     files={"a": "(\f("},
     stdout="a:1:2:2:1 unclosed delimiter at end of page\n"
            "a:1:1:1:.-1:unmatched delimiter (\n"
            "a:1:3:3:1 unclosed delimiter at end of file\n"
            "a:1:3:3:unmatched delimiter (\n",
     stderr=totals(1, 1, 2), status=1)
case("strict page reset closer after it", ["-strict", "-pag", "-summary", "a"],
     files={"a": PROBE_PAGE}, stdout=page_on(), stderr=totals(1, 1, 3), status=1)
case("strict page break in math", ["-strict", "-TeX", "-page-reset", "-summary", "a"],
     files={"a": "$x\f"},
     stdout="a:1:3:3:page break in inline math mode\n"
            "a:1:3:3:1 unclosed delimiter at end of page\n"
            "a:1:1:1:.-2:unmatched delimiter $\n",
     stderr=totals(1, 1, 1), status=1)
# In BibTeX the formulas open where an entry starts are listed there.
case("strict bibtex formula at an entry", ["-strict", "-BibTeX", "-no-nested", "-summary", "a"],
     files={"a": "$x\n@"},
     stdout="a:1:1:1:.-3:unmatched delimiter $\n",
     stderr=totals(1, 1, 1), status=1)

# Inputs that are not read, or not read to their end.
case("strict missing file", ["-strict", "nothere"],
     stderr=open_failure("nothere") + NO_SUCH_FILE, status=1)
case("strict missing file among good ones", ["-strict", "-summary", "a", "nothere", "b"],
     files={"a": "()", "b": "[]"},
     stderr=open_failure("nothere") + NO_SUCH_FILE + totals(3, 1, 1), status=1)
case("strict off missing file", ["-summary", "nothere"],
     stderr=open_failure("nothere") + NO_SUCH_FILE + totals(0, 0, 0))
case("strict empty file name", ["-strict", ""],
     stderr=open_failure("") + NO_SUCH_FILE, status=1)
case("strict read failure", ["-strict", "-summary", "d"], files={"d": None},
     stderr=read_failure("d") + IS_A_DIRECTORY + totals(1, 1, 1), status=1)
case("strict off read failure", ["-summary", "d"], files={"d": None},
     stderr=read_failure("d") + IS_A_DIRECTORY + totals(1, 0, 0))
case("strict skipped output file", ["-strict", "-summary", "-o", "r", "r"],
     stderr="\n?? Ignoring input file that is also an output file [r]\n" + totals(1, 1, 1),
     status=1, check_files={"r": ""})
case("strict off skipped output file", ["-summary", "-o", "r", "r"],
     stderr="\n?? Ignoring input file that is also an output file [r]\n" + totals(0, 0, 0),
     check_files={"r": ""})
case("strict skipped error file", ["-strict", "-e", "e", "e"],
     status=1,
     check_files={"e": "\n?? Ignoring input file that is also an output file [e]\n"})

# "-json": the listings are marked counted; the summary line is not.
case("strict json", ["-strict", "-json", "a"], files={"a": "a{(b}"},
     stdout=json_line('"a"', 1, 5, 5, 0, "mismatch", True,
                      '"delimiter mismatch: saw `(\' at 1:3:3:.-2: expected `{\'"',
                      (1, 3, 3, 2)) +
     json_line('"a"', 1, 5, 5, 0, "unclosed", False,
               '"1 unclosed delimiter at end of file"') +
     json_line('"a"', 1, 3, 3, 2, "unmatched", True, '"unmatched delimiter ("'),
     status=1)
case("strict json left open and listed", ["-strict", "-BibTeX", "-json", "-summary", "a"],
     files={"a": "(\n@"},
     stdout=json_line('"a"', 1, 1, 1, 2, "left-open", True,
                      '"unmatched delimiter `(\'"') +
     json_line('"a"', 1, 1, 1, 2, "unmatched", True, '"unmatched delimiter ("'),
     stderr=totals(1, 1, 2), status=1)
case("strict json math notes", ["-strict", "-TeX", "-page-reset", "-json", "a"],
     files={"a": "$x\n\n\f"},
     stdout=json_line('"a"', 3, 0, 4, 0, "math-empty-line", False,
                      '"empty line in inline math mode"') +
     json_line('"a"', 3, 1, 5, 0, "math-page-break", False,
               '"page break in inline math mode"') +
     json_line('"a"', 3, 1, 5, 0, "unclosed", False,
               '"1 unclosed delimiter at end of page"') +
     json_line('"a"', 1, 1, 1, 4, "unmatched", True, '"unmatched delimiter $"'),
     status=1)
case("strict json by file", ["-json", "a", "-strict", "b"],
     files={"a": "(", "b": "("},
     stdout=json_line('"a"', 1, 1, 1, 0, "unclosed", False,
                      '"1 unclosed delimiter at end of file"') +
     json_line('"a"', 1, 1, 1, 0, "unmatched", False, '"unmatched delimiter ("') +
     json_line('"b"', 1, 1, 1, 0, "unclosed", False,
               '"1 unclosed delimiter at end of file"') +
     json_line('"b"', 1, 1, 1, 0, "unmatched", True, '"unmatched delimiter ("'),
     status=1)
case("strict json missing file", ["-strict", "-json", "nothere"],
     stderr=open_failure("nothere") + NO_SUCH_FILE, status=1)

# Presets and their "-no-" forms leave it as it is, and so does the preset
# that "-auto" chooses for a file.
for preset in ["-TeX", "-BibTeX", "-Lisp", "-Nroff", "-Scribe", "-TeXinfo"]:
    case("strict survives " + preset, ["-strict", preset, "a"], files={"a": "["},
         stdout=one_open("["), status=1)
    no_form = "-no-" + preset[1:]
    case("strict survives " + no_form, ["-strict", preset, no_form, "a"],
         files={"a": "("}, stdout=one_open("("), status=1)
    case("strict off survives " + preset, ["-strict", "-no-strict", preset, "a"],
         files={"a": "["}, stdout=one_open("["))
case("strict auto forgotten brace", ["-strict", "-auto", "a.tex"],
     files={"a.tex": FORGOTTEN_BRACE}, stdout=FORGOTTEN_BRACE_REPORT, status=1)
case("strict after auto", ["-auto", "-strict", "-TeX", "-no-TeX", "a.tex"],
     files={"a.tex": FORGOTTEN_BRACE}, stdout=FORGOTTEN_BRACE_REPORT, status=1)
case("strict auto each file", ["-strict", "-auto", "-summary", "a.el", "b.tex", "c"],
     files={"a.el": "(<", "b.tex": "$", "c": "["},
     stdout="a.el:1:2:2:1 unclosed delimiter at end of file\n"
            "a.el:1:1:1:.-1:unmatched delimiter (\n"
            "b.tex:1:1:1:1 unclosed delimiter at end of file\n"
            "b.tex:1:1:1:unmatched delimiter $\n" +
     one_open("[", "c"),
     stderr=totals(3, 3, 3), status=1)
case("strict auto off", ["-auto", "-summary", "a.el", "b.tex"],
     files={"a.el": "(<", "b.tex": "$"},
     stdout="a.el:1:2:2:1 unclosed delimiter at end of file\n"
            "a.el:1:1:1:.-1:unmatched delimiter (\n"
            "b.tex:1:1:1:1 unclosed delimiter at end of file\n"
            "b.tex:1:1:1:unmatched delimiter $\n",
     stderr=totals(2, 0, 0))
case("strict auto missing file", ["-auto", "-strict", "x.tex"],
     stderr=open_failure("x.tex") + NO_SUCH_FILE, status=1)
case("strict off after auto file", ["-strict", "-auto", "a.tex", "-no-strict", "b.tex"],
     files={"a.tex": "", "b.tex": "{"}, stdout=one_open("{", "b.tex"))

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
