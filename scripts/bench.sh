#!/usr/bin/env bash
# Builds the native target and runs benchmarks on demand (never in CI).
#   scripts/bench.sh text [RUNS]   UTF-8 <-> UTF-16 of the platform layer against iconv
# Figures go to standard output; bench/RESULTS.md keeps the recorded ones.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

usage() {
  sed -n '2,4p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[ $# -ge 1 ] || usage
what=$1
shift

cmake --preset native >/dev/null
build() { cmake --build --preset native -j "$(nproc)" --target "$@" >/dev/null; }

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs"
case $what in
  text)
    build text_bench
    build/native/bin/text_bench "${1:-7}"
    ;;
  *) usage ;;
esac
