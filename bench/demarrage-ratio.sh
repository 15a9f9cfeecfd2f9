#!/usr/bin/env bash
# Start-up of the application's window against the barest WebKitGTK window, side by side in one run.
#
# Builds (into a temporary folder) a bare GTK window whose web view loads a one-line page, then runs
# it and the application alternately under the same virtual display, each run with a fresh profile
# (HOME, XDG folders, the application's data folder). Both are timed the same way: from process start
# (the kernel's record) to the first frame painted once the first screen is in the document (the same
# user script in both: a mutation observer waits for the screen, then two animation frames, then a
# script message to the host). Prints both medians, their ratio and the application's breakdown.
#
#   bench/demarrage-ratio.sh [build folder] [runs per side]     (defaults: build, 7)
#
# BARE_PAINTING=cpu makes the bare window paint on the CPU too (hardware acceleration policy "never"),
# as the application does on a machine without a GPU render node; by default it keeps WebKit's own
# default.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-7}"
exe="$build/kalixo-nidora"
[ -x "$exe" ] || { echo "missing $exe (build with the window enabled first)" >&2; exit 1; }

if [ -z "${KALIXO_BENCH_DISPLAY:-}" ]; then
  export KALIXO_BENCH_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build" "$runs"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bare window: a web view in a window, the one-line page, and the probe the host uses.
