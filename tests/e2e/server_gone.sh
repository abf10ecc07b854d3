#!/usr/bin/env bash
# The X server goes away under the running viewer (a session ends, a remote display drops):
# the toolkit reports the broken connection and ends the program, which must end cleanly,
# without a crash or a sanitizer report, whether it was idle or showing a picture.
#
# Usage: server_gone.sh MIRELUNE PICTURE
set -euo pipefail
viewer="$1"
picture="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../RealWindow.sh"
real_window_require Xvfb xdotool
real_window_sanitizers
real_window_work

failed=0
for args in "" "$picture"; do
  real_window_display
  server="${real_window_pids[-1]}"
  mkdir -p "$work/config"
  log="$work/viewer.log"
  env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$viewer" $args >"$log" 2>&1 &
  pid=$!
  real_window_pids+=("$pid")
  real_window_await "$pid" Mirelune
  sleep 1
  kill "$server"
  ended=0
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  status=0
  if [ $ended = 0 ]; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" || status=$?
  case="with ${args:-no picture}"
  if [ $ended = 0 ]; then
    echo "FAIL $case: still running 30 s after the server went away"
    failed=1
  elif [ "$status" -gt 128 ] || grep -Eq "ERROR: (Address|Leak)Sanitizer|runtime error:|terminate called" "$log"; then
    echo "FAIL $case: exit status $status"
    tail -n 40 "$log" | sed 's/^/    /'
    failed=1
  else
    echo "PASS $case: exit status $status"
  fi
done
exit $failed
