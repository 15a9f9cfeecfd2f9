#!/usr/bin/env bash
# The first layout's font look-ups: the interface's general font stack against the stack a Linux
# desktop gets, each in a fresh web process (WebKitGTK, painting on the CPU) under a virtual display,
# alternately. One page per run lays out 15 paragraphs in the interface's sizes and weights after a
# first layout in the default font (which pays the font system's own start); the time of that second
# layout is printed, then both medians.
#
#   bench/polices-mise-en-page.sh [runs per side]     (default: 10)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"
if [ -z "${KALIXO_BENCH_DISPLAY:-}" ]; then
  export KALIXO_BENCH_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$runs"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

general=$(sed -n '/^:root {/,/^}/s/^ *font-family: *\(.*\);/\1/p' "$root/ui/assets/styles.css" | head -1)
linux=$(sed -n 's/^:root\[data-polices="linux"\] { font-family: *\(.*\); }/\1/p' "$root/ui/assets/styles.css" | head -1)
[ -n "$general" ] && [ -n "$linux" ] || { echo "font stacks not found in ui/assets/styles.css" >&2; exit 1; }

cat >"$work/fenetre.c" <<'C'
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <stdlib.h>
static void recu(WebKitUserContentManager* m, WebKitJavascriptResult* r, gpointer d) {
  char* t = jsc_value_to_string(webkit_javascript_result_get_js_value(r));
  printf("%s\n", t);
  fflush(stdout);
  exit(0);
}
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* c = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(c, "mesure");
  g_signal_connect(c, "script-message-received::mesure", G_CALLBACK(recu), NULL);
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(w), 1200, 800);
  GtkWidget* v = webkit_web_view_new_with_user_content_manager(c);
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(v)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(w), v);
  gchar* html = NULL;
  if (!g_file_get_contents(argv[1], &html, NULL, NULL)) return 1;
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(v), html, "about:blank");
  gtk_widget_show_all(w);
  gtk_main();
  return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$work/fenetre" "$work/fenetre.c" $(pkg-config --cflags --libs webkit2gtk-4.1)

page() {
  cat <<H
<html><head><style>.t{font-family:$1}</style></head><body><div id=a>Bonjour</div><div id=z></div><script>
var a = performance.now(); document.getElementById("a").offsetHeight; var b = performance.now(); var s = "";
[12.6, 14, 15.4, 17, 20].forEach(function (px) { [400, 600, 700].forEach(function (w) {
  s += '<p class=t style="font-size:' + px + 'px;font-weight:' + w + '">Création du compte — étape 1 · Identifiant « ok »</p>'; }); });
document.getElementById("z").innerHTML = s; document.body.offsetHeight;
window.webkit.messageHandlers.mesure.postMessage((performance.now() - b).toFixed(1));
</script></body></html>
H
}
page "$general" >"$work/general.html"
page "$linux" >"$work/linux.html"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for i in $(seq 1 "$runs"); do
  for side in general linux; do
    mkdir -p "$work/profil-$side-$i"
    ms=$(HOME="$work/profil-$side-$i" XDG_CACHE_HOME="$work/profil-$side-$i/cache" timeout 60 "$work/fenetre" "$work/$side.html" 2>/dev/null)
    echo "$ms" >>"$work/$side"
    echo "run $i $side: $ms ms"
  done
done
echo "second layout, median over $runs runs each (ms):"
printf '  %-10s %-8s %s\n' general "$(median <"$work/general")" "$general" linux "$(median <"$work/linux")" "$linux"
