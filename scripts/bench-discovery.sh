#!/usr/bin/env bash
# Builds the native discovery benchmark and runs it twice: with the old listen
# backlog of 6 and with the one the library uses (SOMAXCONN). Loopback only.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target discovery_bench discovery_bench_backlog6 >/dev/null
build/native/bin/discovery_bench_backlog6 "$@"
echo
build/native/bin/discovery_bench "$@"
