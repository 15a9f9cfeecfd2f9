#!/usr/bin/env bash
# Builds the fuzz target of the LAN server's request reader and router with libFuzzer and
# AddressSanitizer, then runs it. Usage: fuzz/run.sh [seconds (60)] [build folder (build-fuzz)]
# A crash leaves its input in the build folder and makes the script fail; add such inputs to
# fuzz/corpus/ once fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
out="${2:-$root/build-fuzz}"
mkdir -p "$out/corpus"

cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ is missing" >&2
  exit 1
fi

sources=(
  "$root/fuzz/request_fuzzer.cpp"
  "$root"/lan_server/{text_util,http_request,http_response,wifi_state,session_record,state_file,throttle,connection_gate,sessions,session_handlers,records,exchange,mutation,router,compression}.cpp
  "$root"/common/{sanitize,platform/linux/folders,platform/linux/io}.cpp
)
binary="$out/request_fuzzer"
newest_source=$(ls -t "${sources[@]}" "$root"/lan_server/*.hpp "$root"/common/*.hpp "$root"/common/platform/*.hpp "$0" | head -n 1)
if [ ! -x "$binary" ] || [ "$newest_source" -nt "$binary" ]; then
  echo "fuzz: building $binary"
  "$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "${sources[@]}" -o "$binary" -lpthread -lz
fi

# Work on a copy of the seeds so runs do not grow the committed corpus.
cp -n "$root"/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
cd "$out"
# The fuzzer's own exit status decides (a status read after "|| true" would always be 0).
status=0
"$binary" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus >"$out/fuzz.log" 2>&1 || status=$?
grep -E "^(#[0-9]+ +(DONE|INITED)|==|SUMMARY|stat::number_of_executed_units|stat::peak_rss_mb)" "$out/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED (exit $status); see $out/fuzz.log" >&2
  exit "$status"
fi
echo "fuzz: no crash in ${seconds} s"
