#!/usr/bin/env bash
# The real viewer under Xvfb with a window manager, started once with each file of a folder:
# damaged settings files (the viewer starts with the file as its Mirelune.ini) or crafted
# pictures (the viewer starts with the picture as its argument).  Every file of the folder
# joins by itself.  Each run checks that:
#   - a window of a usable size is mapped, on the screen: at least 300 x 200 inside, of which
#     at least 200 x 100 on the screen;
#   - the controls are laid out in the whole window: the file list (white) reaches the
#     window's bottom left corner (a window restored maximized used to keep the layout of its
#     normal size);
#   - the program answers the window manager's close: openbox's Close (its Alt+F4), which sends
#     WM_DELETE_WINDOW, ends it with exit status 0 within 15 seconds;
#   - nothing crashed: no signal, no sanitizer report, no exception that ended the program.
# Message boxes on the way (a picture that cannot be decoded) are answered with Enter, as a
# user would; their number is printed.
#
# Usage: hostile_window.sh MIRELUNE settings|pictures FOLDER [OUTDIR]
#        (OUTDIR keeps a screenshot of each run, named after the file)
set -euo pipefail

viewer="$1"
kind="$2"
folder="$3"
out="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../RealWindow.sh"
real_window_require Xvfb openbox xdotool xwininfo xprop import convert
[ -d "$folder" ] || { echo "FAIL: $folder missing"; exit 1; }

real_window_sanitizers

real_window_work
real_window_display --wm

is_dialog() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; }

# The window manager's close (openbox's Alt+F4).
close_window() {  # WINDOW
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4 2>/dev/null || true
}

# Answers the process's message boxes with Enter, as a user would: adds them to $boxes, sets
# $answered to how many there were, and $main to the last window that is not a box.
answer_boxes() {  # PID
  answered=0
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    if is_dialog "$w"; then
      xdotool windowactivate --sync "$w" key Return 2>/dev/null || true
      answered=$((answered + 1))
    else
      main="$w"
    fi
  done
  boxes=$((boxes + answered))
}

# x y width height of a window's inside, and whether it is viewable.
inside() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} /Map State:/{m=$3} END{print x, y, w, h, m}'
}

# Runs the viewer once; prints what it saw; answers 0 when every check held.
run_case() {
  local name="$1" ini="$2" picture="$3"
  local config="$work/config-$name" log="$work/$name.log"
  mkdir -p "$config"
  [ -n "$ini" ] && cp "$ini" "$config/Mirelune.ini"
  local args=()
  [ -n "$picture" ] && args=("$picture")
  env XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=xcb "$viewer" "${args[@]}" >"$log" 2>&1 &
  local pid=$!
  real_window_pids+=("$pid")

  # The main window is mapped and the title is back on "Mirelune" (no decoding under way);
  # boxes are answered as they come.
  local main="" boxes=0 settled=0
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    answer_boxes "$pid"
    if [ -n "$main" ] && [ $answered = 0 ] && [ "$(xdotool getwindowname "$main" 2>/dev/null)" = Mirelune ]; then
      settled=$((settled + 1))
      [ $settled -ge 10 ] && break
    else
      settled=0
    fi
    sleep 0.1
  done

  local ok=1 geometry=""
  if [ -z "$main" ]; then
    echo "  no window on the screen"
    ok=0
  else
    geometry="$(inside "$main")"
    local x y w h state
    read -r x y w h state <<<"$geometry"
    [ "$state" = IsViewable ] || { echo "  window not viewable: $geometry"; ok=0; }
    local seen_w=$(( (x + w < 1280 ? x + w : 1280) - (x > 0 ? x : 0) ))
    local seen_h=$(( (y + h < 1024 ? y + h : 1024) - (y > 0 ? y : 0) ))
    if [ "$w" -lt 300 ] || [ "$h" -lt 200 ] || [ "$seen_w" -lt 200 ] || [ "$seen_h" -lt 100 ]; then
      echo "  window of no usable size or off the screen: $geometry"
      ok=0
    fi
    local shot="$work/$name.png"
    import -window root "$shot"
    [ -n "$out" ] && cp "$shot" "$out/"
    local corner
    corner="$(convert "$shot" -format "%[pixel:p{$((x + 10)),$((y + h - 10))}]" info: 2>/dev/null || true)"
    if [ "$seen_w" -ge 200 ] && [ "$seen_h" -ge 100 ] && [ "$corner" != white ] && [ "$corner" != "srgb(255,255,255)" ]; then
      echo "  the file list does not reach the window's bottom left corner ($corner)"
      ok=0
    fi
    close_window "$main"
  fi

  # A box may still come after the close: the window can look settled while the program is
  # busy (the start-up picture is decoded on a worker that the first paint waits for), and the
  # close then waits behind the box.  A user answers it; so does this loop.
  local ended=0 i
  for i in $(seq 450); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    answer_boxes "$pid"
    if [ $answered -gt 0 ] && [ -n "${main:-}" ]; then
      # The close that came while the box was up was refused by its modality: ask again.
      echo "  a box came after the close"
      sleep 0.5
      close_window "$main"
    fi
    # A busy machine may lose the first close: ask again once, after 15 s.
    if [ "$i" = 150 ] && [ -n "${main:-}" ]; then close_window "$main"; fi
    sleep 0.1
  done
  local status=0
  if [ $ended = 0 ]; then
    echo "  did not end after the close"
    kill -KILL "$pid" 2>/dev/null || true
    ok=0
  fi
  wait "$pid" || status=$?
  [ "$status" = 0 ] || { echo "  exit status $status"; ok=0; }
  if real_window_crashed "$log"; then
    echo "  crash or sanitizer report:"
    grep -E -A20 "ERROR: |runtime error:|terminate called" "$log" | head -40 | sed 's/^/    /'
    ok=0
  fi
  echo "$( [ $ok = 1 ] && echo PASS || echo FAIL ) $name: window $geometry, $boxes box(es), status $status"
  [ $ok = 1 ]
}

[ -n "$out" ] && mkdir -p "$out"
failed=0
count=0
for file in "$folder"/*; do
  [ -f "$file" ] || continue
  name="$(basename "$file")"
  case "$kind" in
    settings) [[ "$name" == *.ini ]] || continue; run_case "${name%.ini}" "$file" "" || failed=$((failed + 1)) ;;
    pictures)
      shopt -s nocasematch
      [[ "$name" =~ \.(jpg|jpeg|bmp|ico|wmf|emf)$ ]] || { shopt -u nocasematch; continue; }
      shopt -u nocasematch
      run_case "$name" "" "$file" || failed=$((failed + 1)) ;;
    *) echo "unknown kind: $kind"; exit 2 ;;
  esac
  count=$((count + 1))
done
[ $count -gt 0 ] || { echo "FAIL: no files in $folder"; exit 1; }
echo "$count runs, $failed failed"
[ $failed = 0 ]
