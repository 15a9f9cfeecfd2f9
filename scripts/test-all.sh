#!/usr/bin/env bash
# Builds everything, runs every suite (C++ through CTest, the sanitizer build of the server's
# tests, the interface's unit tests, the browser end-to-end tests) and ends with one line
# "N passed, N failed" summing them all.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/test-output"
mkdir -p "$out"
export CI="${CI:-}"

total_pass=0
total_fail=0

add_counts() { # suite name, passed, failed
  echo "== $1: $2 passed, $3 failed"
  total_pass=$((total_pass + $2))
  total_fail=$((total_fail + $3))
}

ctest_counts() { # log file -> "passed failed"
  local line t f
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$1" | tail -n 1)
  if [ -z "$line" ]; then echo "0 1"; return; fi
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
  echo "$((t - f)) $f"
}

vitest_counts() { # json report -> "passed failed"
  node -e '
    try {
      const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      const failedSuites = (r.testResults || []).filter(s => s.status === "failed" && (s.assertionResults || []).length === 0).length;
      console.log(`${r.numPassedTests} ${r.numFailedTests + failedSuites}`);
    } catch { console.log("0 1"); }' "$1"
}

# 1. Interface build (the host embeds it).
if ! (cd ui && npm run build --silent) >"$out/ui-build.log" 2>&1; then
  cat "$out/ui-build.log"
  add_counts "interface build" 0 1
  echo "$total_pass passed, $total_fail failed"
  exit 1
fi

# 2. C++ build and CTest.
if cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALIXO_WERROR=ON >"$out/cmake.log" 2>&1 &&
   cmake --build build -j "$(nproc)" >>"$out/cmake.log" 2>&1; then
  (cd build && ctest --output-on-failure -j 2 --timeout 300) >"$out/ctest.log" 2>&1
  tail -n 40 "$out/ctest.log"
  read -r p f < <(ctest_counts "$out/ctest.log")
  add_counts "C++ (CTest)" "$p" "$f"
else
  tail -n 60 "$out/cmake.log"
  add_counts "C++ build" 0 1
fi

# 3. The server's tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
if [ -f lan_server/CMakeLists.txt ] && grep -q "lan_server_tests" lan_server/CMakeLists.txt; then
  if cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKALIXO_SANITIZE=ON -DKALIXO_WERROR=ON -DKALIXO_BUILD_HOST_WINDOW=OFF >"$out/cmake-asan.log" 2>&1 &&
     cmake --build build-asan -j "$(nproc)" --target lan_server_tests >>"$out/cmake-asan.log" 2>&1; then
    (cd build-asan && ctest --output-on-failure -j 2 --timeout 300 -L lan_server) >"$out/ctest-asan.log" 2>&1
    tail -n 20 "$out/ctest-asan.log"
    read -r p f < <(ctest_counts "$out/ctest-asan.log")
    add_counts "C++ server (ASan+UBSan)" "$p" "$f"
  else
    tail -n 60 "$out/cmake-asan.log"
    add_counts "C++ sanitizer build" 0 1
  fi
fi

# 4. Interface unit tests.
(cd ui && npx vitest run --reporter=default --reporter=json --outputFile="$out/vitest.json") >"$out/vitest.log" 2>&1
tail -n 30 "$out/vitest.log"
read -r p f < <(vitest_counts "$out/vitest.json")
add_counts "interface (Vitest)" "$p" "$f"

# 5. Browser end-to-end tests (headless Chromium driven by Playwright).
if ls ui/e2e/*.e2e.ts >/dev/null 2>&1; then
  (cd ui && npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json --outputFile="$out/e2e.json") >"$out/e2e.log" 2>&1
  tail -n 30 "$out/e2e.log"
  # The real-window scenario says when it was skipped for want of Xvfb or WebKitWebDriver (in CI it fails).
  grep -h "Fenêtre réelle : scénario" "$out/e2e.log" | sed -E 's/\x1b\[[0-9;]*m//g' || true
  read -r p f < <(vitest_counts "$out/e2e.json")
  add_counts "browser (Playwright)" "$p" "$f"
fi

echo "$total_pass passed, $total_fail failed"
[ "$total_fail" -eq 0 ]
