#!/usr/bin/env bash
# Builds the native target and runs benchmarks on demand (never in CI); each compares
# with its peer in the same run, in turn, and prints medians and ratios.
#   scripts/bench.sh text [RUNS]   UTF-8 <-> UTF-16 against iconv; readUTF8StringFromFile against Python
#   scripts/bench.sh sha1 [RUNS]   the sha1 export (native, and win32 under Wine) against openssl dgst -sha1 and sha1sum
# Data files go to build/bench; bench/RESULTS.md keeps the recorded figures.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

usage() {
  sed -n '2,6p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[ $# -ge 1 ] || usage
what=$1
runs=${2:-7}

cmake --preset native >/dev/null
build() { cmake --build --preset native -j "$(nproc)" --target "$@" >/dev/null; }
bin=build/native/bin
work=build/bench

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs"
case $what in
  text)
    build text_bench read_file
    "$bin/text_bench" "$runs"
    python3 bench/text/read_file.py "$bin" "$work" "$runs"
    ;;
  sha1)
    command -v openssl >/dev/null || { apt-get update >/dev/null && apt-get install -y --no-install-recommends openssl >/dev/null; }
    build sha1_file
    # The 32-bit Windows DLL as well, under Wine with the project's prefix.
    cmake --preset win32 >/dev/null
    cmake --build --preset win32 -j "$(nproc)" --target sha1_file >/dev/null
    export WINEPREFIX=$here/build/wine-prefix
    source scripts/test-session.sh
    start_test_session
    python3 bench/sha1/compare.py "$bin" "$work" "$runs" scripts/wine-run build/win32/bin
    ;;
  *) usage ;;
esac
