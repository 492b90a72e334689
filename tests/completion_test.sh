#!/usr/bin/env bash
# Checks the completion of pairscan: bash's through its completion function,
# zsh's through an interactive zsh (tests/zsh_complete.zsh).  Where the two
# shells should agree, one table of cases runs against either.
#
# Usage: tests/completion_test.sh [REPO_ROOT [SHELL]]
# REPO_ROOT defaults to the parent folder of this script; SHELL is bash (the
# default) or zsh.  Without zsh installed, the zsh run exits with 77, which
# the test driver reports as skipped.

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
root=$(cd "$root" && pwd)
shell=${2:-bash}
script=$root/completions/pairscan.bash

case $shell in
    bash) ;;
    zsh)
        if ! command -v zsh >/dev/null 2>&1; then
            echo "completion_test: zsh is not installed; its completion is not checked"
            exit 77
        fi
        ;;
    *)
        echo "completion_test: no such shell: $shell" >&2
        exit 2
        ;;
esac

if [[ ! -r $script ]]; then
    echo "completion_test: cannot read $script" >&2
    exit 2
fi

# compopt only works inside a real completion; make it a no-op here.
compopt() { :; }

# shellcheck source=/dev/null
source "$script"

passed=0
failed=0

# complete_words WORD...: complete the last word of the command line
# "pairscan WORD..." as the shell under test would; the result is left in
# COMPREPLY.
complete_words()
{
    if [[ $shell == zsh ]]; then
        # The time limit only keeps a broken completion from hanging the run.
        if ! mapfile -t COMPREPLY < <(timeout 60 zsh -f "$root/tests/zsh_complete.zsh" \
            "$root/completions" "$work/zcompdump" "$@" || echo "(zsh completion did not finish)"); then
            COMPREPLY=("(zsh did not start)")
        fi
        return
    fi
    COMP_WORDS=(pairscan "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _pairscan pairscan "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

# sorted_reply: COMPREPLY, sorted, one per line.
sorted_reply()
{
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect_exactly NAME EXPECTED... -- WORD...
expect_exactly()
{
    local name=$1
    shift
    local -a want=()
    while [[ $1 != -- ]]; do
        want+=("$1")
        shift
    done
    shift
    complete_words "$@"
    local got wanted
    got=$(sorted_reply)
    wanted=$(printf '%s\n' "${want[@]}" | LC_ALL=C sort)
    if [[ $got == "$wanted" ]]; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAIL: $name"
        echo "  expected: $(echo "$wanted" | tr '\n' ' ')"
        echo "  got:      $(echo "$got" | tr '\n' ' ')"
    fi
}

# expect_contains NAME ITEM... -- WORD...: every ITEM is offered.
expect_contains()
{
    local name=$1
    shift
    local -a want=()
    while [[ $1 != -- ]]; do
        want+=("$1")
        shift
    done
    shift
    complete_words "$@"
    local item ok=1 got
    got=$(sorted_reply)
    for item in "${want[@]}"; do
        if ! grep -qxF -- "$item" <<<"$got"; then
            ok=0
        fi
    done
    if [[ $ok -eq 1 ]]; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAIL: $name"
        echo "  expected to contain: ${want[*]}"
        echo "  got: $(echo "$got" | tr '\n' ' ')"
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cd "$work/files" || exit 2
touch paper.tex refs.bib notes.txt
mkdir chapters

# Cases where bash and zsh agree.
expect_exactly '"-Te" offers -TeX and -TeXinfo' -TeX -TeXinfo -- -Te
expect_exactly '"-te" offers the same in either case' -TeX -TeXinfo -- -te
expect_exactly '"-TEX" offers the same in either case' -TeX -TeXinfo -- -TEX
expect_exactly '"-texi" offers -TeXinfo' -TeXinfo -- -texi
expect_exactly '"-bib" offers -BibTeX' -BibTeX -- -bib
expect_exactly '"-no-T" offers -no-TeX and -no-TeXinfo' -no-TeX -no-TeXinfo -- -no-T
expect_exactly '"-no-tex" offers the same in either case' -no-TeX -no-TeXinfo -- -no-tex
expect_exactly '"-no-pa" offers both resets' -no-page-reset -no-paragraph-reset -- -no-pa
expect_contains '"-" offers all options' -author -version '-?' -TeXinfo -no-quote-check -- -
# shellcheck disable=SC2154 # _pairscan_options comes from the sourced file
expect_exactly '"-" offers the options of the bash list' "${_pairscan_options[@]}" -- -
expect_exactly '"-no-b" offers -no-BibTeX and -no-byte-columns' -no-BibTeX -no-byte-columns -- -no-b
expect_exactly '"-au" offers -author and -auto' -author -auto -- -au
expect_exactly '"-st" offers -strict' -strict -- -st
expect_exactly '"-S" offers -Scribe, -strict, -summary and -syntax' -Scribe -strict -summary -syntax -- -S
expect_exactly '"-sy" offers -syntax' -syntax -- -sy
expect_exactly '"-no-sy" offers -no-syntax' -no-syntax -- -no-sy
expect_exactly '"-no-st" offers -no-strict' -no-strict -- -no-st
expect_exactly 'after -output-file: files of the current folder' \
    chapters notes.txt paper.tex refs.bib -- -output-file ''
expect_exactly 'after -output-file: file names by prefix' paper.tex -- -output-file pa
expect_exactly 'after -o (shortest form): file names' paper.tex -- -o pa
expect_exactly 'after -OUT (another case): file names' paper.tex -- -OUT pa
expect_exactly 'after -error-file: file names' refs.bib -- -TeX -error-file re
expect_exactly 'after -ignore: nothing' -- -ignore ''
expect_exactly 'after -IGN: nothing' -- -IGN ''
expect_exactly 'value of -ignore is not an option' paper.tex -- -ignore -o pa
expect_exactly 'plain word: file names' paper.tex -- -TeX pa
expect_exactly 'after a file, options again' -BibTeX -- -TeX paper.tex -Bib

if [[ $shell == bash ]]; then
    if [[ ${#_pairscan_options[@]} -eq 40 ]]; then
        passed=$((passed + 1))
        echo "ok: the option list has 40 names"
    else
        failed=$((failed + 1))
        echo "FAIL: the option list has ${#_pairscan_options[@]} names, not 40"
    fi
    expect_exactly '"--out" offers --output-file' --output-file -- --out
    expect_exactly '"--he" (not a full name) still offers --help' --help -- --he
fi

echo "$shell: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
