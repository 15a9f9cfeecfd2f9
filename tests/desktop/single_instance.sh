#!/usr/bin/env bash
# One window per data folder, under a virtual X display and a private session bus: a second start on
# the same data folder hands over to the first and ends, leaving one window, the first, raised and
# focused; a start on another data folder, an automated start and a start without a session bus
# each open their own window. The window's class is the one the desktop entry names.
#
#   single_instance.sh <kalixo-nidora> <desktop entry> <close_window helper>
set -uo pipefail
exe="$1"
desktop="$2"
closer="$3"

for tool in xvfb-run dbus-run-session xdotool xprop xwininfo xmessage; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
if [ -z "${KALIXO_SINGLE_DISPLAY:-}" ]; then
  export KALIXO_SINGLE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/xdg-runtime" "$work/xdg-config" "$work/xdg-cache"
chmod 700 "$work/xdg-runtime"
failures=0
check() { # description, condition...
  local what="$1"
  shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

unset_bus=()
launch() { # data folder, args... -> starts the program in the background; $! is its pid
  local data="$1"
  shift
  env "${unset_bus[@]}" NO_AT_BRIDGE=1 HOME="$work/home" LOCALAPPDATA="$data" USERPROFILE="$work/home" XDG_RUNTIME_DIR="$work/xdg-runtime" \
    XDG_CONFIG_HOME="$work/xdg-config" XDG_CACHE_HOME="$work/xdg-cache" "$exe" "$@" >>"$work/app.log" 2>&1 &
}
windows() { xdotool search --name '^KALIXO Nidora Pro$' 2>/dev/null | sort; }
count_windows() { windows | wc -l; }
wait_windows() { # expected count; up to 30 s
  for _ in $(seq 1 120); do
    [ "$(count_windows)" -eq "$1" ] && return 0
    sleep 0.25
  done
  echo "     $(count_windows) window(s) instead of $1"
  return 1
}
ends_within() { # pid, seconds; the exit status must be 0
  local pid="$1" tries=$(($2 * 4))
  for _ in $(seq 1 "$tries"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return
    fi
    sleep 0.25
  done
  echo "     still running after $2 s"
  return 1
}
topmost() { # the top-level window listed first by the X server (stacking order, top first)
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && { printf '%d\n' "$w"; break; }
  done
}

data="$work/donnees"
launch "$data"
first=$!
pids+=("$first")
check "the first start opens its window" wait_windows 1
window=$(windows)
class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
check "the window's class is the desktop entry's StartupWMClass ($class)" \
  bash -c "xprop -id $window WM_CLASS | grep -q '= \"$class\"'"

# Another window over it, holding the focus.
xmessage -geometry 1400x900+0+0 "Par-dessus" &
pids+=("$!")
for _ in $(seq 1 40); do
  [ "$(topmost)" != "$window" ] && [ -n "$(topmost)" ] && break
  sleep 0.25
done
cover=$(topmost)
xdotool windowfocus --sync "$cover" 2>/dev/null
check "before the second start, another window is on top and focused" \
  bash -c "[ '$cover' != '$window' ] && [ \"\$(xdotool getwindowfocus)\" = '$cover' ]"

launch "$data"
second=$!
check "a second start on the same data folder ends at once with status 0" ends_within "$second" 20
only_first() { [ "$(windows)" = "$window" ] && [ "$(xdotool getwindowpid "$window")" = "$first" ]; }
check "one window is left, the first start's" only_first
raised() {
  for _ in $(seq 1 20); do
    [ "$(topmost)" = "$window" ] && [ "$(xdotool getwindowfocus)" = "$window" ] && return 0
    sleep 0.25
  done
  echo "     top: $(topmost), focus: $(xdotool getwindowfocus), window: $window"
  return 1
}
check "the first window is raised above the other one and has the focus" raised

launch "$work/autres-donnees"
pids+=("$!")
check "a start on another data folder opens its own window" wait_windows 2
launch "$data" --automation
pids+=("$!")
check "an automated start on the same data folder opens its own window" wait_windows 3
unset_bus=(-u DBUS_SESSION_BUS_ADDRESS)
launch "$data"
pids+=("$!")
unset_bus=()
check "a start without a session bus runs on its own" wait_windows 4

"$closer" "$window"
check "closing the first window ends the first start with status 0" ends_within "$first" 20

if [ "$failures" -ne 0 ]; then
  echo "--- program output"
  cat "$work/app.log"
  echo "$failures check(s) failed"
  exit 1
fi
echo "single instance: all checks passed"
