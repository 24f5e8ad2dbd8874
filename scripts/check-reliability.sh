#!/usr/bin/env bash
# The reliability checks: the whole native suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (with leak checks), the concurrency tests under
# ThreadSanitizer, and every fuzz target for a bounded time.
#   scripts/check-reliability.sh [FUZZ_SECONDS]     (default: 30 seconds a target)
# Needs clang and its sanitizer runtime for the fuzzing (scripts/install-deps.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

fuzz_seconds=${1:-30}
jobs=$(nproc)
mkdir -p build
failed=()

# Build output goes to a log, shown only when the build fails.
build() {
  local preset=$1
  shift
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" "$@"; } > "build/$preset-build.log" 2>&1; then
    tail -n 40 "build/$preset-build.log" >&2
    return 1
  fi
}

echo "== native suite under AddressSanitizer and UndefinedBehaviorSanitizer"
if build asan; then
  ctest --preset asan -j "$jobs" || failed+=(asan)
else
  failed+=(asan-build)
fi

echo "== concurrency tests under ThreadSanitizer"
if build tsan --target concurrency_test; then
  ctest --preset tsan -j "$jobs" --no-tests=error || failed+=(tsan)
else
  failed+=(tsan-build)
fi

echo "== fuzz targets, ${fuzz_seconds}s each"
scripts/fuzz.sh "$fuzz_seconds" || failed+=(fuzz)

if [ ${#failed[@]} -gt 0 ]; then
  echo "reliability checks failed: ${failed[*]}" >&2
  exit 1
fi
echo "reliability checks passed"
