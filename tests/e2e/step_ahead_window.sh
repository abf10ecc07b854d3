#!/usr/bin/env bash
# Stepping as a user does it, in the real viewer under Xvfb with a window manager: started on
# the first of four JPEG files of a folder, the user clicks ">>" with the mouse after a pause
# (by then the next file is decoded ahead), again and again, then "<<" at once.  After each
# click the view shows exactly what the render tool draws of that file in a view of the same
# size, and the title is "Mirelune" (no percentage is left behind); at the end the window
# manager's close ends the program with status 0, without a sanitizer report.
#
# Usage: step_ahead_window.sh MIRELUNE MIRELUNE-RENDER JPEG-FOLDER [OUTDIR]
set -euo pipefail
viewer="$(realpath "$1")"
render="$(realpath "$2")"
data="$3"
out="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../RealWindow.sh"
real_window_require Xvfb openbox xdotool xwininfo import convert compare
real_window_sanitizers
real_window_work
[ -n "$out" ] || out="$work/shots"
mkdir -p "$out" "$work/config" "$work/pictures"
export XDG_CONFIG_HOME="$work/config"
# In the file list's order: one larger than the view (shrunk to fit), one at 8 bits, one
# progressive (decoded ahead: pass-by-pass display is off).
cp "$data/colour-640x480.jpg" "$work/pictures/1.jpg"
cp "$data/colour-1000x750.jpg" "$work/pictures/2.jpg"
cp "$data/grey-64x48.jpg" "$work/pictures/3.jpg"
cp "$data/colour-640x480-progressive.jpg" "$work/pictures/4.jpg"
real_window_display --wm

status=0
fail() { echo "FAIL: $*"; status=1; }

(cd "$work/pictures" && exec env QT_QPA_PLATFORM=xcb "$viewer" "$work/pictures/1.jpg") >"$work/viewer.log" 2>&1 &
pid=$!
real_window_pids+=("$pid")
real_window_await "$pid" '^Mirelune$'
main="$window"
sleep 2

# The view, 994 x 764 at (148, 33) of the window's inside, against the render tool.
check_view() {  # STEP FILE
  local shot="$out/step-$1.png" x y n
  read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  import -window root "$shot"
  convert "$shot" -crop "994x764+$((x + 148))+$((y + 33))" +repage "$work/view.png"
  "$render" "$work/pictures/$2" "$work/render.png" --view 994x764 >/dev/null
  n="$(compare -metric AE "$work/view.png" "$work/render.png" null: 2>&1 || true)"
  [ "$n" = 0 ] && echo "ok: $1 shows $2" || fail "$1: the view is not $2 ($n pixels differ)"
  local title
  title="$(xdotool getwindowname "$main")"
  [ "$title" = Mirelune ] || fail "$1: the title reads \"$title\""
}

click() {  # X Y of a button's centre in the window's inside
  xdotool mousemove --window "$main" "$1" "$2" click 1
}
next() { click 674 15; }      # ">>"
previous() { click 647 15; }  # "<<"

check_view start 1.jpg
next  # nothing was selected: the first line, the picture already shown
sleep 1.5
check_view "first >>" 1.jpg
next
sleep 1.5
check_view "second >>" 2.jpg
next
sleep 1.5
check_view "third >>" 3.jpg
next
sleep 0.2
previous  # at once, while the fourth file may still be decoding
sleep 1.5
check_view "<< at once" 3.jpg

xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4 2>/dev/null || true
real_window_end "$pid" 30
[ $ended = 1 ] || fail "the close did not end the viewer"
[ $exit_status = 0 ] || fail "exit status $exit_status"
if real_window_crashed "$work/viewer.log"; then
  fail "sanitizer report"
  tail -n 40 "$work/viewer.log"
fi
[ $status = 0 ] && echo PASS
exit $status