probe=$(sed -n '/kFirstRenderProbe = R"JS(/,/^)JS";/p' "$root/host/platform/linux/startup_probe.cpp" | sed '1d;$d')
[ -n "$probe" ] || { echo "first-render probe not found in startup_probe.cpp" >&2; exit 1; }
probe_c=$(printf '%s' "$probe" | sed 's/\\/\\\\/g; s/"/\\"/g; s/$/\\n"/; s/^/"/')
cat >"$work/nue.c" <<C
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double depuis_demarrage(void) {
  char texte[4096];
  FILE* f = fopen("/proc/self/stat", "r");
  size_t n = fread(texte, 1, sizeof texte - 1, f);
  fclose(f);
  texte[n] = 0;
  char* p = strrchr(texte, ')') + 2;
  for (int champ = 3; champ < 22; ++champ) p = strchr(p, ' ') + 1;
  struct timespec t;
  clock_gettime(CLOCK_BOOTTIME, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6 - strtod(p, NULL) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static double rendu_ms = -1;

/* The first frame, then the page's timings (each given as ms before the message) on the same scale. */
static void rendu(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer d) {
  if (rendu_ms >= 0) return;
  rendu_ms = depuis_demarrage();
  fprintf(stderr, "kalixo-bench first-render-ms %.1f\n", rendu_ms);
  char* texte = jsc_value_to_string(webkit_javascript_result_get_js_value(r));
  for (char* ligne = strtok(texte, "\n"); ligne; ligne = strtok(NULL, "\n")) {
    char* espace = strchr(ligne, ' ');
    if (!espace) continue;
    *espace = 0;
    fprintf(stderr, "kalixo-bench %s-ms %.1f\n", ligne, rendu_ms - strtod(espace + 1, NULL));
  }
  g_free(texte);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  fprintf(stderr, "kalixo-bench gtk-ready-ms %.1f\n", depuis_demarrage());
  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(contenu, "kalixoBench");
  g_signal_connect(contenu, "script-message-received::kalixoBench", G_CALLBACK(rendu), NULL);
  webkit_user_content_manager_add_script(contenu, webkit_user_script_new(
      $probe_c, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, NULL, NULL));
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1200, 800);
  GtkWidget* vue = webkit_web_view_new_with_user_content_manager(contenu);
  if (getenv("BARE_PAINTING") && strcmp(getenv("BARE_PAINTING"), "cpu") == 0)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(vue)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(vue), "<div id=\"root\"><main>Bonjour</main></div>", "about:blank");
  gtk_widget_show_all(fenetre);
  fprintf(stderr, "kalixo-bench window-shown-ms %.1f\n", depuis_demarrage());
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_main();
  return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$work/fenetre-nue" "$work/nue.c" $(pkg-config --cflags --libs webkit2gtk-4.1) \
  || { echo "the bare window does not build (webkit2gtk-4.1 development files?)" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run: fresh profile, wait for the first frame (30 s at most), end the process by its pid.
run_one() {
  local label="$1" dir="$2"
  shift 2
  mkdir -p "$dir/home" "$dir/local" "$dir/xdg" "$dir/config" "$dir/cache" "$dir/data"
  chmod 700 "$dir/xdg"
  HOME="$dir/home" LOCALAPPDATA="$dir/local" XDG_RUNTIME_DIR="$dir/xdg" XDG_CONFIG_HOME="$dir/config" \
    XDG_CACHE_HOME="$dir/cache" XDG_DATA_HOME="$dir/data" KALIXO_BENCH=1 "$@" 2>"$dir/err.log" &
  local pid=$!
  # After a first render of the page's static frame, the interface's own screen is waited for too.
  for _ in $(seq 1 300); do
    if grep -q "first-render-ms" "$dir/err.log" 2>/dev/null; then
      grep -q "interface-pending" "$dir/err.log" || break
      grep -q "interface-ready-ms" "$dir/err.log" && break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local ms
  ms=$(sed -n 's/^kalixo-bench first-render-ms //p' "$dir/err.log" | head -1)
  [ -n "$ms" ] || { echo "$label: no first frame within 30 s; its log:" >&2; cat "$dir/err.log" >&2; exit 1; }
  echo "$ms" >>"$work/$label"
}

# A warm-up pair (shared libraries into the page cache) is not counted.
run_one nue-chauffe "$work/chauffe-nue" "$work/fenetre-nue"
run_one app-chauffe "$work/chauffe-app" "$exe"
# Every "kalixo-bench <what> <ms>" line of a run, kept per side and step, in order of appearance.
keep_steps() {
  local side="$1" log="$2"
  grep '^kalixo-bench ' "$log" | sed 's/^kalixo-bench //' | while read -r what ms; do
    echo "$ms" >>"$work/$side-$what"
    grep -qx "$what" "$work/etapes" 2>/dev/null || echo "$what" >>"$work/etapes"
  done
}

for i in $(seq 1 "$runs"); do
  run_one nue "$work/nue$i" "$work/fenetre-nue"
  run_one app "$work/app$i" "$exe"
  keep_steps app "$work/app$i/err.log"
  keep_steps nue "$work/nue$i/err.log"
  echo "run $i: bare $(tail -1 "$work/nue") ms, application $(tail -1 "$work/app") ms"
done

nue=$(median <"$work/nue")
app=$(median <"$work/app")
echo "first frame, median over $runs runs each (ms from process start, fresh profile each run):"
printf '  %-34s %s\n' "bare WebKitGTK window${BARE_PAINTING:+ (painting: $BARE_PAINTING)}" "$nue" "application" "$app"
printf '  %-34s %s\n' "ratio" "$(awk -v a="$app" -v n="$nue" 'BEGIN { printf "%.2f", a / n }')"
# Where the first frame was the page's static frame: the interface's own screen, against the same bare frame.
if [ -f "$work/app-interface-ready-ms" ]; then
  pret=$(median <"$work/app-interface-ready-ms")
  echo "the interface's own first screen, drawn after the page's static frame (median of $(wc -l <"$work/app-interface-ready-ms") runs):"
  printf '  %-34s %s\n' "application" "$pret" "ratio" "$(awk -v a="$pret" -v n="$nue" 'BEGIN { printf "%.2f", a / n }')"
fi
echo "breakdown (medians, in the application's order; ms from process start unless the name says otherwise):"
printf '  %-34s %10s %12s\n' "step" "bare" "application"
side_median() { if [ -f "$work/$1-$2" ]; then median <"$work/$1-$2"; else echo -; fi; }
while read -r what; do
  key=$(side_median app "$what" | sed 's/^-$/999999/')
  case "$what" in *-total-ms | *[!s]) key=999999 ;; esac
  printf '%s\t  %-34s %10s %12s\n' "$key" "$what" \
    "$(side_median nue "$what")" "$(side_median app "$what")"
done <"$work/etapes" | sort -t "$(printf '\t')" -k1,1 -g | cut -f2-
cat <<'NOTE'
  (page-origin: the page's time origin, i.e. the web process is up and navigating; first-asset-request:
   the host is asked for index.html; script-evaluated: every module of the first chunk has run;
   database-read: the first IndexedDB read is done; boot-done: the start reads are over; fonts-ready:
   the page's fonts are ready; screen-in-document: the first screen is in the DOM; first-animation-frame
   then first-render: the frames after it. asset-restore-total-ms: time spent restoring embedded files.
   interface-pending: the first screen was the page's static frame, drawn before the interface's
   scripts ran; interface-in-document then interface-ready: the interface's own screen in its place,
   and the second frame after it.)
NOTE
