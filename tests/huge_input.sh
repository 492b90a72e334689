#!/bin/bash
# Streams an input of about 6 GiB through standard input (generated on the
# fly, never stored) and checks that offsets, lines and distances past 2^31
# and 2^32 are reported exactly, and that memory does not grow with the
# input.
#
# Usage: tests/huge_input.sh [PROGRAM...]
#   PROGRAM  checker binaries to try (default: build/pairscan and
#            build/pairscan_plain, those that exist)
# Environment: HUGE_RSS_SLACK_KB, how much more the peak resident memory
#   of the huge run may be than that of a 64 MiB file, which reads ahead
#   into whole blocks (a pipe may fill them in part, or deliver reads too
#   small to start reading ahead) (default 256); HUGE_RSS_LIMIT_KB, the
#   most it may be at all (default 3072).
#
# The input, in lines of 1023 "x" and a line feed (1024 bytes):
#   A  2097157 lines           bytes 1 .. 2147488768 (past 2^31)
#   "("                        offset 2147488769, line 2097158, column 1
#   B  2097152 lines (2^31 bytes; the first continues the line of "(")
#   "["                        offset 4294972418 (past 2^32), line 4194310
#   C  2097152 lines (2^31 bytes)
#   "}}"                       offsets 6442456067 and 6442456068, line 6291462
# Each "}" underflows the brace stack and pops the nesting stack: first the
# "[" (2147483649 characters back), then the "(" (4294967299 back). At the
# end the paren and bracket stacks still hold their openers.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
slack_kb=${HUGE_RSS_SLACK_KB:-256}
limit_kb=${HUGE_RSS_LIMIT_KB:-3072}

if [ $# -gt 0 ]; then
  programs=("$@")
else
  programs=()
  for p in "$root/build/pairscan" "$root/build/pairscan_plain"; do
    [ -x "$p" ] && programs+=("$p")
  done
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "huge_input: no program to test (build first, or name one)" >&2
  exit 2
fi

time_tool=/usr/bin/time
if [ ! -x "$time_tool" ]; then
  echo "huge_input: $time_tool is missing (Debian: apt-get install time)" >&2
  exit 2
fi

line_width=1024
filler=$(printf '%*s' $((line_width - 1)) '' | tr ' ' x)

# Writes count filler lines to standard output.
lines() {
  yes "$filler" | head -c $(($1 * line_width))
}

generate() {
  lines 2097157
  printf '('
  lines 2097152
  printf '['
  lines 2097152
  printf '}}'
}

expected_report='stdin:6291462:1:6442456067:delimiter stack underflow: expected `{'"'"' on stack
stdin:6291462:1:6442456067:delimiter mismatch: saw `['"'"' at 4194310:1:4294972418:.-2147483649: expected `{'"'"'
stdin:6291462:2:6442456068:delimiter stack underflow: expected `{'"'"' on stack
stdin:6291462:2:6442456068:delimiter mismatch: saw `('"'"' at 2097158:1:2147488769:.-4294967299: expected `{'"'"'
stdin:2097158:1:2147488769:.-4294967299:unmatched delimiter (
stdin:4194310:1:4294972418:.-2147483650:unmatched delimiter ['

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAIL: $1"; failed=$((failed + 1)); }

for program in "${programs[@]}"; do
  name=$(basename "$program")

  # A small input and a 64 MiB file first, for the memory baselines.
  lines 1 | "$time_tool" -f %M -o "$work/small.rss" "$program" > /dev/null 2>&1
  small_kb=$(tail -n 1 "$work/small.rss")
  lines 65536 > "$work/medium.txt"
  "$time_tool" -f %M -o "$work/medium.rss" "$program" "$work/medium.txt" > /dev/null 2>&1
  rm -f "$work/medium.txt"
  medium_kb=$(tail -n 1 "$work/medium.rss")

  start=$(date +%s%N)
  generate | "$time_tool" -f %M -o "$work/huge.rss" "$program" > "$work/out" 2> "$work/err"
  status=${PIPESTATUS[1]}
  end=$(date +%s%N)
  huge_kb=$(tail -n 1 "$work/huge.rss")
  millis=$(((end - start) / 1000000))
  seconds=$((millis / 1000)).$(printf '%03d' $((millis % 1000)))
  echo "$name: 6442456068 bytes in $seconds s; peak resident memory $huge_kb KiB" \
       "(1 KiB input: $small_kb KiB; 64 MiB file: $medium_kb KiB)"

  if [ "$(cat "$work/out")" = "$expected_report" ] && [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ]; then
    pass "$name: report lines (offsets, lines, distances past 2^31 and 2^32)"
  else
    fail "$name: report differs"
    echo "--- expected"; printf '%s\n' "$expected_report"
    echo "--- got"; head -c 4000 "$work/out"
  fi
  if [ "$status" -eq 1 ]; then
    pass "$name: exit status 1"
  else
    fail "$name: exit status $status, expected 1"
  fi
  if [ ! -s "$work/err" ]; then
    pass "$name: nothing on standard error"
  else
    fail "$name: standard error not empty"; head -c 2000 "$work/err"
  fi
  if [ "$huge_kb" -le $((medium_kb + slack_kb)) ] && [ "$huge_kb" -le "$limit_kb" ]; then
    pass "$name: constant memory ($huge_kb KiB against $medium_kb KiB for a 64 MiB file)"
  else
    fail "$name: peak memory $huge_kb KiB, more than $medium_kb + $slack_kb KiB or $limit_kb KiB"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
