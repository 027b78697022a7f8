#!/usr/bin/env bash
# Builds the three things a release hands out, from the program folder of a Windows build:
#   VantoGame-<version>.zip         the program folder (VantoGame.exe, Tellback.exe, Skin\, Servers.ini)
#   VantoGame-<version>-setup.exe   the Windows installer
#   VantoGame.zip                   the self-update package the publisher serves
# Usage: make-dist.sh PROGRAM_DIR OUT_DIR VERSION SERVERS_INI ICON
set -euo pipefail
program=$1 out=$2 version=$3 servers=$4 icon=$5
here=$(cd "$(dirname "$0")" && pwd)
stage="$out/stage"
rm -rf "$stage" && mkdir -p "$stage"
cp "$program/VantoGame.exe" "$program/Tellback.exe" "$stage/"
cp "$servers" "$stage/Servers.ini"
if [ -d "$program/Skin" ]; then cp -r "$program/Skin" "$stage/Skin"; else mkdir -p "$stage/Skin"; fi

rm -f "$out/VantoGame-$version.zip" "$out/VantoGame.zip"
(cd "$stage" && zip -q -r -X "$out/VantoGame-$version.zip" VantoGame.exe Tellback.exe Servers.ini Skin)

# The update package: the two programs and the skins under "skin/", as the update unpacks them.
pkg="$out/package"
rm -rf "$pkg" && mkdir -p "$pkg"
cp "$stage/VantoGame.exe" "$stage/Tellback.exe" "$pkg/"
cp -r "$stage/Skin" "$pkg/skin"
(cd "$pkg" && zip -q -r -X "$out/VantoGame.zip" VantoGame.exe Tellback.exe skin)
rm -rf "$pkg"

makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$icon" \
  -DOUTFILE="$out/VantoGame-$version-setup.exe" "$here/VantoGame.nsi"
sha256sum "$out/VantoGame.zip" | cut -d' ' -f1 > "$out/VantoGame.zip.sha256"
