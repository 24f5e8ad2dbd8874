#!/usr/bin/env bash
# The main job: installs what is missing, builds the native library, the host tool and
# the server simulator, and runs one discovery with ormund-host against three
# simulated servers on loopback. --real-network runs it on the real network instead.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  cat <<'TEXT'
usage: scripts/run.sh [--timeout MS] [--real-network [--group ADDRESS] [--port PORT]]

Without options: starts three simulated servers on loopback, runs one discovery
against them (nothing leaves the machine), prints the services document and a
summary, and stops the servers.

  --timeout MS      how long the discovery waits for answers (default 2000)
  --real-network    query the multicast group on the real network instead; starts
                    no simulator, and the query leaves the machine
  --group ADDRESS   the group for --real-network (default 225.0.0.1)
  --port PORT       the group port for --real-network (default 55584)
TEXT
}

fail() { echo "run.sh: $*" >&2; exit 2; }

real_network=0 timeout=2000 group=225.0.0.1 group_port=55584
while [ $# -gt 0 ]; do
  case "$1" in
    --real-network) real_network=1 ;;
    --timeout) [ $# -ge 2 ] || fail "--timeout needs MS"; timeout=$2; shift ;;
    --group) [ $# -ge 2 ] || fail "--group needs an ADDRESS"; group=$2; shift ;;
    --port) [ $# -ge 2 ] || fail "--port needs a PORT"; group_port=$2; shift ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; fail "unknown argument $1" ;;
  esac
  shift
done
# The values go into discovery.cfg: only plain numbers and dotted addresses.
[[ $timeout =~ ^[0-9]{1,7}$ ]] || fail "--timeout takes milliseconds, not '$timeout'"
[[ $group =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}$ ]] || fail "--group takes a dotted IPv4 address, not '$group'"
[[ $group_port =~ ^[0-9]{1,5}$ ]] && [ "$group_port" -le 65535 ] || fail "--port takes 0 to 65535, not '$group_port'"

cd "$here"
scripts/install-deps.sh

build_log=$(mktemp)
if ! cmake --preset native >"$build_log" 2>&1 ||
   ! cmake --build --preset native -j "$(nproc)" --target Ormund ormund-host ormund-simulator >>"$build_log" 2>&1; then
  cat "$build_log" >&2
  rm -f "$build_log"
  fail "the build failed"
fi
rm -f "$build_log"
bin=$here/build/native/bin

work=$(mktemp -d)
simulator_pid=
stop_simulators() {
  if [ -n "$simulator_pid" ]; then
    kill "$simulator_pid" 2>/dev/null || true
    wait "$simulator_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_simulators EXIT

if [ "$real_network" -eq 1 ]; then
  echo "Discovery on the real network: group $group, port $group_port, waiting $timeout ms" >&2
  printf 'MULTICAST_GROUP_IP %s\nMULTICAST_GROUP_PORT %s\nTIMEOUT %s\n' "$group" "$group_port" "$timeout" >"$work/discovery.cfg"
else
  # One simulator process plays the three servers: they share the query port and
  # connect back from 127.0.0.1, 127.0.0.2 and 127.0.0.3. Port 0: a free port.
  "$bin/ormund-simulator" --listen 127.0.0.1:0 --count 3 --source-base 127.0.0.1 \
    --payload 'Talvern server {n} (simulated)' --queries 1 --exit-after $((timeout + 20000)) \
    >"$work/simulator.log" 2>&1 &
  simulator_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\) .*/\1/p' "$work/simulator.log")
    [ -n "$port" ] && break
    kill -0 "$simulator_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    cat "$work/simulator.log" >&2
    fail "the simulator did not start"
  fi
  printf 'MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT %s\nTIMEOUT %s\n' "$port" "$timeout" >"$work/discovery.cfg"
  echo "Discovery on loopback against three simulated servers (query port $port), waiting $timeout ms" >&2
fi

cd "$work"
status=0
"$bin/ormund-host" discover || status=$?
if [ -n "$simulator_pid" ]; then
  # It ends by itself once the query is answered; give it a moment to log the last one.
  for _ in $(seq 30); do kill -0 "$simulator_pid" 2>/dev/null || break; sleep 0.1; done
  acknowledged=$(grep -c ' ack=yes ' simulator.log || true)
  echo "simulated servers acknowledged: $acknowledged of 3" >&2
fi
exit $status
