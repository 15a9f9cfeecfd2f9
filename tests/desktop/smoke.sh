#!/usr/bin/env bash
# Desktop smoke test: runs the real window under a virtual X display and checks its size and
# minimum size, that the interface really rendered, that the command bridge answers, that closing
# the window ends the process, that the web view's data survives a restart, and that a page printed
# through the window's print dialog comes out in the orientation the page asked for.
#
#   smoke.sh <kalixo-nidora> <output folder> <close_window helper>
set -uo pipefail
exe="$1"
out="$2"
closer="$3"
here="$(cd "$(dirname "$0")" && pwd)"

for tool in xvfb-run xdotool xprop import convert pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

if [ -z "${KALIXO_SMOKE_DISPLAY:-}" ]; then
  export KALIXO_SMOKE_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

mkdir -p "$out"
work=$(mktemp -d)
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/profil" "$work/local" "$work/xdg-runtime" "$work/xdg-config" "$work/xdg-cache" "$work/impressions"
chmod 700 "$work/xdg-runtime"

failures=0
check() { # description, condition...
  local what="$1"
  shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

# The script run inside the page, and the folder the print dialog's file printer writes into (empty:
# the dialog's own defaults).
probe="$here/page_probe.js"
print_dir=""

start_app() {
  HOME="$work/home" USERPROFILE="$work/profil" LOCALAPPDATA="$work/local" XDG_RUNTIME_DIR="$work/xdg-runtime" \
    XDG_CONFIG_HOME="$work/xdg-config" XDG_CACHE_HOME="$work/xdg-cache" KALIXO_TEST_SCRIPT="$probe" \
    KALIXO_TEST_PRINT_DIR="$print_dir" "$exe" >"$work/app.log" 2>&1 &
  app_pid=$!
  window=""
  for _ in $(seq 1 120); do
    window=$(xdotool search --name '^KALIXO Nidora Pro$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.25
  done
  return 1
}

wait_for_content() { # file, expected text; up to 20 s
  for _ in $(seq 1 80); do
    [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return 0
    sleep 0.25
  done
  echo "     $1: $(cat "$1" 2>/dev/null || echo '(absent)')"
  return 1
}

size_of() { xdotool getwindowgeometry "$1" | sed -n 's/ *Geometry: //p'; }

at_least_min() {
  local w h
  IFS=x read -r w h <<<"$(size_of "$window")"
  echo "     after asking for 200x200: ${w}x${h}"
  [ "$w" -ge 360 ] && [ "$h" -ge 560 ]
}

close_and_wait() {
  "$closer" "$window" || return 1
  for _ in $(seq 1 40); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      local rc=$?
      app_pid=""
      echo "     exit status $rc"
      [ "$rc" -eq 0 ]
      return
    fi
    sleep 0.25
  done
  return 1
}

saved="$work/profil/Documents/smoke"

# First run.
check "the window appears" start_app || { cat "$work/app.log"; exit 1; }
check "inner size is 1200x800" test "$(size_of "$window")" = "1200x800"
check "size hints ask for at least 360x560" bash -c "xprop -id $window WM_NORMAL_HINTS | grep -q 'minimum size: 360 by 560'"
check "the page reached the bridge and counted its first run" wait_for_content "$saved/runs.txt" "ls=1 idb=1 secure=true"
check "bridge answers are the command driver's lines" \
  wait_for_content "$saved/reponses.txt" "$(printf '{"ok":true,"valeur":"%s"}\n{"erreur":"Commande inconnue : commande_inconnue","ok":false}' "$saved/runs.txt")"
# The window serves the page under the page's own policy (its start script allowed by its hash).
csp=$(sed -n 's/.*http-equiv="Content-Security-Policy" content="\([^"]*\)".*/\1/p' "$here/../../ui/dist/index.html")
strict_policy() { [[ "$csp" == *"script-src 'self' 'sha256-"* && "$csp" != *unsafe-eval* ]]; }
check "the page's policy allows neither eval nor inline scripts" strict_policy
check "the asset scheme serves types, the policy header and the page for unknown paths" wait_for_content "$saved/schema.txt" \
  "$(printf 'svg=200 image/svg+xml\ncsp=%s\ninconnu=text/html; charset=utf-8 true\nsubtle=function' "$csp")"

header_pixels() { # pixels of the interface's header colour in the window's top band
  convert "$1" -crop 1200x40+0+0 +repage -fill black +opaque "#1D3F91" -fill white -opaque "#1D3F91" \
    -format "%[fx:round(mean*w*h)]" info:
}
header=0
for _ in $(seq 1 40); do # the interface draws its frame once its start-up reads are done
  import -window root "$work/shot.png"
  header=$(header_pixels "$work/shot.png")
  [ "$header" -gt 20000 ] && break
  sleep 0.5
done
cp "$work/shot.png" "$out/desktop-smoke.png"
colours=$(convert "$work/shot.png" -format %k info:)
echo "     distinct colours: $colours; header-coloured pixels in the top band: $header"
check "the screenshot is not blank" test "$colours" -gt 50
check "the interface's header bar (#1D3F91) is drawn" test "$header" -gt 20000
xdotool windowsize "$window" 200 200
sleep 1
check "the window does not shrink below 360x560" at_least_min
check "closing the window ends the process with status 0" close_and_wait

# Second run: the same profile folder keeps the page's data.
check "the window appears again" start_app || { cat "$work/app.log"; exit 1; }
check "local storage and IndexedDB kept their values" wait_for_content "$saved/runs.txt" "ls=2 idb=2 secure=true"
check "the profile lives under LOCALAPPDATA/com.kalixo.nidora" \
  bash -c "ls '$work/local/com.kalixo.nidora/localstorage/' | grep -q . && find '$work/local/com.kalixo.nidora/databases/indexeddb' -type f | grep -q ."
check "closing the window ends the process again" close_and_wait

# Third run: printing. The page asks for a landscape statement, then a portrait sheet, then a third
# page; each print dialog opens on the file printer and the first two are confirmed with the Return
# key, the third cancelled with Escape, as a user would.
print_dialog() { # waits for the next print dialog; answers its window
  local dialog=""
  for _ in $(seq 1 120); do
    dialog=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$window" | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.25
  done
  [ -n "$dialog" ] || { echo "     no print dialog" >&2; return 1; }
  sleep 1 # the dialog lists its printers
  echo "$dialog"
}
cancel_print() { # n: cancels the next print dialog, which writes no impression-n.pdf
  local dialog
  dialog=$(print_dialog) || return 1
  xdotool windowfocus --sync "$dialog" && xdotool key Escape || return 1
  for _ in $(seq 1 40); do
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$dialog" || break
    sleep 0.25
  done
  sleep 1
  [ ! -e "$work/impressions/impression-$1.pdf" ]
}
confirm_print() { # n: confirms the next print dialog; its file is impression-n.pdf
  local dialog file="$work/impressions/impression-$1.pdf"
  dialog=$(print_dialog) || return 1
  xdotool windowfocus --sync "$dialog" && xdotool key Return || return 1
  for _ in $(seq 1 80); do
    pdfinfo "$file" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  echo "     $file was not written"
  return 1
}
page_size() { pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\) pts.*/\1/p'; }
printed() { # n, expected page size, expected first line
  local file="$work/impressions/impression-$1.pdf"
  echo "     impression-$1.pdf: $(page_size "$file"), « $(pdftotext "$file" - | head -n 1) »"
  [ "$(page_size "$file")" = "$2" ] && [ "$(pdftotext "$file" - | head -n 1)" = "$3" ]
}
probe="$here/print_probe.js"
print_dir="$work/impressions"
check "the window appears for printing" start_app || { cat "$work/app.log"; exit 1; }
check "the first print dialog is confirmed" confirm_print 1
check "the landscape statement prints on a landscape A4 page" printed 1 "842 x 595" "Releve paysage"
check "the second print dialog is confirmed" confirm_print 2
check "the portrait sheet prints on a portrait A4 page" printed 2 "595 x 842" "Fiche portrait"
check "the third print dialog is cancelled and prints nothing" cancel_print 3
printed_ok='{"ok":true,"valeur":"imprimee"}'
cancelled='{"ok":true,"valeur":"annulee"}'
nothing='{"ok":true,"valeur":null}'
check "the host tells the page each dialog's outcome (printed, printed, cancelled, then nothing); preparer_impression answers nothing, and an error for an unknown orientation" \
  wait_for_content "$saved/impression.txt" \
  "$(printf '%s\n' "$nothing" "$printed_ok" "$nothing" "$printed_ok" "$nothing" "$cancelled" "$nothing")$(printf '\n{"erreur":"Orientation d%simpression inconnue : « paysage » (portrait ou landscape attendu).","ok":false}' "'")"
check "closing the window after printing ends the process" close_and_wait

if [ "$failures" -ne 0 ]; then
  echo "--- host output"
  cat "$work/app.log"
  echo "$failures check(s) failed"
  exit 1
fi
echo "desktop smoke test: all checks passed"
