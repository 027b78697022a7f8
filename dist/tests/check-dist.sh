#!/usr/bin/env bash
# Checks the release outputs: both zips hold what they must, the programs' debug files are split
# off and usable, the installer installs silently into a chosen folder with its Start-menu
# entry, and the uninstaller keeps the player's list.
# Runs under the project's Wine prefix (VANTO_BUILD_DIR). Usage: check-dist.sh DIST_DIR VERSION
set -u
dist=$1 version=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/tools/wine-env.sh"
fail=0
check() { if ! eval "$2"; then echo "FAILED: $1"; fail=1; else echo "ok: $1"; fi; }

listing=$(unzip -Z1 "$dist/VantoGame-$version.zip")
check "release zip holds the programs and Servers.ini" \
  'grep -qx VantoGame.exe <<<"$listing" && grep -qx Tellback.exe <<<"$listing" && grep -qx Servers.ini <<<"$listing"'
program="$VANTO_BUILD_DIR/program"
skins=$(cd "$program" && find Skin -type f 2>/dev/null | sort)
check "release zip holds every skin file of the program folder" \
  '[ "$(grep "^Skin/.*[^/]$" <<<"$listing" | sort)" = "$skins" ]'
package=$(unzip -Z1 "$dist/VantoGame.zip")
check "update package holds VantoGame.exe, Tellback.exe and skin/" \
  'grep -qx VantoGame.exe <<<"$package" && grep -qx Tellback.exe <<<"$package" && { [ -z "$skins" ] || grep -q "^skin/" <<<"$package"; }'
check "update package passes the size test of the update" '[ "$(stat -c %s "$dist/VantoGame.zip")" -ge 40960 ]'
check "zips are sound" 'unzip -tqq "$dist/VantoGame.zip" && unzip -tqq "$dist/VantoGame-$version.zip"'

# The publisher's step: a catalogue announcing this release, signed with the release's tool and
# a key of its own, carries the package's digest and holds against the public key.
keys=$(mktemp -d)
printf '[Version]
NewVTZoru=%s
CatalogueSerial=1
NewVTZoruUrl1=https://update.example/VantoGame.zip
'   "$version" > "$keys/VTConfig.ini"
check "the release's publisher tool signs a catalogue for the release's package"   '"$dist/vanto-publisher" keygen "$keys/p.key" "$keys/p.pub" >/dev/null &&
   "$dist/vanto-publisher" sign "$keys/p.key" "$keys/VTConfig.ini" --package "$dist/VantoGame.zip" >/dev/null &&
   grep -q "NewVTZoruSha256=$(cat "$dist/VantoGame.zip.sha256")" "$keys/VTConfig.ini" &&
   "$dist/vanto-publisher" verify "$keys/p.pub" "$keys/VTConfig.ini" >/dev/null'
rm -rf "$keys"

# The debug files of the release: split off the shipped programs, which keep only a link to them.
symbols="$dist/symbols/$version"
shipped=$(mktemp -d)
unzip -q "$dist/VantoGame-$version.zip" VantoGame.exe Tellback.exe -d "$shipped"
link_of() {
  i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$shipped/link" "$1" "$shipped/copy" && tr -d '\0' < "$shipped/link" | head -c 40
}
link_time() { od -An -tu4 -j $(( $(od -An -tu4 -j 60 -N 4 "$1") + 8 )) -N 4 "$1" | tr -d ' '; }
for exe in VantoGame.exe Tellback.exe; do
  check "$exe ships without debug information, linked to $exe.debug" \
    '! i686-w64-mingw32-objdump -h "$shipped/$exe" | grep -q " \.debug_" && link_of "$shipped/$exe" | grep -q "^$exe\.debug"'
  check "$exe.debug holds the debug information and the program's link time" \
    'i686-w64-mingw32-objdump -h "$symbols/$exe.debug" | grep -q " \.debug_info" && [ "$(link_time "$shipped/$exe")" = "$(link_time "$symbols/$exe.debug")" ]'
done
rm -rf "$shipped"
address=$(i686-w64-mingw32-nm "$symbols/VantoGame.exe.debug" | awk '$3 == "__Z16tSetCPPExceptionPKc" { print $1 }')
check "addr2line finds tSetCPPException in crashcapture/crash_capture.cpp" \
  'i686-w64-mingw32-addr2line -e "$symbols/VantoGame.exe.debug" "0x$address" | grep -q "^crashcapture/crash_capture.cpp:"'

target="$WINEPREFIX/drive_c/Games/VantoTest"
rm -rf "$target"
vanto_wine "$dist/VantoGame-$version-setup.exe" /S '/D=C:\Games\VantoTest' >/dev/null 2>&1
check "installer puts the programs into the chosen folder" \
  '[ -f "$target/VantoGame.exe" ] && [ -f "$target/Tellback.exe" ] && [ -f "$target/Servers.ini" ] && [ -f "$target/Uninstall.exe" ]'
check "installer adds the Start-menu shortcut" \
  'find "$WINEPREFIX/drive_c" -path "*Halvex游戏大厅*" -name "Halvex游戏大厅.lnk" | grep -q .'
printf '[PARAM]\r\nLocalGameCount=0\r\n' > "$target/LocalConfig.ini"
vanto_wine "$target/Uninstall.exe" /S '_?=C:\Games\VantoTest' >/dev/null 2>&1
check "uninstaller removes the programs" '[ ! -f "$target/VantoGame.exe" ] && [ ! -f "$target/Tellback.exe" ]'
check "silent uninstall keeps the player's game list" '[ -f "$target/LocalConfig.ini" ]'
rm -rf "$target"
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
