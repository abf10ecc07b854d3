#!/usr/bin/env bash
# The real viewer under Xvfb with a window manager (openbox), as a user meets it:
#   0. the window's inside is the designed 1142 x 797 under the window manager's own frame;
#   1. one F1 typed into the shown window, with no help file beside the program, opens exactly
#      one message box, centred on the screen frame included, which the user can then move;
#      F1 typed into the box opens no other; Enter closes it;
#   2. the folder list's hint shows on its own two lines, a button's hint on one;
#   3. closed while minimized, the viewer comes back minimized at the next start;
#   4. SIGTERM closes the window as its close box does: the settings are written and the exit
#      status is 0.
# Screenshots go to OUTDIR when given.
#
# Usage: window_session.sh MIRELUNE [OUTDIR]
set -euo pipefail

viewer="$1"
out="${2:-}"
source "$(dirname "$0")/../RealWindow.sh"
real_window_require Xvfb openbox xdotool xwininfo xprop import
real_window_work
[ -n "$out" ] || out="$work/shots"
mkdir -p "$out" "$work/config" "$work/bin"
# A copy of the program in a folder of its own: no help file lies beside it.
cp "$viewer" "$work/bin/mirelune"
export XDG_CONFIG_HOME="$work/config"
ini="$work/config/Mirelune.ini"
real_window_display --wm
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')

fail() { echo "FAIL: $*"; exit 1; }
is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }
dialogs() {  # the visible message boxes of the viewer
  for w in $(xdotool search --onlyvisible --pid "$viewer_pid" 2>/dev/null || true); do
    if is_dialog "$w"; then echo "$w"; fi
  done
}
# x y width height of a window with its frame: the inside and the frame extents openbox set.
outer() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

start_viewer() {
  real_window_spawn env QT_QPA_PLATFORM=xcb "$work/bin/mirelune" >"$work/viewer.log" 2>&1
  viewer_pid=$spawned_pid
  real_window_await "$viewer_pid" '^Mirelune$'
  sleep 1.5
}

# ---- 1. F1 ----
start_viewer
main="$window"
# The window's inside is the designed client area, whatever frame the window manager draws.
size="$(xwininfo -id "$main" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')"
[ "$size" = 1142x797 ] || fail "the window's inside is $size"
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.3
xdotool key --window "$main" F1 2>/dev/null || xdotool key F1
for _ in $(seq 100); do [ -n "$(dialogs)" ] && break; sleep 0.1; done
sleep 1.5
boxes="$(dialogs | wc -l)"
[ "$boxes" = 1 ] || fail "one F1 opened $boxes message boxes"
box="$(dialogs | head -n 1)"
[ "$(xdotool getwindowname "$box")" = Mirelune ] || fail "the box is titled $(xdotool getwindowname "$box")"
# The window manager frames the box a moment after it shows: wait until it settles.
for _ in $(seq 50); do
  read -r bx by bw bh <<<"$(outer "$box")"
  dx=$((bx + bw / 2 - screen_w / 2)); dy=$((by + bh / 2 - screen_h / 2))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] && break
  sleep 0.1
done
import -window root "$out/help-message-after-one-f1.png"
echo "message box with its frame: $bx $by ${bw}x$bh, off the screen's centre by $dx, $dy"
[ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || fail "the box is not centred on the screen"
# Centred once; the user may then move it where he likes (a moment later, as a user does).
sleep 1
xdotool windowmove --sync "$box" 100 120 2>/dev/null || xdotool windowmove "$box" 100 120
sleep 1
read -r mbx mby _ _ <<<"$(outer "$box")"
echo "message box moved by the window manager to $mbx $mby"
[ "$mbx" -lt 200 ] && [ "$mby" -lt 220 ] || fail "the box went back to the centre after the user moved it"
# F1 in the box belongs to the box.
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key F1
sleep 1
boxes="$(dialogs | wc -l)"
[ "$boxes" = 1 ] || fail "F1 in the box opened another box ($boxes visible)"
xdotool key Return
sleep 0.7
[ "$(dialogs | wc -l)" = 0 ] || fail "Enter did not close the box"

# ---- 2. hints ----
read -r mx my < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
tooltip_height() {  # the height of the tooltip shown after the mouse rests at x y (inside)
  xdotool mousemove $((mx + $1)) $((my + $2))
  sleep 0.2
  xdotool mousemove $((mx + $1 + 1)) $((my + $2))
  sleep 1.5
  local h=0
  for w in $(xdotool search --onlyvisible --pid "$viewer_pid" 2>/dev/null || true); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP; then
      h="$(xwininfo -id "$w" | awk '/Height:/{print $2}')"
    fi
  done
  echo "$h"
}
one="$(tooltip_height $((743 + 22)) 15)"   # "Quitter"
import -window root "$out/hint-quitter.png"
xdotool mousemove $((mx + 600)) $((my + 400))
sleep 1
two="$(tooltip_height 60 60)"              # the folder list
import -window root "$out/hint-folder-list.png"
echo "tooltip heights: one line $one, two lines $two"
[ "$one" -gt 0 ] && [ "$two" -gt 0 ] || fail "no tooltip shown"
[ "$two" -gt $((one + one / 3)) ] && [ "$two" -lt $((2 * one)) ] || fail "the hints' line counts are wrong ($one, $two)"

# ---- 3. closed while minimized ----
xdotool windowminimize --sync "$main" 2>/dev/null || xdotool windowminimize "$main"
sleep 1
kill -TERM "$viewer_pid"
status=0
wait "$viewer_pid" || status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the viewer with status $status"
grep -q '^ShowCmd=2' "$ini" || fail "closed while minimized, ShowCmd is $(grep ShowCmd "$ini")"
start_viewer_minimized() {  # sets $window to the viewer's window that the window manager took in
  real_window_spawn env QT_QPA_PLATFORM=xcb "$work/bin/mirelune" >"$work/viewer.log" 2>&1
  viewer_pid=$spawned_pid
  window=""
  for _ in $(seq 100); do
    for w in $(xdotool search --pid "$viewer_pid" --name '^Mirelune$' 2>/dev/null || true); do
      if xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state'; then window="$w"; fi
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window at the second start"
  sleep 2.5
}
start_viewer_minimized
state="$(xprop -id "$window" WM_STATE | awk '/window state/{print $3}')"
hidden="$(xprop -id "$window" _NET_WM_STATE)"
echo "second start: WM_STATE $state; $hidden"
import -window root "$out/second-start-minimized.png"
[ "$state" = Iconic ] || fail "closed minimized, the viewer came back $state"

# ---- 4. SIGTERM writes the settings ----
rm -f "$ini"
kill -TERM "$viewer_pid"
status=0
wait "$viewer_pid" || status=$?
[ "$status" = 0 ] || fail "SIGTERM ended the viewer with status $status"
[ -f "$ini" ] || fail "SIGTERM: no settings written"
for key in FormVersion ShowCmd NormPos Panel1_Width IncrementalDisplay_Checked; do
  grep -q "^$key=" "$ini" || fail "SIGTERM: $key missing from the settings"
done
echo "PASS"
