#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang with libFuzzer, ASan and UBSan) and runs each for
# SECONDS (default 60), all at once. Each run starts from tests/fuzz/seeds/<target> and keeps what it
# learns in build/fuzz/corpus/<target>, so longer or repeated runs go deeper. A finding is saved in
# build/fuzz/findings/ and makes the script fail.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 3600 fuzz_level_file
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_level_file fuzz_start_position fuzz_input_script fuzz_recording fuzz_level_store fuzz_catalogue fuzz_svg_art fuzz_translations)

tools/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/findings
pids=()
for t in "${targets[@]}"; do
  seeds=tests/fuzz/seeds/${t#fuzz_}
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  # Inputs up to the size of what they read: sprite art reaches 18 KB (world_1.svg), the rest far less.
  max_len=8192
  [[ $t == fuzz_svg_art ]] && max_len=32768
  build/fuzz/tests/fuzz/$t "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$t-" >"build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$t.log" | grep -o '[0-9]*$' || echo "?")
    echo "$t: $runs executions in ${seconds} s, no finding"
  else
    failed=1
    echo "$t: FINDING (see build/fuzz/$t.log and build/fuzz/findings/)"
    grep -E "ERROR|runtime error|SUMMARY" "build/fuzz/$t.log" | head -5 || true
  fi
done
exit $failed
