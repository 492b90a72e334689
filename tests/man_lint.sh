#!/usr/bin/env bash
# Lints the manual page: groff with all warnings, and mandoc's linter.
# Any output from either tool is a failure.
#
# Usage: tests/man_lint.sh [REPO_ROOT]
# REPO_ROOT defaults to the parent folder of this script.

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
page=$root/man/pairscan.1
status=0
done_tools=()
skipped=()

if [[ ! -r $page ]]; then
    echo "man_lint: cannot read $page"
    exit 2
fi

if command -v groff >/dev/null 2>&1; then
    out=$(groff -man -ww -z "$page" 2>&1)
    if [[ -n $out ]]; then
        echo "groff -man -ww -z reports:"
        echo "$out"
        status=1
    fi
    done_tools+=(groff)
else
    echo "man_lint: groff is not installed"
    status=1
fi

if command -v mandoc >/dev/null 2>&1; then
    out=$(mandoc -T lint "$page" 2>&1)
    if [[ -n $out ]]; then
        echo "mandoc -T lint reports:"
        echo "$out"
        status=1
    fi
    done_tools+=(mandoc)
else
    echo "man_lint: mandoc is not installed; skipping mandoc -T lint"
    skipped+=(mandoc)
fi

if [[ $status -eq 0 ]]; then
    echo "man page lint: clean (${done_tools[*]}${skipped:+; skipped: ${skipped[*]}})"
else
    echo "man page lint: FAILED"
fi
exit $status
