#!/usr/bin/env bash
# Drives enregistrer_fichier_local through `kalixo-nidora --commands` with a temporary profile and
# checks the answer lines and the written file.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/profil" "$work/local"

fail() { echo "FAIL: $*" >&2; exit 1; }

answers=$(printf '%s\n' \
  '{"cmd":"enregistrer_fichier_local","args":{"dossierApp":"KALIXO Nidora Pro","nomFichier":"../../fiche.pdf","contenuBase64":"JVBERi0x\nLjQK","ouvrirApres":false}}' \
  'pas du json' \
  '{"cmd":"enregistrer_fichier_local","args":{"dossierApp":"","nomFichier":"b.csv","contenuBase64":"YSxi*","ouvrirApres":false}}' \
  '{"cmd":"ouvrir_url_externe","args":{"url":"http://wa.me/1"}}' \
  '{"cmd":"commande_inconnue","args":{}}' |
  env -i PATH=/usr/bin:/bin USERPROFILE="$work/profil" LOCALAPPDATA="$work/local" "$exe" --commands)

expected_path="$work/profil/Documents/KALIXO Nidora Pro/document-kalixo.pdf"
line() { sed -n "${1}p" <<<"$answers"; }
[ "$(wc -l <<<"$answers")" -eq 5 ] || fail "expected one answer per line, got: $answers"
[ "$(line 1)" = "{\"ok\":true,\"valeur\":\"$expected_path\"}" ] || fail "line 1: $(line 1)"
[[ "$(line 2)" == '{"erreur":'*'"ok":false}' ]] || fail "line 2: $(line 2)"
[ "$(line 3)" = '{"erreur":"Caractère base64 invalide","ok":false}' ] || fail "line 3: $(line 3)"
[ "$(line 4)" = "{\"erreur\":\"Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KALIXO est autorisée.\",\"ok\":false}" ] || fail "line 4: $(line 4)"
[[ "$(line 5)" == '{"erreur":'*'"ok":false}' ]] || fail "line 5: $(line 5)"
[ "$(cat "$expected_path")" = "%PDF-1.4" ] || fail "file content: $(cat "$expected_path")"
[ ! -e "$work/profil/Documents/KALIXO/b.csv" ] || fail "invalid Base64 wrote a file"
[ -z "$(ls -A "$work/local")" ] || fail "nothing should be written in the local data folder"

# Without a display the window cannot open: the start-up message and status 1.
set +e
message=$(env -i PATH=/usr/bin:/bin HOME="$work/profil" "$exe" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || fail "start-up without a display: status $status"
[[ "$message" == "Erreur au démarrage de l'application KALIXO : "?* ]] || fail "start-up message: $message"
echo "command driver: ok"
