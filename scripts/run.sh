#!/usr/bin/env bash
# Starts the desktop window, or says how to when there is no display.
set -euo pipefail
exe="$1"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran graphique (DISPLAY non défini) : lancez « xvfb-run -a $exe » pour l'exécuter sous Xvfb."
  exit 1
fi
exec "$exe"
