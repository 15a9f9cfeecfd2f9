#!/usr/bin/env bash
# The Debian package: built by CPack from the build folder into a temporary folder, its control
# fields and contents listed and checked (exactly the program, the desktop entry, the icons and the
# AppStream metadata), the desktop entry and the metadata validated by the desktop's own tools, and
# the program taken out of the package answering --version and one --commands request.
#
#   package_test.sh <build folder> <version>
set -uo pipefail
build="$1"
version="$2"

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli readelf; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, condition...
  local what="$1"
  shift
  if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

id=com.kalixo.nidora
arch=$(dpkg --print-architecture)
deb="$work/out/kalixo-nidora_${version}_${arch}.deb"
if ! (cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL - cpack could not build the package"
  exit 1
fi
check "the package is named kalixo-nidora_${version}_${arch}.deb" test -f "$deb"
[ -f "$deb" ] || { ls -l "$work/out"; exit 1; }
echo "     package: $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

field() { dpkg-deb -f "$deb" "$1"; }
check "its name, version and architecture" test "$(field Package) $(field Version) $(field Architecture)" = "kalixo-nidora $version $arch"
depends=$(field Depends)
echo "     Depends: $depends"
check "its dependencies come from the program's libraries (WebKitGTK, GTK, libsoup, Brotli, the C++ library)" \
  bash -c "for lib in libwebkit2gtk-4.1-0 libgtk-3-0 libsoup-3.0-0 libbrotli1 libstdc++6 libc6; do grep -q \"\\b\$lib\\b\" <<<'$depends' || exit 1; done"
check "and name no development package" bash -c "! grep -q -- '-dev\\b' <<<'$depends'"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
cat >"$work/expected" <<LIST
./usr/bin/kalixo-nidora
./usr/share/applications/$id.desktop
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/metainfo/$id.metainfo.xml
LIST
sort -o "$work/expected" "$work/expected"
check "it holds exactly the program, the desktop entry, the icons and the metadata (no test or build file)" \
  diff -u "$work/expected" "$work/files"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$id.desktop"
check "desktop-file-validate accepts the desktop entry" bash -c "desktop-file-validate '$desktop' >'$work/dfv' 2>&1 && ! grep -Eq 'error|warning' '$work/dfv'"
cat "$work/dfv"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "the entry's name, program, icon and window class" \
  test "$(entry Name)|$(entry Exec)|$(entry Icon)|$(entry StartupWMClass)" = "KALIXO Nidora Pro|kalixo-nidora|$id|kalixo-nidora"
check "the entry has a French comment and its categories" bash -c "grep -q '^Comment=Suivre la santé' '$desktop' && grep -qx 'Categories=Office;MedicalSoftware;' '$desktop'"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
check "appstreamcli validates the metadata without the network" appstreamcli validate --no-net "$metainfo"
check "the metadata's newest release is the package's version" grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo"
png_size() { # width x height read from the PNG header
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}
for size in 48 128 256; do
  check "the ${size} px icon is a ${size}x${size} PNG" test "$(png_size "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")" = "${size}x${size}"
done
check "the scalable icon is the interface's own" cmp -s "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" "$(dirname "$0")/../../ui/assets/public/favicon.svg"

exe="$root/usr/bin/kalixo-nidora"
check "the program is stripped of its debugging data" bash -c "! readelf -S '$exe' | grep -q '\\.debug_info'"
check "the packaged program answers --version" test "$(env -u DISPLAY "$exe" --version)" = "KALIXO Nidora Pro $version"
answer=$(echo '{"cmd":"etat_serveur_wifi","args":{}}' | env -u DISPLAY HOME="$work" LOCALAPPDATA="$work/local" "$exe" --commands)
echo "     etat_serveur_wifi: $answer"
check "the packaged program answers a --commands request (the server's state: not running)" \
  grep -qF '{"ok":true,"valeur":"{\"actif\":false,' <<<"$answer"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package: all checks passed"
