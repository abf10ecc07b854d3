#!/usr/bin/env bash
# Builds the viewer with its paint trace (a tree of its own), makes a folder of 21 JPEG files
# of 6000 x 4000 pixels from the CC0 photographs of the samples (resized, re-encoded at
# different qualities, some of them flipped), and steps through it in the real viewer under
# Xvfb: ">>" after a pause, then "<<" without pause, each step beside the bare decode.
# Usage: bench/step-through-folder.sh
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
trace="$here/build-trace"
cmake -S "$here" -B "$trace" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELUNE_PAINT_TRACE=ON \
  -DMIRELUNE_TESTS=OFF -DMIRELUNE_BENCH=ON >/dev/null
cmake --build "$trace" --target mirelune bench_step_through_folder
folder="$trace/step-photos"
if [ ! -f "$folder/20.jpg" ]; then
  mkdir -p "$folder"
  sources=("$here"/tests/samples/jpeg/photos/*.jpg)
  for s in "${!sources[@]}"; do convert "${sources[$s]}" -resize '6000x4000!' "$folder/source-$s.ppm"; done
  for i in $(seq 0 20); do
    name="$(printf '%02d' "$i")"
    source="$folder/source-$((i % ${#sources[@]})).ppm"
    quality=$((70 + (i * 7) % 28))
    if [ $((i % 3)) -eq 2 ]; then
      cjpeg -quality "$quality" "$source" | jpegtran -flip horizontal -outfile "$folder/$name.jpg"
    else
      cjpeg -quality "$quality" -outfile "$folder/$name.jpg" "$source"
    fi
  done
  rm -f "$folder"/source-*.ppm
fi
uptime
"$trace/bench/bench_step_through_folder" "$trace/app/mirelune" "$folder"
uptime
