#!/usr/bin/env bash
# run.sh - throughput and memory benchmark of pairscan over the corpus.
#
# Usage: bench/run.sh [--quick] [--plain] [--busy] [--binary PATH]
#                     [--plain-binary PATH] [--runs N] [--corpus DIR]
#                     [--only NAME[,NAME...]] [--flags WORDS]
#
#   --quick              5 timed runs instead of 10; skip the 5 GiB pipe check
#   --plain              also time the byte-at-a-time build (pairscan_plain)
#   --busy               time on a busy machine: one CPU-bound loop runs on
#                        each processor the run may use (pin it with taskset
#                        to choose them), from before the first timing to
#                        the end; with --plain this shows whether the threads
#                        still help (the goals are set for an idle machine)
#   --binary PATH        time PATH instead of building build-bench/pairscan
#   --plain-binary PATH  plain binary to use with --plain
#                        (default: pairscan_plain next to the timed binary)
#   --runs N             timed runs per measurement (at least 5 recommended)
#   --corpus DIR         corpus directory (default: $PAIRSCAN_CORPUS,
#                        else ~/.cache/pairscan-corpus)
#   --only LIST          only these big files, by name without .txt
#                        (e.g. tex,close_paren); the other sections still run
#   --flags WORDS        words after the preset in every pairscan command
#                        (e.g. "-syntax -strict"); the big files are then
#                        timed without them too, in the same hyperfine run,
#                        and their time against that is shown
#
# Without --binary, a Release binary is built in build-bench/ of the repo.
# The corpus is built with ../shared/bench/make_corpus.sh (relative to the
# repo) when big/*.txt is missing. hyperfine, GNU time and python3 are
# installed with apt-get when missing (as root, or through sudo).
#
# Sections printed (plain text, aligned):
#   1. big files: pairscan median time and GB/s (1e9 bytes/s) with the preset
#      that fits the file, `wc -l` on the same file timed in the same hyperfine
#      run, their ratio, peak resident memory, size of the report;
#   2. report rate on the diagnostic-heavy big/close_paren.txt;
#   3. many small files: files/KIND/* in one run, with the kind's preset, against
#      `cat` of the same files (the goal is set for files/tex);
#   4. peak resident memory for a 1 KiB and a 5 GiB input read from a pipe.
# Reports are written to /dev/null (the formatting work is part of the time).
# shellcheck disable=SC2059  # the table layouts are kept in format variables
set -euo pipefail
export LC_ALL=C

die()  { printf 'bench/run.sh: error: %s\n' "$*" >&2; exit 1; }
note() { printf 'bench/run.sh: %s\n' "$*" >&2; }

# The command line as typed, quoted only where the shell needs it.
ORIG_CMD=''
for w in "$0" "$@"; do
    if [[ $w =~ ^[A-Za-z0-9_./,=:+%@-]+$ ]]; then ORIG_CMD+=" $w"; else ORIG_CMD+=" $(printf '%q' "$w")"; fi
done
ORIG_CMD=${ORIG_CMD# }

# ---------------------------------------------------------------- options
QUICK=0 PLAIN=0 BUSY=0 BIN='' PLAIN_BIN='' RUNS='' ONLY='' FLAGS=''
CORPUS=${PAIRSCAN_CORPUS:-$HOME/.cache/pairscan-corpus}
usage() { sed -n '2,/^# shellcheck/{/^# shellcheck/d;s/^# \{0,1\}//;p}' "$0"; }
while [ $# -gt 0 ]; do
    case "$1" in
        --quick)        QUICK=1 ;;
        --plain)        PLAIN=1 ;;
        --busy)         BUSY=1 ;;
        --binary)       [ $# -ge 2 ] || die "--binary needs a path"; BIN=$2; shift ;;
        --binary=*)     BIN=${1#*=} ;;
        --plain-binary) [ $# -ge 2 ] || die "--plain-binary needs a path"; PLAIN_BIN=$2; PLAIN=1; shift ;;
        --plain-binary=*) PLAIN_BIN=${1#*=}; PLAIN=1 ;;
        --runs)         [ $# -ge 2 ] || die "--runs needs a number"; RUNS=$2; shift ;;
        --runs=*)       RUNS=${1#*=} ;;
        --corpus)       [ $# -ge 2 ] || die "--corpus needs a directory"; CORPUS=$2; shift ;;
        --corpus=*)     CORPUS=${1#*=} ;;
        --only)         [ $# -ge 2 ] || die "--only needs a list of names"; ONLY=$2; shift ;;
        --only=*)       ONLY=${1#*=} ;;
        --flags)        [ $# -ge 2 ] || die "--flags needs words"; FLAGS=$2; shift ;;
        --flags=*)      FLAGS=${1#*=} ;;
        -h|--help)      usage; exit 0 ;;
        *)              die "unknown argument '$1' (see --help)" ;;
    esac
    shift
