#!/usr/bin/env bash
# The real viewer under Xvfb (with a window manager, so that the title bar is drawn), started
# with a large progressive JPEG, 8-bit output (the slower kind, so that several reports come
# on any machine) and pass-by-pass, incremental display on.  While it decodes,
# the title is read and the screen captured again and again.  Checks that a percentage
# showed in the title, that the title ended on "Mirelune", and that a picture was on the
# screen before the final one which differs from it (a coarse pass).
#
# Usage: progressive_display.sh MIRELUNE TESTDATA [OUTDIR]   (OUTDIR keeps the screenshots)
set -euo pipefail

viewer="$1"
testdata="$2"
out="${3:-}"
source_photo="$testdata/jpeg/photos/012mp-bus.jpg"
source "$(dirname "$0")/../RealWindow.sh"
real_window_require Xvfb openbox xdotool import compare convert cjpeg
[ -f "$source_photo" ] || { echo "FAIL: $source_photo missing"; exit 1; }

real_window_work
[ -n "$out" ] && mkdir -p "$out" || out="$work/shots"
mkdir -p "$out"

# The photograph enlarged to 24 megapixels and written progressive: decoding it pass by pass
# takes a few seconds here, long enough to see the title's percentage rise.
convert "$source_photo" -resize '6000x4000!' "$work/large.ppm"
cjpeg -progressive -quality 90 -outfile "$work/large.jpg" "$work/large.ppm"
rm -f "$work/large.ppm"

mkdir -p "$work/config"
printf '[TForm1]\r\nPixelFormat_ItemIndex=1\r\nProgressiveDisplay_Checked=True\r\nIncrementalDisplay_Checked=True\r\n' > "$work/config/Mirelune.ini"

real_window_display --wm

real_window_spawn env XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$viewer" "$work/large.jpg" >"$work/viewer.log" 2>&1
viewer_pid=$spawned_pid

real_window_await "$viewer_pid"

# Read the title and capture the screen until the decoding has ended.
titles="$work/titles"
: > "$titles"
shot=0
seen_percent=0
for _ in $(seq 600); do
  title="$(xdotool getwindowname "$window" 2>/dev/null || echo '?')"
  echo "$title" >> "$titles"
  if [[ "$title" =~ ^[0-9]+%$ ]]; then
    seen_percent=1
    shot=$((shot + 1))
    import -window root "$out/during-$(printf %02d $shot)-${title%\%}.png"
  elif [ "$title" = "Mirelune" ] && [ $seen_percent = 1 ]; then
    break
  fi
  sleep 0.02
done
sleep 0.5
import -window root "$out/final.png"
uniq "$titles" > "$out/titles.txt"

status=0
grep -Eq '^[0-9]+%$' "$titles" || { echo "FAIL: no percentage in the title"; status=1; }
[ "$(tail -1 "$titles")" = "Mirelune" ] || { echo "FAIL: the title did not end on Mirelune"; status=1; }

# The picture area: right of the left column, below the top bar, inside the client area.
geometry="$(xdotool getwindowgeometry --shell "$window")"
eval "$geometry"
crop="600x400+$((X + 200))+$((Y + 60))"
convert "$out/final.png" -crop "$crop" +repage "$work/final-area.png"
coarse=0
for f in "$out"/during-*.png; do
  [ -e "$f" ] || continue
  convert "$f" -crop "$crop" +repage "$work/area.png"
  # Something drawn (not the flat background) that is not yet the final picture.
  spread="$(convert "$work/area.png" -colorspace gray -format '%[fx:standard_deviation]' info:)"
  # compare answers 1 when the pictures differ, which is what is looked for.
  diff="$(compare -metric RMSE "$work/area.png" "$work/final-area.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)"
  if awk -v s="$spread" -v d="$diff" 'BEGIN { exit !(s > 0.02 && d > 0.005) }'; then
    coarse=1
    echo "coarse picture: $(basename "$f") (spread $spread, difference from final $diff)"
    break
  fi
done
[ $coarse = 1 ] || { echo "FAIL: no coarse picture before the final one"; status=1; }

echo "titles: $(tr '\n' ' ' < "$out/titles.txt")"
echo "screenshots: $shot during the decoding, in $out"
exit $status
