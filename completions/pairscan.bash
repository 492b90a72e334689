# bash completion for pairscan                              -*- shell-script -*-
#
# Install as share/bash-completion/completions/pairscan, or source it from
# ~/.bashrc.
#
# Options complete from their full names (a typed prefix matches without
# regard to case, so "-te" offers -TeX and -TeXinfo); the word after
# -error-file or -output-file completes to file names; the word after
# -ignore (a set of delimiter characters) gets no completion; every other
# word completes to file names.

_pairscan_options=(
    -author -BibTeX -copyright -error-file -help '-?' -ignore -Lisp
    -nested -Nroff -no-BibTeX -no-Lisp -no-nested -no-Nroff
    -no-page-reset -no-paragraph-reset -no-quote-check -no-Scribe
    -no-TeX -no-TeXinfo -output-file -page-reset -paragraph-reset
    -quote-check -Scribe -TeX -TeXinfo -version -auto -no-auto -json
    -no-json -byte-columns -no-byte-columns -summary -no-summary -strict
    -no-strict -syntax -no-syntax
)

# _pairscan_value_kind WORD: print "file" when WORD is -error-file or
# -output-file, "ignore" when it is -ignore, as pairscan itself reads the
# word (any case, "-" or "/" first, shortened down to two characters, or
# the complete name after a doubled "--" or "//"); print nothing otherwise.
_pairscan_value_kind()
{
    local word=$1 rest full len
    case $word in
        --* | //*) word=${word:1}; full=1 ;;
        -* | /*) full=0 ;;
        *) return 0 ;;
    esac
    rest=${word:1}
    rest=${rest,,}
    len=${#rest}
    [[ $len -ge 1 ]] || return 0
    local name
    for name in error-file output-file ignore; do
        if [[ $full -eq 1 ]]; then
            [[ $rest == "$name" ]] || continue
        else
            [[ $len -le ${#name} && $rest == "${name:0:len}" ]] || continue
        fi
        case $name in
            ignore) echo ignore ;;
            *) echo file ;;
        esac
        return 0
    done
    return 0
}

_pairscan()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local i expect=""
    COMPREPLY=()

    # Walk the words before the current one, so that a value word (for
    # example the characters after -ignore) is never read as an option.
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ -n $expect ]]; then
            expect=""
            continue
        fi
        expect=$(_pairscan_value_kind "${COMP_WORDS[i]}")
    done

    case $expect in
        file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0
            ;;
        ignore)
            return 0
            ;;
    esac

    if [[ $cur == -* ]]; then
        local prefix=- typed=${cur:1} opt
        if [[ $cur == --* ]]; then
            prefix=--
            typed=${cur:2}
        fi
        typed=${typed,,}
        for opt in "${_pairscan_options[@]}"; do
            local body=${opt:1}
            local lower=${body,,}
            if [[ ${lower:0:${#typed}} == "$typed" ]]; then
                COMPREPLY+=("$prefix$body")
            fi
        done
        return 0
    fi

    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}

complete -F _pairscan pairscan