done
if [ -z "$RUNS" ]; then RUNS=$([ "$QUICK" = 1 ] && echo 5 || echo 10); fi
case "$RUNS" in ''|*[!0-9]*) die "--runs wants a positive whole number, got '$RUNS'" ;; esac
[ "$RUNS" -ge 1 ] || die "--runs must be at least 1"

# Paths given on the command line are relative to the caller's directory.
abspath() { if [ -n "$1" ]; then realpath -ms -- "$1"; fi; }
CORPUS=$(abspath "$CORPUS"); BIN=$(abspath "$BIN"); PLAIN_BIN=$(abspath "$PLAIN_BIN")

# Work from the repo root, whatever the current directory.
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$REPO"
MAKE_CORPUS=../shared/bench/make_corpus.sh

TMP=$(mktemp -d "${TMPDIR:-/tmp}/pairscan-bench.XXXXXX")
# The busy loops of --busy, by process id; they are stopped however the
# run ends (an interrupt or termination ends it through exit, which runs
# the EXIT trap).
BUSY_PIDS=()
stop_busy() {
    local pid
    for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${BUSY_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    BUSY_PIDS=()
}
trap 'stop_busy; rm -rf "$TMP"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# ---------------------------------------------------------------- tools
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else die "need root or sudo to run: $*"; fi
}
APT_UPDATED=0
apt_install() {
    command -v apt-get >/dev/null 2>&1 || die "cannot install $* (no apt-get); install it by hand"
    note "installing $*"
    if [ "$APT_UPDATED" = 0 ]; then
        as_root apt-get update >&2 || die "apt-get update failed"
        APT_UPDATED=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "$@" >&2 || die "apt-get install $* failed"
}
# need_tool TEST_PATH_OR_COMMAND PACKAGE
need_tool() {
    case "$1" in
        /*) [ -x "$1" ] && return 0 ;;
        *)  command -v "$1" >/dev/null 2>&1 && return 0 ;;
    esac
    apt_install "$2"
    case "$1" in
        /*) [ -x "$1" ] || die "$1 still missing after installing $2" ;;
        *)  command -v "$1" >/dev/null 2>&1 || die "$1 still missing after installing $2" ;;
    esac
}
need_tool hyperfine hyperfine
need_tool /usr/bin/time time
need_tool python3 python3

# ---------------------------------------------------------------- binary
if [ -z "$BIN" ]; then
    need_tool cmake cmake
    need_tool ninja ninja-build
    command -v c++ >/dev/null 2>&1 || need_tool g++ g++
    note "building Release binary in build-bench/"
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release > "$TMP/cmake.log" 2>&1 ||
        { cat "$TMP/cmake.log" >&2; die "cmake configure failed (log above)"; }
    cmake --build build-bench >> "$TMP/cmake.log" 2>&1 ||
        { tail -n 60 "$TMP/cmake.log" >&2; die "build failed (log above)"; }
    BIN=build-bench/pairscan
fi
[ -f "$BIN" ] || die "binary '$BIN' not found"
[ -x "$BIN" ] || die "binary '$BIN' is not executable"
case "$BIN" in /*) ;; *) BIN=$PWD/$BIN ;; esac
if [ "$PLAIN" = 1 ]; then
    [ -n "$PLAIN_BIN" ] || PLAIN_BIN=$(dirname "$BIN")/pairscan_plain
    [ -x "$PLAIN_BIN" ] || die "plain binary '$PLAIN_BIN' not found or not executable (give --plain-binary PATH)"
    case "$PLAIN_BIN" in /*) ;; *) PLAIN_BIN=$PWD/$PLAIN_BIN ;; esac
fi

# ---------------------------------------------------------------- corpus
STD_BIG=(tex bib lisp nroff texinfo prose close_paren open_paren_lines blank_lines crlf)
corpus_complete() {
    local k
    for k in "${STD_BIG[@]}"; do [ -s "$CORPUS/big/$k.txt" ] || return 1; done
    [ -d "$CORPUS/files/tex" ] || return 1
}
if ! corpus_complete; then
    [ -f "$MAKE_CORPUS" ] || die "corpus incomplete in $CORPUS and $MAKE_CORPUS not found"
    note "corpus incomplete in $CORPUS: building it with $MAKE_CORPUS (takes a while)"
    bash "$MAKE_CORPUS" "$CORPUS" > "$TMP/corpus.log" 2>&1 ||
        { tail -n 40 "$TMP/corpus.log" >&2; die "corpus build failed (log above)"; }
    corpus_complete || die "corpus still incomplete in $CORPUS after building it"
fi

# Big files in a fixed order: real documents, then stress files, then any others.
BIG=()
for k in "${STD_BIG[@]}"; do BIG+=("$k"); done
for f in "$CORPUS"/big/*.txt; do
    k=$(basename "$f" .txt)
    case " ${STD_BIG[*]} " in *" $k "*) ;; *) BIG+=("$k") ;; esac
done
if [ -n "$ONLY" ]; then
    sel=()
    IFS=',' read -r -a want <<< "$ONLY"
    for w in "${want[@]}"; do
        w=${w%.txt}
        [ -f "$CORPUS/big/$w.txt" ] || die "--only: no file big/$w.txt in $CORPUS"
        sel+=("$w")
    done
    BIG=("${sel[@]}")
fi

preset_of() {
    case "$1" in
        tex) echo -TeX ;; bib) echo -BibTeX ;; lisp) echo -Lisp ;;
        nroff) echo -Nroff ;; texinfo) echo -TeXinfo ;; *) echo '' ;;
    esac
}
# Largest allowed pairscan/wc -l time ratio; empty for the stress files.
goal_of() {
    case "$1" in
        tex|bib|lisp|nroff|texinfo) echo 3.0 ;; prose) echo 2.5 ;; *) echo '' ;;
    esac
}

# ---------------------------------------------------------------- helpers
q() { printf '%q' "$1"; }

# hyperfine_medians JSON_OUT NAME CMD [NAME CMD...]
# Times the commands in one hyperfine run (warmup 1, $RUNS runs). Exit
# status 1 of pairscan (counted diagnostics) is expected, so failures are
# ignored during timing and the exit codes are checked afterwards.
hyperfine_run() {
    local json=$1; shift
    local args=() log="$TMP/hyperfine.log"
    while [ $# -gt 0 ]; do args+=(-n "$1" "$2"); shift 2; done
    hyperfine --style none --warmup 1 --runs "$RUNS" -i --export-json "$json" \
        "${args[@]}" > "$log" 2>&1 ||
        { cat "$log" >&2; die "hyperfine failed (output above)"; }
}
# medians JSON NAME... -> median seconds of each named command, one per line.
# Dies when a pairscan command exited with anything but 0 or 1, or another
# command with anything but 0.
medians() {
    python3 - "$@" <<'EOF'
import json, statistics, sys
path, names = sys.argv[1], sys.argv[2:]
with open(path) as f:
    results = {r["command"]: r for r in json.load(f)["results"]}
for n in names:
    r = results.get(n)
    if r is None:
        sys.exit("bench/run.sh: error: no result for %r in %s" % (n, path))
    codes = set(r.get("exit_codes") or [])
    ok = {0, 1} if n.startswith("pairscan") else {0}
    if not codes <= ok:
        sys.exit("bench/run.sh: error: %s exited with status %s during timing"
                 % (n, sorted(codes - ok)))
    print("%.9f" % statistics.median(r["times"]))
EOF
}

# time_against JSON PAIRSCAN_CMD REFERENCE PLAIN_CMD [DEFAULT_CMD]: times
# pairscan and the reference command (`wc -l` or `cat`), with --plain the
# plain build, and pairscan without the --flags words where DEFAULT_CMD is
# given, in one hyperfine run; sets TP, TR, TPL and TD to their median
# seconds.
TP='' TR='' TPL='' TD=''
time_against() {
    if [ -n "${5:-}" ]; then
        if [ "$PLAIN" = 1 ]; then
            hyperfine_run "$1" pairscan "$2" reference "$3" pairscan_plain "$4" pairscan_default "$5"
            medians "$1" pairscan reference pairscan_plain pairscan_default > "$TMP/med"
            { read -r TP; read -r TR; read -r TPL; read -r TD; } < "$TMP/med"
        else
            hyperfine_run "$1" pairscan "$2" reference "$3" pairscan_default "$5"
            medians "$1" pairscan reference pairscan_default > "$TMP/med"
            { read -r TP; read -r TR; read -r TD; } < "$TMP/med"
        fi
        return
    fi
    if [ "$PLAIN" = 1 ]; then
        hyperfine_run "$1" pairscan "$2" reference "$3" pairscan_plain "$4"
        medians "$1" pairscan reference pairscan_plain > "$TMP/med"
        { read -r TP; read -r TR; read -r TPL; } < "$TMP/med"
    else
        hyperfine_run "$1" pairscan "$2" reference "$3"
        medians "$1" pairscan reference > "$TMP/med"
        { read -r TP; read -r TR; } < "$TMP/med"
    fi
}

# peak_rss CMD...: runs CMD under GNU time, stdout to /dev/null; sets RSS
# to its peak resident memory in KiB and STATUS to its exit status.
STATUS=0 RSS=''
peak_rss() {
    local out="$TMP/rss"
    if /usr/bin/time -f %M -o "$out" "$@" > /dev/null 2> "$TMP/stderr"; then STATUS=0; else STATUS=$?; fi
    # GNU time puts "Command exited with non-zero status N" before the figure.
    RSS=$(tail -n 1 "$out")
    case "$RSS" in ''|*[!0-9]*) die "cannot read peak memory from /usr/bin/time: '$RSS'" ;; esac
}
check_status() {   # check_status WHAT
    if [ "$STATUS" -gt 1 ]; then
        [ -s "$TMP/stderr" ] && head -c 2000 "$TMP/stderr" >&2
        die "$1: pairscan exited with status $STATUS"
    fi
    if [ -s "$TMP/stderr" ]; then
        note "warning: $1: pairscan wrote to standard error:"
        head -n 5 "$TMP/stderr" >&2
    fi
}

fmt_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
fmt_ms()    { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
fmt_gbs()   { awk -v n="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.2f", n / s / 1e9; else print "-" }'; }
fmt_mib()   { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1048576 }'; }
fmt_size()  { awk -v n="$1" 'BEGIN {
                  if (n >= 1e9) printf "%.1fG", n / 1e9; else if (n >= 1e6) printf "%.1fM", n / 1e6;
                  else if (n >= 1e3) printf "%.1fk", n / 1e3; else printf "%d", n }'; }
le()        { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
RSS_GOAL=3072   # KiB

# ---------------------------------------------------------------- header
model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
[ -n "$model" ] || model=$(uname -m)
simd=$(awk '/^flags/ { for (i = 2; i <= NF; i++) if ($i ~ /^(sse4_2|avx2|avx512bw)$/) s = s " " $i; print substr(s, 2); exit }' /proc/cpuinfo 2>/dev/null || true)
rev=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ "$rev" != unknown ] && [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then rev="$rev+changes"; fi
echo "pairscan benchmark"
echo "command:  $ORIG_CMD"
echo "date:     $(date -u '+%Y-%m-%d %H:%M:%S UTC')"
echo "machine:  nproc $(nproc), $model${simd:+ ($simd)}, $(awk '/^MemTotal:/ { printf "%.0f GiB RAM", $2 / 1048576 }' /proc/meminfo 2>/dev/null || true)"
echo "kernel:   $(uname -srm)"
echo "binary:   ${BIN#"$REPO"/} (revision $rev)"
[ "$PLAIN" = 1 ] && echo "plain:    ${PLAIN_BIN#"$REPO"/}"
echo "corpus:   $CORPUS (inputs are named relative to it)"
echo "timing:   $(hyperfine --version), warmup 1, $RUNS runs, median; reports to /dev/null; GB = 1e9 bytes"
[ -n "$FLAGS" ] && echo "flags:    $FLAGS (after the preset of every pairscan command)"
echo

if [ "$BUSY" = 1 ]; then
    # One loop pinned to each processor this run may use, as a parallel
    # build keeps them busy; taskset execs the shell, so the pid is the
    # loop's own.
    need_tool taskset util-linux
    read -r -a BUSY_CPUS < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')
    for cpu in "${BUSY_CPUS[@]}"; do
        taskset -c "$cpu" sh -c 'while :; do :; done' &
        BUSY_PIDS+=("$!")
    done
    echo "busy:     one CPU-bound loop on each of processors ${BUSY_CPUS[*]} (pids ${BUSY_PIDS[*]})"
    echo
fi

# Inputs are named relative to the corpus directory, so the location texts
# in the reports, and with them the report sizes, do not depend on where the
# corpus lives.
cd "$CORPUS"

# ---------------------------------------------------------------- 1. big files
echo "== big files (one hyperfine run per file: pairscan and wc -l on the same file)"
hdr=(file preset MiB "pairscan ms" GB/s "wc -l ms" ratio goal RSS-KiB "report lines" "report bytes")
fmt='%-20s %-9s %6s %11s %6s %9s %6s %-14s %7s %13s %12s'
pfmt=' %9s %6s %6s'
dfmt=' %10s %8s'
dhdr=''
[ -n "$FLAGS" ] && dhdr=$(printf "$dfmt" "default ms" "vs dflt")
if [ "$PLAIN" = 1 ]; then
    printf "$fmt$pfmt%s\n" "${hdr[@]}" "plain ms" "GB/s" "speed" "$dhdr"
else
    printf "$fmt%s\n" "${hdr[@]}" "$dhdr"
fi

CP_LINES='' CP_MED='' CP_BYTES=''
for k in "${BIG[@]}"; do
    f="big/$k.txt"
    preset=$(preset_of "$k")
    goal=$(goal_of "$k")
    bytes=$(stat -c %s "$f")
    pargs=(); [ -n "$preset" ] && pargs=("$preset")
    pargs+=($FLAGS)
    tp='' tw='' tpl=''

    # Report size and exit status, counted once.
    if { if "$BIN" "${pargs[@]}" "$f" 2> "$TMP/stderr"; then STATUS=0; else STATUS=$?; fi
         echo "$STATUS" > "$TMP/status"; } | wc -lc > "$TMP/count"; then :; else
        die "counting the report of big/$k.txt failed"
    fi
    STATUS=$(cat "$TMP/status")
    check_status "big/$k.txt"
    read -r rlines rbytes < "$TMP/count"

    peak_rss "$BIN" "${pargs[@]}" "$f"
    check_status "big/$k.txt (memory run)"
    rss=$RSS

    default_cmd=''
    [ -n "$FLAGS" ] && default_cmd="$(q "$BIN")${preset:+ $preset} $(q "$f") > /dev/null"
    time_against "$TMP/$k.json" "$(q "$BIN")${preset:+ $preset}${FLAGS:+ $FLAGS} $(q "$f") > /dev/null" \
        "wc -l $(q "$f") > /dev/null" \
        "$(q "$PLAIN_BIN")${preset:+ $preset}${FLAGS:+ $FLAGS} $(q "$f") > /dev/null" "$default_cmd"
    tp=$TP tw=$TR tpl=$TPL td=$TD

    ratio=$(fmt_ratio "$tp" "$tw")
    if [ -n "$goal" ]; then
        verdict=ok
        le "$ratio" "$goal" || verdict=SLOW
        [ "$rss" -le "$RSS_GOAL" ] || verdict=$([ "$verdict" = ok ] && echo RSS || echo "$verdict,RSS")
        goalcol="<=$goal $verdict"
    else
        goalcol='-'
        [ "$rss" -le "$RSS_GOAL" ] || goalcol=RSS
    fi
    row=$(printf "$fmt" "$k.txt" "${preset:-none}" "$(fmt_mib "$bytes")" "$(fmt_ms "$tp")" \
          "$(fmt_gbs "$bytes" "$tp")" "$(fmt_ms "$tw")" "$ratio" "$goalcol" "$rss" "$rlines" "$(fmt_size "$rbytes")")
    if [ "$PLAIN" = 1 ]; then
        row+=$(printf "$pfmt" "$(fmt_ms "$tpl")" "$(fmt_gbs "$bytes" "$tpl")" "$(fmt_ratio "$tpl" "$tp")x")
    fi
    [ -n "$FLAGS" ] && row+=$(printf "$dfmt" "$(fmt_ms "$td")" "$(fmt_ratio "$tp" "$td")x")
    echo "$row"
    if [ "$k" = close_paren ]; then CP_LINES=$rlines CP_MED=$tp CP_BYTES=$rbytes; fi
done
echo "goal: pairscan/wc -l time ratio (<=3.0 real documents with their preset, <=2.5 prose),"
echo "      peak RSS <= $RSS_GOAL KiB; SLOW / RSS mark a missed goal."
[ "$PLAIN" = 1 ] && echo "speed: plain time / pairscan time."
[ -n "$FLAGS" ] && echo "vs dflt: time with the flags / time of the same preset without them."
echo

# ---------------------------------------------------------------- 2. report rate
if [ -n "$CP_LINES" ]; then
    echo "== diagnostic-heavy input (big/close_paren.txt, defaults, report to /dev/null)"
    echo "the report is big: $CP_LINES lines, $(fmt_size "$CP_BYTES")B ($CP_BYTES bytes) per run"
    rate=$(awk -v n="$CP_LINES" -v s="$CP_MED" 'BEGIN { if (s > 0) printf "%.1f", n / s / 1e6; else print 0 }')
    mark=ok; le 30 "$rate" || mark=SLOW
    printf '%-26s %s ms\n' "median time:" "$(fmt_ms "$CP_MED")"
    printf '%-26s %s million/s (goal >= 30: %s)\n' "report lines per second:" "$rate" "$mark"
    printf '%-26s %s\n' "report GB/s:" "$(fmt_gbs "$CP_BYTES" "$CP_MED")"
    echo
fi

# ---------------------------------------------------------------- 3. small files
echo "== many small files (files/KIND/* with the preset of the kind, all in one run, against cat)"
sfmt='%-8s %-9s %6s %8s %11s %8s %6s'
if [ "$PLAIN" = 1 ]; then
    printf "$sfmt %9s %s\n" kind preset files MiB "pairscan ms" "cat ms" ratio "plain ms" goal
else
    printf "$sfmt %s\n" kind preset files MiB "pairscan ms" "cat ms" ratio goal
fi
for kind in tex bib lisp nroff texinfo prose; do
    case $kind in
        tex) preset=-TeX ;; bib) preset=-BibTeX ;; lisp) preset=-Lisp ;;
        nroff) preset=-Nroff ;; texinfo) preset=-TeXinfo ;; *) preset='' ;;
    esac
    shopt -s nullglob
    small=(files/"$kind"/*)
    shopt -u nullglob
    if [ ${#small[@]} -eq 0 ]; then
        [ "$kind" = tex ] && die "no files in $CORPUS/files/tex"
        continue
    fi
    sbytes=$(cat -- "${small[@]}" | wc -c)
    if "$BIN" $preset $FLAGS "${small[@]}" > /dev/null 2> "$TMP/stderr"; then STATUS=0; else STATUS=$?; fi
    check_status "files/$kind/*"
    glob="files/$kind/*"
    time_against "$TMP/small.json" "$(q "$BIN") $preset $FLAGS $glob > /dev/null" "cat $glob > /dev/null" \
        "$(q "$PLAIN_BIN") $preset $FLAGS $glob > /dev/null"
    tp=$TP tc=$TR tpl=$TPL
    ratio=$(fmt_ratio "$tp" "$tc")
    row=$(printf "$sfmt" "$kind" "${preset:-none}" "${#small[@]}" "$(fmt_mib "$sbytes")" \
        "$(fmt_ms "$tp")" "$(fmt_ms "$tc")" "$ratio")
    [ "$PLAIN" = 1 ] && row+=$(printf ' %9s' "$(fmt_ms "$tpl")")
    # The goal is set for TeX sources; the other kinds are shown alike.
    if [ "$kind" = tex ]; then
        mark=ok; le "$ratio" 2.0 || mark=SLOW
        row+=" <=2.0 $mark"
    else
        row+=" -"
    fi
    echo "$row"
done
echo

# ---------------------------------------------------------------- 4. memory
echo "== peak resident memory, input from a pipe: yes '(a) [b] {c}' | head -c SIZE | pairscan"
# pipe_rss SIZE: pairscan reads SIZE bytes from the generator on standard
# input; sets RSS (KiB), SECS (elapsed seconds) and STATUS.
pipe_rss() {
    local out="$TMP/rss"
    { yes '(a) [b] {c}' || true; } | head -c "$1" |
        { if /usr/bin/time -f '%M %e' -o "$out" "$BIN" > /dev/null 2> "$TMP/stderr"; then
              echo 0; else echo $?; fi > "$TMP/status"; }
    STATUS=$(cat "$TMP/status")
    read -r RSS SECS < <(tail -n 1 "$out")
    case "$RSS" in ''|*[!0-9]*) die "cannot read peak memory from /usr/bin/time: '$RSS'" ;; esac
}
mfmt='%-8s %8s %-10s %8s'
printf "$mfmt\n" input RSS-KiB goal seconds
sizes=(1K); [ "$QUICK" = 1 ] || sizes+=(5G)
for s in "${sizes[@]}"; do
    pipe_rss "$s"
    check_status "pipe input of $s"
    mark=ok; [ "$RSS" -le "$RSS_GOAL" ] || mark=RSS
    printf "$mfmt\n" "$s" "$RSS" "<=3MiB $mark" "$SECS"
done
[ "$QUICK" = 1 ] && echo "(5G input skipped with --quick)"
stop_busy
exit 0
