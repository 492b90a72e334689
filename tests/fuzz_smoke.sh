#!/bin/sh
# Builds the libFuzzer targets with clang, runs each over its committed seed
# corpus as regression inputs, then fuzzes each one for a while. Fails on
# any crash, sanitizer report, leak or timeout.
#
# Usage: tests/fuzz_smoke.sh [BUILD_DIR [SECONDS]]
#   BUILD_DIR  where to build (default: build-fuzz in the source tree)
#   SECONDS    fuzzing time per target (default: $FUZZ_SECONDS, else 60)
# Environment: FUZZ_MAX_LEN (default 4096), FUZZ_JOBS (parallel workers per
# target, default 1).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
build_dir=${1:-$source_dir/build-fuzz}
seconds=${2:-${FUZZ_SECONDS:-60}}
max_len=${FUZZ_MAX_LEN:-4096}
jobs=${FUZZ_JOBS:-1}
targets="check_fuzzer options_fuzzer"

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAIRSCAN_FUZZ=ON -DPAIRSCAN_TESTS=OFF
# shellcheck disable=SC2086
cmake --build "$build_dir" --target $targets

work="$build_dir/fuzz-smoke"
rm -rf "$work"
mkdir -p "$work"

failed=0
for target in $targets; do
  binary="$build_dir/fuzz/$target"
  seeds="$source_dir/fuzz/seeds/${target%_fuzzer}"
  log="$work/$target.log"

  echo "== $target: seed corpus as regression inputs"
  if ! "$binary" -runs=1 "$seeds"/* > "$log.seeds" 2>&1; then
    tail -n 60 "$log.seeds"
    echo "FAIL: $target crashed on a seed input (log: $log.seeds)"
    failed=1
    continue
  fi

  echo "== $target: fuzzing for $seconds s"
  corpus="$work/corpus-${target%_fuzzer}"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  if [ "$jobs" -gt 1 ]; then
    parallel="-jobs=$jobs -workers=$jobs"
  else
    parallel=""
  fi
  # With several jobs libFuzzer writes one log per worker (fuzz-N.log) in
  # the working directory.
  # shellcheck disable=SC2086
  if (cd "$work" && "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
      -rss_limit_mb=3000 -print_final_stats=1 -artifact_prefix="$work/$target-" $parallel \
      "$corpus") > "$log" 2>&1; then
    grep -h '^stat::number_of_executed_units' "$log" "$work"/fuzz-*.log 2>/dev/null || true
    rm -f "$work"/fuzz-*.log
    echo "ok: $target"
  else
    tail -n 60 "$log"
    for worker_log in "$work"/fuzz-*.log; do
      if [ -f "$worker_log" ]; then tail -n 60 "$worker_log"; fi
    done
    echo "FAIL: $target found a failure; reproducer(s):"
    ls "$work/$target-"* 2>/dev/null || true
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "fuzz smoke run: FAILED"
  exit 1
fi
echo "fuzz smoke run: passed"
