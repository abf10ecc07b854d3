#!/usr/bin/env bash
# The real viewer as a native Wayland client under a headless compositor (sway), driven by
# keyboard input through the compositor and seen on its screenshots, at an output scale of
# SCALE (1 or 2):
#   - the window is an xdg-shell client, not an X11 one through Xwayland;
#   - the start-up picture is on the screen pixel for pixel, in device pixels;
#   - the file list (Down) loads the next picture, a JPEG, drawn as mirelune-render draws it;
#     the scale list (Down) decodes it again at 1:2; the check box "Visualisation
#     incrémentale" (Space), the about button (Space; Escape closes the box) and "Quitter"
#     (Space) work;
#   - the options and the window's size, changed through the compositor, come back at the
#     next start, and the second run saves what the first did;
#   - F11 shows the picture alone on black over the whole output, and Escape gives the window
#     back at its size.  The position is not
#     restored: a Wayland client cannot place its own window.
#
# Usage: wayland_session.sh MIRELUNE MIRELUNE-RENDER JPEG [SCALE] [OUTDIR]
set -euo pipefail
viewer="$(realpath "$1")"
render="$(realpath "$2")"
jpeg="$3"
scale="${4:-1}"
out="${5:-}"
source "$(dirname "$0")/../WaylandSession.sh"
real_window_require sway swaymsg grim wtype jq convert compare
wayland_start "$scale"
[ -n "$out" ] || out="$work/shots"
mkdir -p "$out" "$work/pictures"
convert -size 300x200 xc: +noise Random -depth 8 -type TrueColor "BMP3:$work/pictures/a.bmp"
cp "$jpeg" "$work/pictures/b.jpg"
chown -R --reference="$work" "$work/pictures" "$work/config"
ini="$work/config/Mirelune.ini"

status=0
fail() { echo "FAIL: $*"; status=1; }

start_viewer() {
  wayland_spawn sh -c 'cd "$1" && QT_QPA_PLATFORM=wayland exec "$2" "$1/a.bmp"' sh "$work/pictures" "$viewer" >>"$work/viewer.log" 2>&1
  viewer_pid=$spawned_pid
  [ -n "$(wayland_window mirelune)" ] || { echo "FAIL: no xdg-shell window of the viewer"; exit 1; }
  sleep 1.5  # the compositor may still place and frame it just after it is mapped
  read -r wx wy ww wh <<< "$(wayland_window mirelune)"
  echo "window inside: ${ww}x${wh} at $wx,$wy (logical pixels)"
}

# The viewer's exit status once it has ended (a sanitizer's report at exit shows here).
check_exit() {  # WHAT
  local rc=0
  wait "$viewer_pid" || rc=$?
  [ $rc -eq 0 ] && echo "ok: $1 ends with status 0" || { fail "$1 ends with status $rc"; cat "$work/viewer.log"; }
}

quit_viewer() {  # "Quitter" has the focus
  wayland_keys -k space
  for _ in $(seq 50); do kill -0 "$viewer_pid" 2>/dev/null || { check_exit "Quitter"; return 0; }; sleep 0.1; done
  echo "FAIL: the viewer did not quit"
  exit 1
}

# The view's rectangle on the screenshot: right of the column and its splitter, below the
# bar, in device pixels.
view_crop() {  # SHOT WIDTH HEIGHT OUT
  convert "$1" -crop "${2}x${3}+$(((wx + 148) * scale))+$(((wy + 33) * scale))" +repage "$4"
}

same() {  # WHAT FILE REFERENCE
  local n
  n="$(compare -metric AE "$2" "$3" null: 2>&1 || true)"
  if [ "$n" = 0 ]; then echo "ok: $1"; else fail "$1: $n pixels differ"; fi
}

jpeg_in_view() {  # WHAT SHOT [render options]
  local what="$1" shot="$2"
  shift 2
  "$render" "$work/pictures/b.jpg" "$work/render.png" "$@" >/dev/null
  read -r rw rh <<< "$(identify -format '%w %h' "$work/render.png")"
  view_crop "$shot" "$rw" "$rh" "$work/crop.png"
  same "$what" "$work/crop.png" "$work/render.png"
}

# First start.
start_viewer
wayland_shot "$out/wayland-$scale-start.png"
view_crop "$out/wayland-$scale-start.png" 300 200 "$work/crop.png"
same "the start-up picture, pixel for pixel" "$work/crop.png" "$work/pictures/a.bmp"

wayland_keys -k Tab
wayland_keys -k End  # the file list: its last line
sleep 1
wayland_shot "$out/wayland-$scale-jpeg.png"
jpeg_in_view "the file list loads the JPEG" "$out/wayland-$scale-jpeg.png"

wayland_keys -k Tab -k Tab -k Down  # past the volume list to the scale list: 1:2
sleep 1
wayland_shot "$out/wayland-$scale-half.png"
jpeg_in_view "the scale list decodes at 1:2" "$out/wayland-$scale-half.png" --scale 2

