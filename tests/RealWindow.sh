# Shared by the scripts that run the real viewer in an X server of their own.  Source it
# after `set -euo pipefail`:
#
#   real_window_require TOOL...   ends the script as skipped (77) when a tool is missing
#   real_window_work              makes $work, a scratch folder removed at exit
#   real_window_display [--wm]    starts Xvfb on a free display (and openbox with --wm) and
#                                 exports DISPLAY; the screen is $REAL_WINDOW_SCREEN
#                                 (default 1280x1024x24)
#   real_window_spawn CMD...      runs CMD in the background; $spawned_pid is its process,
#                                 killed at exit like the server
#   real_window_sanitizers        sanitizer builds: reports end the program with an error, and
#                                 the system libraries' own leaks are not ours (the test
#                                 command sets the same; this is for a script run alone)
#   real_window_await PID [NAME]  waits for a visible window of that process (whose title is
#                                 NAME, a pattern, when given), sets $window, and fails the
#                                 script (printing $work/viewer.log) when none comes
#   real_window_end PID [SECONDS] waits for the process to end (30 s by default), kills it
#                                 when it has not; sets $ended (1 or 0) and $exit_status
#   real_window_crashed LOG       whether LOG holds a crash, a sanitizer report or an
#                                 exception that ended the program

real_window_pids=()
work=""

real_window_cleanup() {
  for p in "${real_window_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap real_window_cleanup EXIT

real_window_require() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
  done
}

real_window_sanitizers() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
}

real_window_work() {
  work="$(mktemp -d)"
}

real_window_spawn() {
  "$@" &
  spawned_pid=$!
  real_window_pids+=("$spawned_pid")
}

real_window_display() {
  # The server picks a free display and writes its number, so that tests running side by side
  # never share one.  -noreset: a server that resets when its last client leaves can refuse
  # the next connection while it does.
  local number="$work/display-number"
  real_window_spawn Xvfb -displayfd 5 -screen 0 "${REAL_WINDOW_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 5>"$number" >/dev/null 2>&1
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || { echo "SKIP: Xvfb did not start"; exit 77; }
  export DISPLAY=":$(head -n 1 "$number")"
  if [ "${1:-}" = "--wm" ]; then
    real_window_spawn openbox >/dev/null 2>&1
    sleep 1
  fi
}

real_window_await() {
  local pid="$1" name=("${@:2}")
  [ ${#name[@]} -eq 0 ] || name=(--name "${name[0]}")
  window=""
  for _ in $(seq 200); do
    window="$(xdotool search --pid "$pid" --onlyvisible "${name[@]}" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && return 0
    sleep 0.05
  done
  echo "FAIL: no window"
  cat "$work/viewer.log" 2>/dev/null || true
  exit 1
}

real_window_end() {
  local pid="$1" tenths=$(( ${2:-30} * 10 ))
  ended=0
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  [ $ended = 1 ] || kill -KILL "$pid" 2>/dev/null || true
  exit_status=0
  wait "$pid" || exit_status=$?
}

real_window_crashed() {
  grep -Eq "ERROR: (Address|Leak)Sanitizer|runtime error:|terminate called|Segmentation fault" "$1"
}
