#!/usr/bin/env bash
# Builds a self-update package: the two programs and the skins under "skin/", as the update
# unpacks them, and its SHA-256 (for the catalogue's NewVTZoruSha256) beside it.
# Usage: make-package.sh LOBBY_EXE TELLBACK_EXE SKIN_DIR OUT_ZIP
set -euo pipefail
lobby=$1 tellback=$2 skin=$3 out=$4
pkg="$out.stage"
rm -rf "$pkg" "$out" "$out.sha256" && mkdir -p "$pkg"
cp "$lobby" "$pkg/VantoGame.exe"
cp "$tellback" "$pkg/Tellback.exe"
if [ -d "$skin" ]; then cp -r "$skin" "$pkg/skin"; else mkdir -p "$pkg/skin"; fi
(cd "$pkg" && zip -q -r -X "$out" VantoGame.exe Tellback.exe skin)
rm -rf "$pkg"
sha256sum "$out" | cut -d' ' -f1 > "$out.sha256"