# Past the pixel format, colour, performance and progressive controls.
wayland_keys -k Tab -k Tab -k Tab -k Tab -k Tab -k space  # "Visualisation incrémentale"
wayland_keys -k Tab -k Tab -k Tab -k Tab -k space  # past <<, >> and ? to ©: the about box
sleep 1
about="$(wayland_run swaymsg -t get_tree -r | jq '[.. | objects | select(.app_id? == "mirelune" and .shell? == "xdg_shell")] | length')"
wayland_shot "$out/wayland-$scale-about.png"
[ "$about" = 2 ] && echo "ok: the about box opens" || fail "the about box did not open ($about windows)"
wayland_keys -k Escape  # its button "Ok" is the cancel button
sleep 0.5
about="$(wayland_run swaymsg -t get_tree -r | jq '[.. | objects | select(.app_id? == "mirelune" and .shell? == "xdg_shell")] | length')"
[ "$about" = 1 ] && echo "ok: the about box closes" || fail "the about box did not close ($about windows)"

# A new size through the compositor, then "Quitter".
wayland_run swaymsg "[app_id=mirelune] resize set 900 650, move position 40 60" >/dev/null
sleep 1
read -r wx wy ww wh <<< "$(wayland_window mirelune)"
before="$ww $wh"
placed="$wx,$wy"
wayland_keys -k Tab  # from the about button to "Quitter"
quit_viewer

[ -f "$ini" ] || { echo "FAIL: no settings file"; exit 1; }
value() { grep -a "^$1=" "$ini" | head -n 1 | cut -d= -f2- | tr -d '\r'; }
[ "$(value Scale_ItemIndex)" = 1 ] && echo "ok: scale saved" || fail "Scale_ItemIndex=$(value Scale_ItemIndex)"
[ "$(value IncrementalDisplay_Checked)" = True ] && echo "ok: check box saved" || fail "IncrementalDisplay_Checked=$(value IncrementalDisplay_Checked)"
saved="$(cat "$ini")"

# Second start: the same size and options; the compositor places the window.
start_viewer
wayland_shot "$out/wayland-$scale-second-start.png"
[ "$ww $wh" = "$before" ] && echo "ok: size $before restored" || fail "size $ww $wh, was $before"
echo "position: $placed before quitting, $wx,$wy at the next start (the compositor's choice)"

# Full screen (F11): the picture alone on black over the whole output; Escape gives the window
# back as it was.
wayland_keys -k F11
sleep 1
wayland_shot "$out/wayland-$scale-full-screen.png"
read -r sw sh <<< "$(identify -format '%w %h' "$out/wayland-$scale-full-screen.png")"
full="$(wayland_run swaymsg -t get_tree -r | jq -r '[.. | objects | select(.app_id? == "mirelune" and .visible? == true)] | .[0].fullscreen_mode')"
[ "$full" = 1 ] && echo "ok: F11 gives a full-screen window" || fail "F11: fullscreen_mode $full"
corners="$(convert "$out/wayland-$scale-full-screen.png" -format '%[pixel:p{1,1}] %[pixel:p{'$((sw - 2))','$((sh - 2))'}]' info:)"
case "$corners" in
  "black black" | "srgb(0,0,0) srgb(0,0,0)") echo "ok: the full screen is black round the picture" ;;
  *) fail "full-screen corners: $corners" ;;
esac
centre="$(convert "$out/wayland-$scale-full-screen.png" -format "%[pixel:p{$((sw / 2)),$((sh / 2))}]" info:)"
case "$centre" in black | "srgb(0,0,0)") fail "no picture at the centre of the full screen" ;; *) echo "ok: the picture is at the centre" ;; esac
wayland_keys -k Escape
sleep 1
read -r fx fy fw fh <<< "$(wayland_window mirelune)"
[ "$fw $fh" = "$ww $wh" ] && echo "ok: Escape gives the window back at $fw x $fh" || fail "after full screen: $fw $fh, was $ww $wh"
wayland_run swaymsg "[app_id=mirelune] kill" >"$work/kill.log" 2>&1  # the compositor's close request
for _ in $(seq 600); do kill -0 "$viewer_pid" 2>/dev/null || break; sleep 0.1; done  # up to 60 s: the sanitizer build on a busy machine is slow to save and end
if kill -0 "$viewer_pid" 2>/dev/null; then
  fail "the compositor's close request did not end the viewer"
  cat "$work/kill.log" "$work/viewer.log"
  wayland_run swaymsg -t get_tree -r | jq -c '.. | objects | select(.app_id? == "mirelune") | {name, focused, visible}'
else
  check_exit "the compositor's close request"
fi
[ "$(cat "$ini")" = "$saved" ] && echo "ok: the second run saved the same settings" ||
  { fail "the second run saved something else"; diff <(echo "$saved") "$ini" || true; }

[ $status -eq 0 ] && echo "PASS"
exit $status
