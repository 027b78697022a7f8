#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (CTest's emulator for .exe tests).
source "$(dirname "$0")/wine-env.sh"
exec env LC_ALL="$VANTO_WINE_LOCALE" wine "$@"
