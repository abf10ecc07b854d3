#!/usr/bin/env bash
# The real viewer under Xvfb, on an accessibility bus of its own (a session D-Bus started for
# the test, the AT-SPI bus launched from it): the tree of accessible objects of the main window,
# with roles, names and descriptions, is read as a screen reader reads it.  The file list is
# driven with the keyboard (xdotool); after each pick the list says its selected line and the
# view the file it shows with its size in pixels.
#
# Usage: accessibility.sh MIRELUNE TESTDATA
set -euo pipefail

viewer="$1"
testdata="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../RealWindow.sh"
real_window_require Xvfb openbox xdotool dbus-run-session /usr/bin/python3 /usr/libexec/at-spi-bus-launcher
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi missing"; exit 77; }

real_window_work
mkdir -p "$work/config" "$work/images"
cp "$testdata/jpeg/libjpeg-turbo/testorig.jpg" "$work/images/a-photo.jpg"   # 227 x 149
cp "$testdata/bmp/bmpsuite/g/rgb24.bmp" "$work/images/b-couleurs.bmp"       # 127 x 64

real_window_display --wm

# Everything that talks over the buses runs inside the session.
export viewer work here
dbus-run-session -- bash -c '
  set -euo pipefail
  cd "$work/images"
  # The accessibility bus, before the viewer looks for it.
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  sleep 1
  env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      "$viewer" >"$work/viewer.log" 2>&1 &
  pid=$!
  trap "kill $pid $launcher 2>/dev/null || true" EXIT
  window=""
  for _ in $(seq 200); do
    window="$(xdotool search --pid "$pid" --onlyvisible --name Mirelune 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "FAIL: no window"; cat "$work/viewer.log"; exit 1; }
  sleep 1
  status=0
  tree="/usr/bin/python3 $here/accessible_tree.py"
  $tree dump > "$work/tree-start.txt" || status=1
  # The folder list has the focus: Tab to the file list, Down picks its first line.
  xdotool windowactivate --sync "$window" key Tab key Down
  sleep 1
  $tree check a-photo.jpg 227 149 || status=1
  xdotool key Down
  sleep 1
  $tree check b-couleurs.bmp 127 64 || status=1
  $tree dump > "$work/tree.txt" || status=1
  cat "$work/tree.txt"
  exit $status
'
