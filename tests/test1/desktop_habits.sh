#!/usr/bin/env bash
# The real viewer under Xvfb with a window manager, as a desktop user drives it:
#  - F11 shows the picture alone on a black full-screen window (fitted, centred); Right steps
#    to the next file there; Escape brings the main window back where and as it was;
#  - a double click on the picture does the same, and a double click goes back;
#  - a picture dragged from another program (our own XDND drag source) over the window is
#    taken: the view shows it; a text file is refused.
# The pictures on the screen are compared with ImageMagick's renderings of the same files.
#
# Usage: desktop_habits.sh MIRELUNE DRAG_SOURCE TESTDATA [OUTDIR]   (OUTDIR keeps the screenshots)
set -euo pipefail

viewer="$1"
drag_source="$2"
testdata="$3"
out="${4:-}"
source "$(dirname "$0")/../RealWindow.sh"
real_window_require Xvfb openbox xdotool xwininfo import compare convert

real_window_work
[ -n "$out" ] && mkdir -p "$out" || out="$work/shots"
mkdir -p "$out"

mkdir -p "$work/config" "$work/un" "$work/deux"
cp "$testdata/jpeg/photos/006mp-cathedral.jpg" "$work/un/1-cathedrale.jpg"   # 2000 x 3008
cp "$testdata/jpeg/image-rs/good/progressive/cat.jpg" "$work/un/2-chat.jpg"   # 320 x 240
cp "$testdata/bmp/bmpsuite/g/rgb24.bmp" "$work/un/3-couleurs.bmp"             # 127 x 64
cp "$testdata/jpeg/libjpeg-turbo/testorig.jpg" "$work/deux/déposée.jpg"       # 227 x 149
echo "texte" > "$work/deux/notes.txt"

status=0
fail() { echo "FAIL: $*"; status=1; }

