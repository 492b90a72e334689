#!/usr/bin/env bash
# instructions.sh - instruction counts of pairscan on the start of each
# real-document file of the corpus, for comparing builds on a machine whose
# timings vary from run to run.
#
# Usage: bench/instructions.sh [--corpus DIR] [--mib N] [BINARY...]
#
#   --corpus DIR  corpus directory (default: $PAIRSCAN_CORPUS, else
#                 ~/.cache/pairscan-corpus); bench/run.sh builds it
#   --mib N       how much of each file to check (default 30)
#   BINARY...     the builds to count (default: build-bench/pairscan,
#                 built as bench/run.sh builds it when missing)
#
# Counted with valgrind's cachegrind (installed with apt-get when missing).
# For each file and binary it prints the instructions per input byte of the
# reading ahead (classification and pair finding, which worker threads do
# for large inputs) and of everything else (the checking thread's work),
# and their sum. Apart, and left out of the sum: the instructions of
# threads that spin while they wait for a block, which depend on how the
# threads happen to take turns. The other counts do not change from run to
# run; they say nothing of branch mispredictions or cache misses, so
# confirm a gain in time with bench/run.sh.
set -euo pipefail
export LC_ALL=C

die() { printf 'bench/instructions.sh: error: %s\n' "$*" >&2; exit 1; }

CORPUS=${PAIRSCAN_CORPUS:-$HOME/.cache/pairscan-corpus}
MIB=30
BINS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --corpus) [ $# -ge 2 ] || die "--corpus needs a directory"; CORPUS=$2; shift ;;
        --mib)    [ $# -ge 2 ] || die "--mib needs a number"; MIB=$2; shift ;;
        -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
        -*)       die "unknown option '$1' (see --help)" ;;
        *)        BINS+=("$(realpath -ms -- "$1")") ;;
    esac
    shift
done
case "$MIB" in ''|*[!0-9]*|0) die "--mib wants a positive whole number, got '$MIB'" ;; esac

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$REPO"
if ! command -v valgrind >/dev/null 2>&1 || ! command -v cg_annotate >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] || die "valgrind is missing; install it (apt-get install valgrind)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends valgrind >&2 ||
        die "apt-get install valgrind failed"
fi
if [ ${#BINS[@]} -eq 0 ]; then
    if [ ! -x build-bench/pairscan ]; then
        cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
            cmake --build build-bench >/dev/null || die "build failed"
    fi
    BINS=("$REPO/build-bench/pairscan")
fi
for b in "${BINS[@]}"; do [ -x "$b" ] || die "binary '$b' not found or not executable"; done

TMP=$(mktemp -d "${TMPDIR:-/tmp}/pairscan-instructions.XXXXXX")
trap 'rm -rf "$TMP"' EXIT

printf 'instructions per input byte, first %s MiB of each file (cachegrind)\n' "$MIB"
printf '%-10s %-9s %10s %10s %10s %10s  %s\n' file preset reading checking total waiting binary
for entry in tex:-TeX bib:-BibTeX lisp:-Lisp nroff:-Nroff texinfo:-TeXinfo prose:; do
    name=${entry%%:*} preset=${entry#*:}
    source_file=$CORPUS/big/$name.txt
    [ -s "$source_file" ] || die "$source_file missing (bench/run.sh builds the corpus)"
    head -c $((MIB * 1048576)) "$source_file" > "$TMP/$name.txt"
    bytes=$(stat -c %s "$TMP/$name.txt")
    for b in "${BINS[@]}"; do
        # shellcheck disable=SC2086  # the preset is one word or none
        valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file="$TMP/out" \
            "$b" $preset "$TMP/$name.txt" > /dev/null 2> "$TMP/log" || [ $? -eq 1 ] ||
            { cat "$TMP/log" >&2; die "valgrind failed on $name"; }
        cg_annotate --threshold=0 "$TMP/out" 2> /dev/null | awk -v bytes="$bytes" -v name="$name" \
            -v preset="${preset:-none}" -v bin="$b" '
            /^ *[0-9,]+ \(/ && !/PROGRAM TOTALS/ {
                n = $1; gsub(",", "", n)
                if ($0 ~ /classify|pair_brackets|find_pairs/) reading += n
                else if ($0 ~ /ReadAhead::finish|ReadAhead::work|_M_run|wait_until|clock_gettime/) waiting += n
                else checking += n
            }
            END {
                printf "%-10s %-9s %10.2f %10.2f %10.2f %10.2f  %s\n", name, preset,
                       reading / bytes, checking / bytes, (reading + checking) / bytes,
                       waiting / bytes, bin
            }'
    done
done
