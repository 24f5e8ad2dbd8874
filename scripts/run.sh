#!/usr/bin/env bash
# The main job: installs what is missing, builds the native libraries and runs one
# discovery from a scratch directory whose discovery.cfg keeps it on loopback.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target Ormund >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'MULTICAST_GROUP_IP 127.0.0.1\nTIMEOUT 2000\n' > "$work/discovery.cfg"
cd "$work"
python3 - "$here/build/native/bin/libOrmund.so" <<'PY'
import ctypes, sys
library = ctypes.CDLL(sys.argv[1])
library.discover.restype = ctypes.POINTER(ctypes.c_uint16)
text = library.discover()
units = []
while text[len(units)]:
    units.append(text[len(units)])
print(bytes(b for u in units for b in u.to_bytes(2, "little")).decode("utf-16-le", "replace"))
PY
