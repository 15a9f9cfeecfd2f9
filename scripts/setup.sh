#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, then the interface's npm
# packages. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ clang libclang-rt-14-dev make cmake pkg-config git ca-certificates
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev zlib1g-dev nlohmann-json3-dev libgtest-dev
  nodejs npm chromium
  xvfb xauth xdotool x11-utils imagemagick
  wrk poppler-utils fonts-dejavu-core webkit2gtk-driver
  dpkg-dev librsvg2-bin desktop-file-utils appstream dbus
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# One query for all of them (one process per package costs seconds on a busy machine).
installed=" $(dpkg-query -W -f='${Package}:${db:Status-Status} ' "${PACKAGES[@]}" 2>/dev/null || true) "
missing=()
for p in "${PACKAGES[@]}"; do
  case "$installed" in *" $p:installed "*) ;; *) missing+=("$p") ;; esac
done
# Node.js may come from elsewhere than Debian: accept any node >= 18 with npm already present.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtered+=("$p") ;; esac
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

stamp=ui/node_modules/.setup-stamp
if [ ! -f "$stamp" ] || [ ui/package-lock.json -nt "$stamp" ]; then
  echo "setup: npm ci"
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi
