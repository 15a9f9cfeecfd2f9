#!/usr/bin/env bash
# The C++ libraries' layering: common/ includes neither host/ nor lan_server/; lan_server/ never
# includes host/; host/ includes lan_server/ only from its composition root, host/app/.
# Usage: scripts/check-cpp-layers.sh [repository root]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 1
status=0

refuse() { # folder, pattern of a forbidden include, reason; [folder to leave out]
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$2" "$1" --include='*.cpp' --include='*.hpp' \
           --include='*.in' ${4:+--exclude-dir="$4"} || true)
  if [ -n "$hits" ]; then
    echo "$3:"
    echo "$hits"
    status=1
  fi
}

# Host headers are also reachable as "core/..." and "platform/..." from host/'s include folder.
refuse common '(\.\./)*(host|lan_server|core|platform)/' "common/ includes host/ or lan_server/"
refuse lan_server '(\.\./)*(host|core|platform)/' "lan_server/ includes host/"
refuse host '(\.\./)*lan_server/' "host/ includes lan_server/ outside host/app/" app

[ "$status" -eq 0 ] && echo "layers: common <- lan_server <- host/app, common <- host: no other include"
exit "$status"
