#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

scripts/install-deps.sh

jobs=$(nproc)
for preset in native win32; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
done

# One X server for the monitor tests of both targets, and one persistent wineserver.
export WINEPREFIX=$here/build/wine-prefix
source scripts/test-session.sh
start_test_session

log=build/test-summary.log
: > "$log"
status=0
for preset in native win32; do
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee -a "$log" || status=1
done

# The native suite under the sanitizers, the concurrency tests under ThreadSanitizer,
# and every fuzz target for 30 seconds.
scripts/check-reliability.sh 30 2>&1 | tee -a "$log" || status=1

# One closing line for both targets.
python3 - "$log" <<'PY'
import re, sys
passed = failed = 0
for m in re.finditer(r"(\d+)% tests passed, (\d+) tests? failed out of (\d+)", open(sys.argv[1]).read()):
    failed += int(m.group(2)); passed += int(m.group(3)) - int(m.group(2))
print(f"{passed} passed, {failed} failed")
PY
exit $status
