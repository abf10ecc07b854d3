# Shared by the scripts that run the real viewer as a native Wayland client under a headless
# compositor of their own (sway with its headless backend and software renderer).  Source it
# after `set -euo pipefail`; it brings RealWindow.sh's real_window_require, $work and the
# clean-up at exit:
#
#   wayland_start SCALE           makes $work, starts the compositor with one 2560 x 1800 output
#                                 at that scale; windows float at the size they ask for
#   wayland_run CMD...            runs CMD as the compositor's user, in its session
#   wayland_spawn CMD...          the same in the background; $spawned_pid is its process
#   wayland_window APP_ID         prints "x y width height" of the window's inside, in the
#                                 output's logical pixels, once it is mapped
#   wayland_shot FILE             a screenshot of the whole output, in device pixels
#   wayland_keys ARGS...          keyboard input to the focused window (wtype's arguments)
#
# sway refuses to run as root: as root, everything runs as the user "nobody" (the scratch
# folder is theirs).  Nothing of the machine's own session is used or changed.

source "$(dirname "${BASH_SOURCE[0]}")/RealWindow.sh"

wayland_as_user=()
wayland_run() {
  "${wayland_as_user[@]}" env HOME="$work" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$wayland_display" \
    SWAYSOCK="$wayland_sock" XDG_CONFIG_HOME="$work/config" "$@"
}

wayland_spawn() {
  # One process from the start (each command execs the next), so that $spawned_pid is CMD.
  "${wayland_as_user[@]}" env HOME="$work" XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$wayland_display" \
    SWAYSOCK="$wayland_sock" XDG_CONFIG_HOME="$work/config" "$@" &
  spawned_pid=$!
  real_window_pids+=("$spawned_pid")
}

wayland_start() {
  local scale="$1"
  real_window_work
  chmod 755 "$work"
  mkdir -p "$work/runtime" "$work/config"
  chmod 700 "$work/runtime"
  if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: setpriv missing"; exit 77; }
    chown -R nobody:nogroup "$work"
    wayland_as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  cat > "$work/sway.conf" <<CONF
output HEADLESS-1 resolution 2560x1800 position 0 0 scale $scale
for_window [app_id=".*"] floating enable
default_floating_border normal
focus_follows_mouse no
CONF
  wayland_display=""
  wayland_sock=""
  "${wayland_as_user[@]}" env HOME="$work" XDG_RUNTIME_DIR="$work/runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  real_window_pids+=("$!")
  for _ in $(seq 100); do
    wayland_display="$(cd "$work/runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -1 || true)"
    wayland_sock="$(ls "$work"/runtime/sway-ipc.* 2>/dev/null | head -1 || true)"
    [ -n "$wayland_display" ] && [ -n "$wayland_sock" ] && break
    sleep 0.1
  done
  [ -n "$wayland_display" ] && [ -n "$wayland_sock" ] || { echo "SKIP: the compositor did not start"; cat "$work/sway.log"; exit 77; }
}

# The window's inside from the compositor's tree; also checks that it is a native client.
wayland_window() {
  local app="$1" geometry=""
  for _ in $(seq 100); do
    geometry="$(wayland_run swaymsg -t get_tree -r | jq -r --arg app "$app" '
      [.. | objects | select(.app_id? == $app and .shell? == "xdg_shell" and .visible? == true)] | first
      | if . == null then empty else "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)" end' 2>/dev/null || true)"
    [ -n "$geometry" ] && break
    sleep 0.1
  done
  echo "$geometry"
}

wayland_shot() {
  wayland_run grim -t png "$work/shot.png"
  cp "$work/shot.png" "$1"
}

wayland_keys() {
  # Each run of wtype brings a keyboard of its own: the client must first see it come (and
  # bind it) before the first key, and the keys go a little apart.
  local keys=(-s 400)
  for k in "$@"; do keys+=("$k"); [ "$k" = -k ] || keys+=(-s 60); done
  wayland_run wtype "${keys[@]}" -s 300
  sleep 0.3
}
