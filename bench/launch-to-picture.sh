#!/usr/bin/env bash
# Launch to picture on screen, seen from the screen: Mirelune (release tree), feh and a bare
# djpeg process at Mirelune's default settings (full size, float DCT), on a tiny picture (the
# start-up floor) and on 12-, 20- and 24-megapixel photographs.  Runs are interleaved; the
# figures are medians in milliseconds, with the ratios to djpeg.
#
# How a launch is timed: bench_launch_to_colour first learns, from a settled run, a point of
# the screen that only the picture paints and the colour it paints there (the most saturated
# changed pixel), then starts the program again and reads that pixel until it shows that
# colour.  Each viewer shows the picture shrunk to fit a 994 x 764 view (Mirelune's view at
# its first start; feh with --scale-down in a window of that size).
#
# A second table gives the CPU time each used until then (user and system, all threads): on a
# machine of N cores a start can end no sooner than its CPU time over N.
#
# Usage: bench/launch-to-picture.sh [RUNS]     (needs feh: bash scripts/install-deps.sh)
# With MIRELUNE_BEFORE=PATH (a viewer binary built from an earlier commit), that viewer runs
# in the same interleaving, in a column of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-7}"
build="$here/build"
[ -f "$build/CMakeCache.txt" ] || bash "$here/scripts/build.sh" release
cmake --build "$build" --target mirelune bench_launch_to_colour >/dev/null
tool="$build/bench/bench_launch_to_colour"
viewer="$build/app/mirelune"
for t in feh djpeg cjpeg jpegtran convert Xvfb; do
  command -v "$t" >/dev/null || { echo "$t missing: bash scripts/install-deps.sh"; exit 1; }
done

scratch="$build/launch-bench"
mkdir -p "$scratch"
source_photo="$here/tests/samples/jpeg/photos/012mp-bus.jpg"
make_photo() {  # NAME WIDTHxHEIGHT
  local out="$scratch/$1.jpg"
  [ -f "$out" ] && return
  convert "$source_photo" -resize "$2!" "$scratch/$1.ppm"
  cjpeg -quality 90 -outfile "$out" "$scratch/$1.ppm"
  rm -f "$scratch/$1.ppm"
}
make_photo tiny-64x36 64x36
[ -f "$scratch/photo-12mp-portrait.jpg" ] ||
  jpegtran -rotate 90 -trim -outfile "$scratch/photo-12mp-portrait.jpg" "$source_photo"
make_photo photo-20mp-baseline 5472x3648
make_photo photo-24mp-baseline 6000x4000

config="$scratch/config"
mkdir -p "$config"
display_number_file="$scratch/display"
Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -noreset 5>"$display_number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$display_number_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$display_number_file")"
export XDG_CONFIG_HOME="$config"

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }
fresh_settings() { rm -f "$config/Mirelune.ini"; }

uptime
echo "cores: $(nproc)"
before="${MIRELUNE_BEFORE:-}"
header() {
  printf "%-22s %10s %20s %20s" "$1" "djpeg" "Mirelune" "feh"
  [ -n "$before" ] && printf " %20s" "Mirelune before"
  echo
}
# One line of a table for the file $name, from the runs in d, m, f and b, whose lines are
# "WALL CPU": FIELD 1 gives the times to the picture, 2 the CPU times.
row() {
  local dm mm fm bm
  dm="$(printf "%s\n" "${d[@]}" | cut -d' ' -f"$1" | median)"
  mm="$(printf "%s\n" "${m[@]}" | cut -d' ' -f"$1" | median)"
  fm="$(printf "%s\n" "${f[@]}" | cut -d' ' -f"$1" | median)"
  ratio() { awk -v a="$1" -v b="$dm" 'BEGIN {printf "(%.2fx)", a / b}'; }
  printf "%-22s %7.1f ms %8.1f ms %-9s %8.1f ms %-9s" "$name" "$dm" "$mm" "$(ratio "$mm")" "$fm" "$(ratio "$fm")"
  if [ -n "$before" ]; then
    bm="$(printf "%s\n" "${b[@]}" | cut -d' ' -f"$1" | median)"
    printf " %8.1f ms %-9s" "$bm" "$(ratio "$bm")"
  fi
  echo
}
cpu_table=""
header "file (ms to picture)"
for name in tiny-64x36 photo-12mp-portrait photo-20mp-baseline photo-24mp-baseline; do
  picture="$scratch/$name.jpg"
  # What the screen shows without the picture: an empty screen for feh, the viewer's window
  # with an empty view for Mirelune.
  "$tool" grab "$scratch/empty.ppm" 0.2
  fresh_settings
  "$tool" grab "$scratch/viewer-empty.ppm" 3 -- "$viewer"
  fresh_settings
  read -r mx my mr mg mb < <("$tool" learn 3 "$scratch/viewer-empty.ppm" -- "$viewer" "$picture")
  read -r fx fy fr fg fb < <("$tool" learn 3 "$scratch/empty.ppm" -- feh --scale-down -g 994x764 "$picture")
  d=() m=() f=() b=()
  for _ in $(seq "$runs"); do
    d+=("$("$tool" exit -- djpeg -dct float -outfile /dev/null "$picture")")
    fresh_settings
    m+=("$("$tool" at "$mx" "$my" "$mr" "$mg" "$mb" 20 -- "$viewer" "$picture")")
    f+=("$("$tool" at "$fx" "$fy" "$fr" "$fg" "$fb" 20 -- feh --scale-down -g 994x764 "$picture")")
    if [ -n "$before" ]; then
      fresh_settings
      b+=("$("$tool" at "$mx" "$my" "$mr" "$mg" "$mb" 20 -- "$before" "$picture")")
    fi
  done
  row 1
  cpu_table+="$(row 2)"$'\n'
done
echo
header "file (CPU ms used)"
printf "%s" "$cpu_table"
uptime
