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
  real_window_end "$pid" 30
  case="with ${args:-no picture}"
  if [ $ended = 0 ]; then
    echo "FAIL $case: still running 30 s after the server went away"
    failed=1
  elif [ "$exit_status" -gt 128 ] || real_window_crashed "$log"; then
    echo "FAIL $case: exit status $exit_status"
    tail -n 40 "$log" | sed 's/^/    /'
    failed=1
  else
    echo "PASS $case: exit status $exit_status"
  fi
done
exit $failed
