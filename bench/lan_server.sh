#!/usr/bin/env bash
# Load test of the LAN server, over loopback only. Starts the application's command mode
# (build/kalixo-nidora --commands), starts the server with a snapshot of 5 000 records, signs a
# collaborator in through the invitation and sign-in API, then runs wrk for 10 s at 8 connections
# against GET /api/wifi/snapshot (with the token) and GET /. Prints requests per second, latency
# percentiles and the process's peak memory (VmHWM).
# Usage: bench/lan_server.sh [path to kalixo-nidora (build/kalixo-nidora)] [seconds (10)]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build/kalixo-nidora}"
seconds="${2:-10}"
[ -x "$bin" ] || { echo "bench: $bin is missing; build it first (make build)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "bench: wrk is missing (scripts/setup.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
cleanup() {
  if [ -n "${app_pid:-}" ] && kill -0 "$app_pid" 2>/dev/null; then
    echo '{"cmd":"arreter_serveur_wifi","args":{}}' >&7 2>/dev/null || true
    exec 7>&- 8<&- 2>/dev/null || true  # end of input: the command mode ends
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "bench: generating the snapshot (5 000 records, PBKDF2 hashes)"
python3 "$root/bench/lan_server_snapshot.py" "$work/snapshot.json" "$work/credentials.json"
printf 'bench: snapshot %s bytes\n' "$(stat -c %s "$work/snapshot.json")"

# The state file goes to a throw-away folder.
export LOCALAPPDATA="$work/appdata"
mkfifo "$work/in" "$work/out"
"$bin" --commands <"$work/in" >"$work/out" &
app_pid=$!
exec 7>"$work/in" 8<"$work/out"

send() { # one command line in, its answer line out
  printf '%s\n' "$1" >&7
  local answer=""
  IFS= read -r answer <&8 || true
  printf '%s' "$answer"
}

start_line=$(python3 -c 'import json,sys; print(json.dumps({"cmd":"demarrer_serveur_wifi","args":{"port":47820,"snapshotJson":open(sys.argv[1],encoding="utf-8").read()}}, ensure_ascii=False))' "$work/snapshot.json")
t0=$(date +%s%N)
status=$(send "$start_line")
t1=$(date +%s%N)
port=$(printf '%s' "$status" | python3 -c 'import json,sys; a=json.load(sys.stdin); assert a["ok"], a; print(json.loads(a["valeur"])["port"])')
echo "bench: server on 127.0.0.1:$port (start with snapshot: $(( (t1 - t0) / 1000000 )) ms)"

token=$(python3 "$root/bench/lan_server_client.py" "$port" "$work/credentials.json")
echo "bench: collaborator signed in"

# One snapshot read right after a changed snapshot (tables written anew) and one more (cached),
# without and with gzip (the compressed part is made on the first gzip read after a change).
# A pushed snapshot equal to the one held changes nothing, so each push below differs.
for encoding in "" "gzip"; do
  snapshot_line=$(python3 -c 'import json,sys; s=json.load(open(sys.argv[1],encoding="utf-8")); s["structure"]["bench"]=sys.argv[2]; print(json.dumps({"cmd":"maj_snapshot_wifi","args":{"snapshotJson":json.dumps(s,ensure_ascii=False)}}, ensure_ascii=False))' "$work/snapshot.json" "push-${encoding:-plain}")
  send "$snapshot_line" >/dev/null
  for label in "after a changed snapshot" "next read"; do
    t=$(curl -s -o "$work/read.json" -w '%{time_total} %{size_download}' -H "Authorization: Bearer $token" ${encoding:+-H "Accept-Encoding: $encoding"} "http://127.0.0.1:$port/api/wifi/snapshot")
    echo "bench: one snapshot read, ${encoding:-no} compression ($label): ${t% *} s, ${t#* } bytes"
  done
done

for target in "/api/wifi/snapshot" "/"; do
  echo
  echo "== wrk -t2 -c8 -d${seconds}s GET $target"
  if [ "$target" = "/" ]; then
    wrk -t2 -c8 -d"${seconds}s" --timeout 10s --latency "http://127.0.0.1:$port$target"
  else
    wrk -t2 -c8 -d"${seconds}s" --timeout 10s --latency -H "Authorization: Bearer $token" "http://127.0.0.1:$port$target"
  fi | grep -E "Requests/sec|Transfer/sec|Latency|50%|75%|90%|99%|requests in|Non-2xx|Socket errors"
done

echo
echo "== wrk -t2 -c8 -d${seconds}s GET /api/wifi/snapshot with Accept-Encoding: gzip"
wrk -t2 -c8 -d"${seconds}s" --timeout 10s --latency -H "Authorization: Bearer $token" -H "Accept-Encoding: gzip" "http://127.0.0.1:$port/api/wifi/snapshot" |
  grep -E "Requests/sec|Transfer/sec|Latency|50%|75%|90%|99%|requests in|Non-2xx|Socket errors"

echo
echo "bench: peak memory of the process: $(grep VmHWM /proc/"$app_pid"/status | awk '{print $2, $3}')"
revision=$(send '{"cmd":"etat_serveur_wifi","args":{}}' | python3 -c 'import json,sys; print(json.loads(json.load(sys.stdin)["valeur"])["revision"])')
echo "bench: server revision at the end: $revision"
