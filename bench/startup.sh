#!/usr/bin/env bash
# Start-up time of the desktop host: from process start to the window being shown, the page being
# loaded and the interface's first frame being painted (the host prints these with KALIXO_BENCH=1).
# Runs the host 5 times under a virtual display, each time with a fresh profile, and prints the
# medians, then the executable's size and the embedded asset table's sizes.
#
#   bench/startup.sh [build folder]        (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
exe="$build/kalixo-nidora"
runs=5
[ -x "$exe" ] || { echo "missing $exe (build with the window enabled first)" >&2; exit 1; }

if [ -z "${KALIXO_BENCH_DISPLAY:-}" ]; then
  export KALIXO_BENCH_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for i in $(seq 1 "$runs"); do
  run="$work/run$i"
  mkdir -p "$run/home" "$run/local" "$run/xdg"
  chmod 700 "$run/xdg"
  HOME="$run/home" LOCALAPPDATA="$run/local" XDG_RUNTIME_DIR="$run/xdg" KALIXO_BENCH=1 "$exe" 2>"$run/err.log" &
  pid=$!
  for _ in $(seq 1 300); do
    grep -q "first-render-ms" "$run/err.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for what in gtk-ready-ms window-shown-ms load-finished-ms first-render-ms; do
    sed -n "s/^kalixo-bench $what //p" "$run/err.log" >>"$work/$what"
  done
  echo "run $i: $(grep '^kalixo-bench' "$run/err.log" | sed 's/kalixo-bench //' | tr '\n' ' ')"
done

echo "median over $runs runs (ms from process start, fresh profile each run):"
for what in gtk-ready-ms window-shown-ms load-finished-ms first-render-ms; do
  printf '  %-18s %s\n' "$what" "$(median <"$work/$what" 2>/dev/null || echo n/a)"
done
strip -o "$work/stripped" "$exe" 2>/dev/null || cp "$exe" "$work/stripped"
echo "executable: $(stat -c %s "$exe") bytes as built, $(stat -c %s "$work/stripped") bytes stripped ($exe)"
if [ -f "$build/asset_table_sizes.txt" ]; then
  read -r _ files < <(grep '^files ' "$build/asset_table_sizes.txt")
  read -r _ raw < <(grep '^raw_bytes ' "$build/asset_table_sizes.txt")
  read -r _ packed < <(grep '^compressed_bytes ' "$build/asset_table_sizes.txt")
  echo "asset table: $files files, $raw bytes raw, $packed bytes compressed (Brotli, $(awk -v r="$raw" -v p="$packed" 'BEGIN { printf "%.1f", 100 * p / r }')%)"
fi
