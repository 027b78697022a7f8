#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (CTest's emulator for .exe tests).
source "$(dirname "$0")/wine-env.sh"
exec wine "$@"
