#!/usr/bin/env bash
# Creates the project's Wine prefix once: 32-bit, "宋体"/SimSun mapped to the installed CJK font,
# unmanaged top-level windows (no 2 s wait when a window is destroyed on a bare X server).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
# The tests' CA is renewed before it expires, so an existing prefix is checked for it too.
if [ -f "$WINEPREFIX/.vanto-ready" ]; then exec "$(dirname "$0")/test-ca.sh"; fi
mkdir -p "$WINEPREFIX"
echo "wine-prefix: creating $WINEPREFIX" >&2
DISPLAY= env LC_ALL="$VANTO_WINE_LOCALE" wineboot -i >/dev/null 2>&1 || true
wineserver -w
reg() { vanto_wine reg add "$@" /f >/dev/null 2>&1; }
reg 'HKCU\Software\Wine\Fonts\Replacements' /v '宋体' /t REG_SZ /d 'WenQuanYi Micro Hei'
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'SimSun' /t REG_SZ /d 'WenQuanYi Micro Hei'
reg 'HKCU\Software\Wine\Fonts\Replacements' /v 'NSimSun' /t REG_SZ /d 'WenQuanYi Micro Hei'
reg 'HKCU\Software\Wine\X11 Driver' /v 'Managed' /t REG_SZ /d 'N'
reg 'HKCU\Software\Wine\WineDbg' /v 'ShowCrashDialog' /t REG_DWORD /d 0
wineserver -w
touch "$WINEPREFIX/.vanto-ready"
"$(dirname "$0")/test-ca.sh"
