#!/usr/bin/env bash
# The program's command-line manners, without a display: --version and --help answer and end with
# status 0, an unknown option is refused with one French line and status 2 before any window opens.
#
#   command_line_test.sh <kalixo-nidora> <version>
set -uo pipefail
exe="$1"
version="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
check() { # description, condition...
  local what="$1"
  shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

run() { # args... -> $work/out, $work/err, $status; no display, so a window could not open
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" LOCALAPPDATA="$work/local" "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
}

run --version
check "--version prints the name and version on one line and ends with 0" \
  test "$status:$(cat "$work/out")" = "0:KALIXO Nidora Pro $version"

run --help
check "--help ends with 0 and writes nothing on the error output" test "$status:$(wc -c <"$work/err")" = "0:0"
for option in --commands --automation --version --help; do
  check "--help lists $option" grep -qE "^  $option  " "$work/out"
done
check "--help is in French" grep -q "^Utilisation : kalixo-nidora" "$work/out"

for wrong in --verbose -x fichier.txt "--version=2"; do
  run --commands "$wrong"
  check "« $wrong » is refused with status 2, one French line naming it and the hint --help, nothing else" \
    test "$status:$(wc -l <"$work/err"):$(wc -c <"$work/out")" = "2:1:0"
  check "     the line reads as expected" \
    test "$(cat "$work/err")" = "kalixo-nidora : option inconnue « $wrong » (kalixo-nidora --help liste les options)."
done

# The options are still read where they stand: the command driver answers one request.
answer=$(echo '{"cmd":"resultat_impression","args":{}}' | env -u DISPLAY "$exe" --commands)
check "--commands still drives the commands" test "$answer" = '{"ok":true,"valeur":null}'

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "command line: all checks passed"
