#!/usr/bin/env bash
# Checks the editor set-ups of docs/editors.md against sample reports:
#  - Vim (ex mode): the errorformat lines of docs/editors.md read a report
#    into the quickfix list with the right file, line, column and message;
#  - VS Code (with node, when present): the two problem matchers of the
#    tasks.json snippet split the report into errors and warnings;
#  - GitHub Actions: the jq (when present) and Python commands turn the
#    JSON Lines report into the annotations the text report gives.
# With a built binary, Vim's jumps on a tab-indented file land on the
# delimiters with -byte-columns.
# With a built binary (build/pairscan, or the path given as $2) its report
# on small sample files is read into the quickfix list as well.
#
# Usage: tests/editors_test.sh [REPO_ROOT [PAIRSCAN]]
# REPO_ROOT defaults to the parent folder of this script.

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
root=$(cd "$root" && pwd)
binary=${2:-$root/build/pairscan}
doc=$root/docs/editors.md

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1"; }

if [[ ! -r $doc ]]; then
    echo "editors_test: cannot read $doc" >&2
    exit 2
fi

vim_cmd=
for candidate in vim vi ex; do
    # A Vim with expressions and the quickfix list (vim-tiny may lack them).
    if command -v "$candidate" >/dev/null 2>&1 &&
        "$candidate" --version 2>/dev/null | grep -q '^VIM' &&
        "$candidate" --version 2>/dev/null | grep -q '+eval' &&
        "$candidate" --version 2>/dev/null | grep -q '+quickfix'; then
        vim_cmd=$candidate
        break
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# A report holding every kind of report line, and message lines that must
# not become locations.
cat >report.txt <<'EOF'
paper.tex:1:31:31:delimiter mismatch: saw `[' at 1:29:29:.-2: expected `('
paper.tex:2:0:33:1 unclosed delimiter at end of file
paper.tex:1:29:29:.-4:unmatched delimiter [
refs.bib:2:33:51:delimiter mismatch: saw `(' at 2:21:39:.-12: expected `"'
refs.bib:2:11:29:.-22:unmatched delimiter `"'
refs.bib:2:21:39:.-29:unmatched delimiter (
sub/over.txt:1:1024:1024:delimiter stack overflows limit of 1023
c.txt:1:1:1:delimiter stack underflow: expected `(' on stack
math.tex:3:0:4:empty line in inline math mode
math.tex:1:3:3:page break in display math mode
quote.tex:1:3:3:.-5:unmatched delimiter `
quote.tex:1:1:1:.-7:unmatched delimiter $$
blank.txt:2:1:3:pushback buffer overflowed 2048-entry limit: future diagnostics may be unreliable for this file
multi.tex:3:0:9:2 unclosed delimiters at end of paragraph

?? Ignoring open failure on input file [missing.tex]
perror() says: No such file or directory
EOF

# file|line|column|message for every valid entry, in order; E or W says
# whether the line is counted (error) or not (warning).
cat >expected.txt <<'EOF'
E|paper.tex|1|31|delimiter mismatch: saw `[' at 1:29:29:.-2: expected `('
W|paper.tex|2|0|1 unclosed delimiter at end of file
W|paper.tex|1|29|unmatched delimiter [
E|refs.bib|2|33|delimiter mismatch: saw `(' at 2:21:39:.-12: expected `"'
E|refs.bib|2|11|unmatched delimiter `"'
W|refs.bib|2|21|unmatched delimiter (
E|sub/over.txt|1|1024|delimiter stack overflows limit of 1023
E|c.txt|1|1|delimiter stack underflow: expected `(' on stack
W|math.tex|3|0|empty line in inline math mode
W|math.tex|1|3|page break in display math mode
W|quote.tex|1|3|unmatched delimiter `
W|quote.tex|1|1|unmatched delimiter $$
W|blank.txt|2|1|pushback buffer overflowed 2048-entry limit: future diagnostics may be unreliable for this file
W|multi.tex|3|0|2 unclosed delimiters at end of paragraph
EOF
cut -d'|' -f2- expected.txt >expected_qf.txt

# quickfix REPORT OUT EFM: read REPORT with errorformat EFM and write
# file|line|column|message for each valid entry to OUT.
quickfix()
{
    local report=$1 out=$2 efm=$3
    rm -f "$out"
    printf '%s\n' "$efm" >efm.txt
    "$vim_cmd" -u NONE -i NONE -N -es \
        -c 'let &errorformat = readfile("efm.txt")[0]' \
        -c "cfile $report" \
        -c 'call writefile(map(filter(getqflist(), "v:val.valid"), "bufname(v:val.bufnr) . \"|\" . v:val.lnum . \"|\" . v:val.col . \"|\" . v:val.text"), "'"$out"'")' \
        -c 'qa!' </dev/null >/dev/null 2>&1
}

if [[ -z $vim_cmd ]]; then
    echo "editors_test: no Vim with +eval and +quickfix here; skipping the Vim checks"
else
    # The errorformat values as docs/editors.md gives them.
    mapfile -t formats < <(sed -n 's/^set errorformat=//p' "$doc")
    if [[ ${#formats[@]} -ge 1 ]]; then
        pass "docs/editors.md gives ${#formats[@]} errorformat line(s)"
    else
        fail "docs/editors.md gives no 'set errorformat=' line"
    fi
    compiler_efm=$(sed -n 's/^CompilerSet errorformat=//p' "$doc")
    if [[ -n $compiler_efm && $compiler_efm == "${formats[0]}" ]]; then
        pass "the compiler plugin uses the same errorformat"
    else
        fail "the compiler plugin's errorformat differs from the first one"
    fi

    mkdir -p sub
    touch paper.tex refs.bib sub/over.txt c.txt math.tex quote.tex blank.txt multi.tex

    if [[ ${#formats[@]} -ge 1 ]]; then
        quickfix report.txt qf.txt "${formats[0]}"
        if [[ -f qf.txt ]] && diff expected_qf.txt qf.txt >diff.txt; then
            pass "Vim reads every report line with file, line, column and message"
        else
            fail "Vim quickfix list differs from the expected one"
            cat diff.txt 2>/dev/null
        fi
    fi
    if [[ ${#formats[@]} -ge 2 ]]; then
        # The %v variant: same entries; columns are read as virtual
        # columns, which on these tab-free lines are the same numbers.
        quickfix report.txt qfv.txt "${formats[1]}"
        if [[ -f qfv.txt ]] && [[ $(cut -d'|' -f1,2,4 qfv.txt) == "$(cut -d'|' -f1,2,4 expected_qf.txt)" ]]; then
            pass "the %v variant reads the same entries"
        else
            fail "the %v variant reads other entries"
        fi
    fi

    if [[ -x $binary && ${#formats[@]} -ge 1 ]]; then
        printf '%s\n' 'We call $f$ ``convex'"''"' (see [3).' >ex.tex
        printf '%s\n' '@article{knuth84,' '  title = "Literate (programming",' \
            '  year = 1984}' >ex.bib
        "$binary" -TeX ex.tex -BibTeX ex.bib >real.txt 2>/dev/null
        quickfix real.txt realqf.txt "${formats[0]}"
        # Each report line split by hand: label, line, column, and the
        # message after the offset and the optional distance.
        sed -E 's/^([^:]*):([0-9]+):([0-9]+):[0-9]+:(\.-[0-9]+:)?/\1|\2|\3|/' real.txt >realexp.txt
        if [[ -s real.txt && -f realqf.txt ]] && diff realexp.txt realqf.txt >diff.txt; then
            pass "Vim reads the binary's own report ($(wc -l <real.txt) lines)"
        else
            fail "Vim does not read the binary's own report as expected"
            cat diff.txt 2>/dev/null
        fi
    else
        echo "editors_test: no binary at $binary; skipping the live report"
    fi
fi

if [[ -n $vim_cmd && -x $binary && ${#formats[@]} -ge 1 ]]; then
    # A tab-indented file: with -byte-columns every jump lands on the
    # delimiter the line is about; without it some land elsewhere.
    printf '%s\n' '(defun f (x)' '	(let ((y x))' '		(list y) [x' '	 	(car y)))' \
        'x	(	a	)]' '		)' 'ab	 	}' '	"str	(' >tabs.el
    # jumps REPORT OUT: the character under the cursor at each entry.
    jumps()
    {
        quickfix "$1" "$1.qf" "${formats[0]}"
        rm -f "$2"
        "$vim_cmd" -u NONE -i NONE -N -es \
            -c 'let &errorformat = readfile("efm.txt")[0]' \
            -c "cfile $1" \
            -c 'let out = []' \
            -c 'for i in range(1, len(getqflist())) | execute "silent cc " . i | call add(out, col(".") . "|" . getline(".")[col(".") - 1] . "|" . getqflist()[i - 1].col . "|" . getqflist()[i - 1].text) | endfor' \
            -c 'call writefile(out, "'"$2"'")' \
            -c 'qa!' </dev/null >/dev/null 2>&1
    }
    # landed OUT: how many entries with a column land on a delimiter,
    # the very one for an "unmatched delimiter" listing line.
    landed()
    {
        local col char want text good=0 bad=0
        while IFS='|' read -r col char want text; do
            [[ $want == 0 ]] && continue
            if [[ $text == "unmatched delimiter "? ]]; then
                [[ $char == "${text: -1}" ]] && good=$((good + 1)) || bad=$((bad + 1))
            elif [[ $char == [\(\)\[\]\{\}\<\>\'\`\"\$] && $col == "$want" ]]; then
                good=$((good + 1))
            else
                bad=$((bad + 1))
            fi
        done <"$1"
        echo "$good $bad"
    }
    "$binary" -auto -byte-columns tabs.el >tabs_bytes.txt 2>/dev/null
    "$binary" -auto tabs.el >tabs_default.txt 2>/dev/null
    jumps tabs_bytes.txt tabs_bytes.jumps
    jumps tabs_default.txt tabs_default.jumps
    read -r good bad < <(landed tabs_bytes.jumps)
    read -r good_default bad_default < <(landed tabs_default.jumps)
    if [[ $good -ge 6 && $bad -eq 0 ]]; then
        pass "with -byte-columns Vim's %c lands on the delimiter ($good jumps on a tab-indented file)"
    else
        fail "with -byte-columns $bad of $((good + bad)) jumps miss the delimiter"
        cat tabs_bytes.jumps
    fi
    if [[ $bad_default -gt 0 ]]; then
        pass "without it $bad_default of $((good_default + bad_default)) jumps miss, as expected"
    else
        fail "the tab-indented file shows no difference without -byte-columns"
    fi
fi

# GitHub Actions: the commands after "pairscan ... -json ... |" in the
# workflow snippets.
annotations_from_text()
{
    # The text report split by hand, counted lines as errors.
    local label rest
    sed -E 's/^(.*):([0-9]+):([0-9]+):[0-9]+:(\.-[0-9]+:)?(.*)$/\1|\2|\3|\5/' "$1" |
        while IFS='|' read -r label line col message; do
            local level=warning
            [[ $message =~ ^(delimiter\ stack|delimiter\ mismatch|unmatched\ delimiter\ \`.\'$) ]] &&
                level=error
            label=${label//%/%25}
            label=${label//:/%3A}
            label=${label//,/%2C}
            printf '::%s file=%s,line=%s,col=%s::%s\n' "$level" "$label" "$line" "$col" \
                "${message//%/%25}"
        done
}
if [[ -x $binary ]]; then
    mkdir -p gha && cd gha || exit 2
    printf '%s\n' 'We call $f$ ``convex'"''"' (see [3).' >paper.tex
    printf '%s\n' '@article{k,' '  title = "Literate (programming",' '  year = 1984}' >refs.bib
    printf '%s\n' '(defun g (x)' '	(car x)))' >'odd, name: 100%.el'
    files=(paper.tex refs.bib 'odd, name: 100%.el')
    "$binary" -auto -byte-columns "${files[@]}" >text.txt 2>/dev/null
    "$binary" -auto -byte-columns -json "${files[@]}" >report.jsonl 2>/dev/null
    annotations_from_text text.txt >want.txt
    for tool in jq python3; do
        command_line=$(grep -- '-json \$(git ls-files' "$doc" | grep "| $tool " | sed 's/^[^|]*| //')
        if [[ -z $command_line ]]; then
            fail "docs/editors.md has no $tool command for GitHub Actions"
            continue
        fi
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "editors_test: no $tool on this machine; skipping its GitHub Actions check"
            continue
        fi
        bash -c "$command_line" <report.jsonl >got_$tool.txt 2>&1
        if [[ -s want.txt ]] && diff want.txt got_$tool.txt >diff.txt; then
            pass "the $tool command gives the annotations of the report ($(wc -l <want.txt) lines)"
        else
            fail "the $tool command's annotations differ"
            cat diff.txt
        fi
    done
    cd .. || exit 2
fi

# VS Code: apply the problem matchers of the snippet with node.
if command -v node >/dev/null 2>&1; then
    sed -n '/^```json$/,/^```$/p' "$doc" | sed '1d;$d' >tasks.json
    if node - tasks.json report.txt expected.txt >node.txt 2>&1 <<'EOF'
const fs = require("fs");
const [tasksFile, reportFile, expectedFile] = process.argv.slice(2);
const tasks = JSON.parse(fs.readFileSync(tasksFile, "utf8"));
const matchers = tasks.tasks[0].problemMatcher;
const got = [];
for (const line of fs.readFileSync(reportFile, "utf8").split("\n")) {
  const hits = [];
  for (const m of matchers) {
    const r = new RegExp(m.pattern.regexp).exec(line);
    if (r) {
      const p = m.pattern;
      hits.push((m.severity === "error" ? "E" : "W") + "|" + r[p.file] + "|" +
                r[p.line] + "|" + r[p.column] + "|" + r[p.message]);
    }
  }
  if (hits.length > 1) { console.log("matched twice: " + line); process.exit(1); }
  if (hits.length === 1) got.push(hits[0]);
}
const want = fs.readFileSync(expectedFile, "utf8").trimEnd().split("\n");
if (JSON.stringify(got) !== JSON.stringify(want)) {
  console.log("expected:\n" + want.join("\n") + "\ngot:\n" + got.join("\n"));
  process.exit(1);
}
EOF
    then
        pass "VS Code problem matchers: errors and warnings as expected"
    else
        fail "VS Code problem matchers"
        cat node.txt
    fi
else
    echo "editors_test: no node on this machine; skipping the VS Code check"
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
