#!/usr/bin/env bash
# Runs a command inside a Wine session: a display (tools/with-display.sh), the project's prefix
# and a warm Wine server whose helper processes have their output sent away (otherwise they
# inherit the command's output and whoever reads it waits for them). Stops the server after.
#   tools/wine-session.sh COMMAND...        e.g. tools/wine-session.sh tools/wine-run.sh x.exe
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
export VANTO_WINE_SESSION_HERE="$HERE"
exec "$HERE/with-display.sh" bash -c '
  source "$VANTO_WINE_SESSION_HERE/wine-env.sh"
  "$VANTO_WINE_SESSION_HERE/wine-prefix.sh"
  wineserver -p >/dev/null 2>&1
  vanto_wine wineboot >/dev/null 2>&1 </dev/null || true
  rc=0
  "$@" || rc=$?
  wineserver -k >/dev/null 2>&1 || true
  exit $rc
' vanto-wine-session "$@"
