# Sourced by the test scripts: an Xvfb display and a persistent wineserver for the
# run, both stopped by process id when the script exits.
start_test_session() {
  local display_number=$(( 90 + RANDOM % 400 ))
  Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display_number"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 || true
  wineboot -i >/dev/null 2>&1 || true
  trap stop_test_session EXIT
}

stop_test_session() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
