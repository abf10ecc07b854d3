#!/usr/bin/env bash
# The real viewer under Xvfb at a scale factor of 2 (QT_SCALE_FACTOR=2): the window and its
# controls are twice as large, and the picture is drawn in device pixels.  Checked on
# screenshots, pixel for pixel at the view's rectangle:
#   - a 1500 x 1000 picture, larger than the view in logical pixels but not in device pixels,
#     is shown at its own size, every pixel as in the file;
#   - after clicks on ">>", a 2400 x 1200 picture is shrunk to fit the view's device pixels,
#     exactly as mirelune-render draws it into a view of that size.
#
# Usage: hidpi_screenshot.sh MIRELUNE MIRELUNE-RENDER [OUTDIR]   (OUTDIR keeps the screenshots)
set -euo pipefail

viewer="$(realpath "$1")"
render="$(realpath "$2")"
out="${3:-}"
scale=2
source "$(dirname "$0")/../RealWindow.sh"
real_window_require Xvfb openbox xdotool xwininfo import compare convert

real_window_work
[ -n "$out" ] || out="$work/shots"
mkdir -p "$out" "$work/config" "$work/pictures"

# Noise: any resampling, shift or enlargement shows in every pixel.
convert -size 1500x1000 xc: +noise Random -depth 8 -type TrueColor "BMP3:$work/pictures/a-fits.bmp"
convert -size 2400x1200 xc: +noise Random -depth 8 -type TrueColor "BMP3:$work/pictures/b-larger.bmp"

REAL_WINDOW_SCREEN=2560x1800x24 real_window_display --wm
# Started in the pictures' folder, so that the file list holds them.
real_window_spawn env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
  sh -c 'cd "$1" && exec "$2" "$1/a-fits.bmp"' sh "$work/pictures" "$viewer" >"$work/viewer.log" 2>&1
viewer_pid=$spawned_pid
real_window_await "$viewer_pid" '^Mirelune$'
win="$window"
sleep 2

read -r x y w h <<< "$(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')"
echo "window inside: ${w}x${h} at $x,$y (device pixels)"
# The view's corner in the layout: right of the 145-pixel column and its 3-pixel splitter,
# below the 33-pixel bar; in device pixels at this scale.
vx=$((x + 148 * scale)); vy=$((y + 33 * scale)); vw=$((w - 148 * scale)); vh=$((h - 33 * scale))
echo "view: ${vw}x${vh} at $vx,$vy"
[ "$vw" -ge 1500 ] && [ "$vh" -ge 1000 ] || { echo "FAIL: the view is smaller than expected"; exit 1; }

status=0
same() {  # what screenshot-crop reference
  local n
  n="$(compare -metric AE "$2" "$3" null: 2>&1 || true)"
  if [ "$n" = 0 ]; then echo "ok: $1"; else echo "FAIL: $1: $n pixels differ"; status=1; fi
}

import -window root "$out/hidpi-own-size.png"
convert "$out/hidpi-own-size.png" -crop "1500x1000+$vx+$vy" +repage "$work/crop-a.png"
same "a picture that fits the device pixels is shown at its own size" "$work/crop-a.png" "$work/pictures/a-fits.bmp"
# Just right of and below it: the window's colour, as at the view's far corner.
corner="$(convert "$out/hidpi-own-size.png" -format '%[pixel:p{'$((vx + vw - 1)),$((vy + vh - 1))'}]' info:)"
for p in "$((vx + 1500)),$vy" "$vx,$((vy + 1000))"; do
  c="$(convert "$out/hidpi-own-size.png" -format "%[pixel:p{$p}]" info:)"
  [ "$c" = "$corner" ] || { echo "FAIL: at $p $c, not the window's colour $corner"; status=1; }
done

# ">>" in the top bar (logical 662, 4, 25 x 22): the file list's first line (the start-up
# picture is not selected in it), then the next.
for _ in 1 2; do
  xdotool mousemove $((x + (662 + 12) * scale)) $((y + (4 + 11) * scale)) click 1
  sleep 1.5
done
import -window root "$out/hidpi-shrunk.png"
"$render" "$work/pictures/b-larger.bmp" "$work/render.png" --view "${vw}x${vh}" >/dev/null
convert "$out/hidpi-shrunk.png" -crop "${vw}x${vh}+$vx+$vy" +repage "$work/crop-b.png"
same "a larger picture is shrunk to the view's device pixels as the render tool draws it" "$work/crop-b.png" "$work/render.png"

kill "$viewer_pid" 2>/dev/null || true
[ $status -eq 0 ] && echo "PASS"
exit $status
