#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 30 seconds, every target)
# Each target starts from its seed corpus in fuzz/corpus/<target> (left as it is; new
# inputs go to build/fuzz/corpus). A crash, leak, time-out or out-of-memory input is
# kept in fuzz/regressions/<target>/, which the regular tests replay: commit it with
# the fix. Targets run side by side, as many at once as there are cores.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

seconds=${1:-30}
shift || true

cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < build/fuzz/targets.txt
fi

run_target() {
  local target=$1
  local corpus=build/fuzz/corpus/$target regressions=fuzz/regressions/$target
  mkdir -p "$corpus" "$regressions"
  # -timeout: one input taking longer is a hang; -rss_limit_mb: a runaway allocation.
  if build/fuzz/"$target" "$corpus" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$regressions/" -print_final_stats=1 \
      > "build/fuzz/$target.log" 2>&1; then
    echo "fuzz $target: clean, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$target.log" | grep -o '[0-9]*$') inputs in ${seconds}s"
  else
    echo "fuzz $target: FAILED; input kept in $regressions/, log in build/fuzz/$target.log" >&2
    grep -m 20 -E 'ERROR|property broken|SUMMARY|Test unit written' "build/fuzz/$target.log" >&2 || true
    return 1
  fi
}

status=0
pids=()
names=()
slots=$(nproc)
for target in "${targets[@]}"; do
  run_target "$target" & pids+=($!); names+=("$target")
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
done
failed=()
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets with findings: ${failed[*]}" >&2
  status=1
fi
exit $status
