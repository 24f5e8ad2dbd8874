#!/usr/bin/env bash
# Discovery over real multicast: a client namespace and a server namespace joined by
# a veth pair, each with a route for 224.0.0.0/4. The simulator joins 225.0.0.1 in
# the server namespace; the client sends its query there with loopback off and the
# answer comes back over TCP. Nothing leaves the two namespaces.
#
#   namespace-discovery-test.sh SIMULATOR CLIENT
#
# SIMULATOR is ormund-simulator, CLIENT is ormund-discover-once (libOrmund beside it).
# Programs ending in .exe run under Wine, each side with a prefix of its own whose
# wineserver is started inside that side's namespace (Wine's sockets belong to the
# wineserver). Exits 77 (skipped) when namespaces cannot be made.
set -uo pipefail

simulator=$(realpath "$1")
client=$(realpath "$2")
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; status=1; }

[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "the ip tool (iproute2) is missing"

tag=$$
server_ns=ormund-srv-$tag
client_ns=ormund-cli-$tag
work=$(mktemp -d)
pids=()
made_namespaces=()
wine_prefixes=()
status=0

cleanup() {
  # Ends the Wine programs of each prefix (its services too); then its wineserver by pid.
  for prefix in "${wine_prefixes[@]}"; do WINEPREFIX="$prefix" wineserver -k 2>/dev/null; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  for ns in "${made_namespaces[@]}"; do ip netns del "$ns" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

for ns in "$server_ns" "$client_ns"; do
  ip netns add "$ns" 2>/dev/null || skip "cannot create network namespaces (ip netns add $ns failed)"
  made_namespaces+=("$ns")
done
ip link add "ormc$tag" type veth peer name "orms$tag" 2>/dev/null || skip "cannot create a veth pair"
ip link set "ormc$tag" netns "$client_ns"
ip link set "orms$tag" netns "$server_ns"
setup() {  # namespace, interface, address
  ip -n "$1" link set lo up
  ip -n "$1" addr add "$3/24" dev "$2"
  ip -n "$1" link set "$2" up
  ip -n "$1" route add 224.0.0.0/4 dev "$2"
}
setup "$client_ns" "ormc$tag" 10.231.0.1
setup "$server_ns" "orms$tag" 10.231.0.2

# Runs a program in a namespace; .exe files under Wine with the side's own prefix.
in_namespace() {  # namespace, prefix, program, arguments...
  local ns=$1 prefix=$2 program=$3
  shift 3
  if [[ "$program" == *.exe ]]; then
    ip netns exec "$ns" env -u DISPLAY WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=" wine "$program" "$@"
  else
    ip netns exec "$ns" "$program" "$@"
  fi
}

start_wine_side() {  # namespace, prefix
  mkdir -p "$2"
  wine_prefixes+=("$2")
  ip netns exec "$1" env WINEPREFIX="$2" WINEARCH=win32 wineserver -f -p >/dev/null 2>&1 &
  pids+=($!)
  local started=$SECONDS
  ip netns exec "$1" env -u DISPLAY WINEPREFIX="$2" WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  echo "Wine prefix $2 made inside $1 in $((SECONDS - started)) s"
}

[[ "$simulator" == *.exe ]] && start_wine_side "$server_ns" "$work/server-prefix"
[[ "$client" == *.exe ]] && start_wine_side "$client_ns" "$work/client-prefix"

in_namespace "$server_ns" "$work/server-prefix" "$simulator" --listen 0.0.0.0:55584 --group 225.0.0.1 \
  --payload "real multicast" --queries 1 --exit-after 60000 >"$work/simulator.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q "^listening" "$work/simulator.log" && break
  sleep 0.1
done
grep -q "^listening" "$work/simulator.log" || { cat "$work/simulator.log"; fail "the simulator did not start"; exit 1; }

run_client() {  # settings text; prints the document
  mkdir -p "$work/client"
  printf '%s\n' "$1" >"$work/client/discovery.cfg"
  (cd "$work/client" && in_namespace "$client_ns" "$work/client-prefix" "$client") | tr -d '\r'
}

expected='<services><service ip="10.231.0.2">real multicast</service></services>'
document=$(run_client $'MULTICAST_GROUP_IP 225.0.0.1\nMULTICAST_GROUP_PORT 55584\nTIMEOUT 1500')
echo "group 225.0.0.1: $document"
[ "$document" = "$expected" ] || fail "expected $expected"
for _ in $(seq 50); do
  grep -q "^answer" "$work/simulator.log" && break
  sleep 0.1
done
grep "^answer" "$work/simulator.log"
grep -q "^answer .*ack=yes" "$work/simulator.log" || fail "the simulated server got no acknowledgement"

# Text that is no address becomes 255.255.255.255, which the platform refuses.
refused='<services><error>Error in sendto() - Check destination address and port</error></services>'
document=$(run_client $'MULTICAST_GROUP_IP not-an-address\nMULTICAST_GROUP_PORT 55584\nTIMEOUT 300')
echo "refused address: $document"
[ "$document" = "$refused" ] || fail "expected $refused"

[ $status -eq 0 ] && echo "PASSED"
exit $status