# Mean difference (0..1) between an area of a screenshot and a picture of the same size.
difference() {  # SHOT GEOMETRY PICTURE
  convert "$1" -crop "$2" +repage "$work/area.png"
  compare -metric RMSE "$work/area.png" "$3" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
pixel() { convert "$1" -format "%[pixel:p{$2}]" info:; }

# Waits until the viewer shows a window of that size (WxH), sets $shown to it.
await_size() {
  for _ in $(seq 100); do
    for w in $(xdotool search --pid "$viewer_pid" --onlyvisible --name '.' 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "${WIDTH}x${HEIGHT}" = "$1" ]; then shown=$w; return 0; fi
    done
    sleep 0.1
  done
  return 1
}

real_window_display --wm
(cd "$work/un" && exec env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$viewer" "$work/un/1-cathedrale.jpg") >"$work/viewer.log" 2>&1 &
viewer_pid=$!
real_window_pids+=("$viewer_pid")
real_window_await "$viewer_pid" Mirelune
main=$window
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$main")"
main_geometry="$X,$Y,$WIDTH,$HEIGHT"
echo "main window: $main_geometry"
# The picture view's top-left corner on the screen: 148, 33 in the client area.
vx=$(( $(xwininfo -id "$main" | awk '/Absolute upper-left X/ { print $NF }') + 148 ))
vy=$(( $(xwininfo -id "$main" | awk '/Absolute upper-left Y/ { print $NF }') + 33 ))
import -window root "$out/1-window.png"

# ---- full screen by key ----
xdotool windowactivate --sync "$main" key F11
if await_size 1280x1024; then
  sleep 1.5
  import -window root "$out/2-fullscreen.png"
  [ "$(xdotool getwindowname "$shown")" = "Mirelune" ] || fail "full-screen title: $(xdotool getwindowname "$shown")"
  # 2000 x 3008 fitted to 1024 rows: 680 columns, centred from 300; black on both sides.
  for at in 5,5 295,512 985,512 1275,1019; do
    [ "$(pixel "$out/2-fullscreen.png" "$at")" = "srgb(0,0,0)" ] || fail "not black at $at in full screen"
  done
  convert "$work/un/1-cathedrale.jpg" -resize '680x1024!' "$work/cathedral.png"
  d="$(difference "$out/2-fullscreen.png" 680x1024+300+0 "$work/cathedral.png")"
  echo "full screen, picture against ImageMagick's: RMSE $d"
  below "$d" 0.08 || fail "the full-screen picture is not the fitted photograph (RMSE $d)"

  # Right steps as ">>" does: the file list has no line selected yet (the picture came from
  # the command line), so the first Right selects its first line, the same photograph, and
  # the second the next file, the 320 x 240 cat, at its own size in the middle.
  xdotool key Right
  sleep 1
  xdotool key Right
  sleep 1.5
  import -window root "$out/3-fullscreen-next.png"
  convert "$work/un/2-chat.jpg" "$work/cat.png"
  d="$(difference "$out/3-fullscreen-next.png" 320x240+480+392 "$work/cat.png")"
  echo "full screen after Right, picture against ImageMagick's: RMSE $d"
  below "$d" 0.03 || fail "Right did not show the next file in the middle (RMSE $d)"

  xdotool key Escape
  sleep 1
  await_size "${main_geometry##*,*,}" >/dev/null 2>&1 || true
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "$main_geometry" ] || fail "main window moved: $X,$Y,$WIDTH,$HEIGHT, was $main_geometry"
  [ "$(xdotool getactivewindow)" = "$main" ] || fail "the main window is not active again"
  import -window root "$out/4-back.png"
  d="$(difference "$out/4-back.png" "320x240+$vx+$vy" "$work/cat.png")"
  echo "back in the window, the cat at the view's corner: RMSE $d"
  below "$d" 0.03 || fail "the window does not show the cat at its view's corner (RMSE $d)"
else
  fail "no full-screen window after F11"
fi

# ---- full screen by a double click, and back ----
xdotool mousemove $((vx + 100)) $((vy + 100)) click --repeat 2 --delay 80 1
if await_size 1280x1024; then
  sleep 0.5
  xdotool mousemove 640 512 click --repeat 2 --delay 80 1
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "$main_geometry" ] || fail "after the double clicks: $X,$Y,$WIDTH,$HEIGHT"
  await_size 1280x1024 >/dev/null 2>&1 && [ "$shown" != "$main" ] && fail "a second double click left full screen on"
  true
else
  fail "no full-screen window after a double click"
fi

# ---- dragging from another program ----
drag() {  # PATH... ; prints what the viewer did with the drop
  QT_QPA_PLATFORM=xcb "$drag_source" "$@" >"$work/drag.out" 2>"$work/drag.log" &
  local pid=$! w=""
  # A sanitizer build on a busy machine takes a while to show it.
  for _ in $(seq 300); do
    w="$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1 || true)"
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || { echo "no source window"; kill "$pid" 2>/dev/null; return; }
  xdotool windowmove --sync "$w" 0 900
  sleep 0.3
  xdotool mousemove 30 930 mousedown 1
  sleep 0.3
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((30 + step * (vx + 300 - 30) / 6)) $((930 + step * (vy + 200 - 930) / 6))
    sleep 0.15
  done
  xdotool mouseup 1
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  cat "$work/drag.out"
}

answer="$(drag "$work/deux/notes.txt")"
echo "drop of a text file: $answer"
[ "$answer" = "ignore" ] || fail "a text file was not refused (the source says: $answer)"

answer="$(drag "$work/deux/déposée.jpg" "$work/un/3-couleurs.bmp")"
echo "drop of a picture and a bitmap: $answer"
[ "$answer" = "copy" ] || fail "the dropped picture was not taken (the source says: $answer)"
sleep 1.5
import -window root "$out/5-dropped.png"
convert "$work/deux/déposée.jpg" "$work/dropped.png"
d="$(difference "$out/5-dropped.png" "227x149+$vx+$vy" "$work/dropped.png")"
echo "after the drop, the first file at the view's corner: RMSE $d"
below "$d" 0.03 || fail "the dropped picture is not shown (RMSE $d)"

[ $status = 0 ] || cat "$work/viewer.log"
exit $status
