#!/usr/bin/env bash
# Builds the three things a release hands out, from the program folder of a Windows build:
#   VantoGame-<version>.zip         the program folder (VantoGame.exe, Tellback.exe, Skin\, Servers.ini)
#   VantoGame-<version>-setup.exe   the Windows installer
#   VantoGame.zip                   the self-update package the publisher serves
#   vanto-publisher                 the publisher's tool (native): keys, signing the catalogue
#                                   with the package's digest, checking it
#   symbols/<version>/              the debug files of both programs, for the crash server
#                                   (dist/upload-symbols.sh); they are not handed out
# Usage: make-dist.sh PROGRAM_DIR OUT_DIR VERSION SERVERS_INI ICON PUBLISHER_TOOL SYMBOLS_DIR
set -euo pipefail
program=$1 out=$2 version=$3 servers=$4 icon=$5 tool=$6 symbols=$7
here=$(cd "$(dirname "$0")" && pwd)
stage="$out/stage"
rm -rf "$stage" && mkdir -p "$stage"
cp "$program/VantoGame.exe" "$program/Tellback.exe" "$stage/"
cp "$servers" "$stage/Servers.ini"
if [ -d "$program/Skin" ]; then cp -r "$program/Skin" "$stage/Skin"; else mkdir -p "$stage/Skin"; fi

rm -f "$out/VantoGame-$version.zip" "$out/VantoGame.zip"
(cd "$stage" && zip -q -r -X "$out/VantoGame-$version.zip" VantoGame.exe Tellback.exe Servers.ini Skin)

"$here/make-package.sh" "$stage/VantoGame.exe" "$stage/Tellback.exe" "$stage/Skin" "$out/VantoGame.zip"
cp "$tool" "$out/vanto-publisher"

makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$icon" \
  -DOUTFILE="$out/VantoGame-$version-setup.exe" "$here/VantoGame.nsi"

rm -rf "$out/symbols/$version" && mkdir -p "$out/symbols/$version"
cp "$symbols/VantoGame.exe.debug" "$symbols/Tellback.exe.debug" "$out/symbols/$version/"
