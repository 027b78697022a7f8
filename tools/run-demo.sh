#!/usr/bin/env bash
# The demo: builds the programs, starts the local publisher server with the demo catalogue
# (signed by the demo publisher) and pages over HTTPS, and runs the lobby under Wine in a fresh
# program folder (build/demo/program). The server's certificate comes from a throwaway CA that
# only the demo's Wine prefix trusts (tools/test-ca.sh).
# On $DISPLAY when there is one (the lobby runs until you close it), otherwise on a private
# Xvfb: screenshots go to build/demo/screenshots/ and the lobby is closed after them.
#   tools/run-demo.sh            the catalogue announces this lobby's own version
#   tools/run-demo.sh --update   it announces the next version, built from the same code: the
#                                lobby updates itself at start and restarts as that version
#   tools/run-demo.sh --crash    on a display: the lobby is made to crash a few seconds after
#                                it opens (without a display it always is); Tellback's report
#                                goes to the demo's crash server (crashserver/serve)
set -euo pipefail
UPDATE=0 CRASH=0
for arg in "$@"; do
  case "$arg" in
    --update) UPDATE=1 ;;
    --crash) CRASH=1 ;;
    *) echo "usage: $0 [--update] [--crash]" >&2; exit 2 ;;
  esac
done
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
"$ROOT/tools/setup-deps.sh"
DEPS="${VANTO_DEPS_CACHE:-$HOME/.cache/vantogame-deps}/deps.cmake"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release -C "$DEPS" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win -j "$(nproc)"

DEMO="$ROOT/build/demo"
rm -rf "$DEMO/program" "$DEMO/server" "$DEMO/screenshots" "$DEMO/ports.txt" "$DEMO/crashserver" "$DEMO/crash-port.txt"
mkdir -p "$DEMO/program" "$DEMO/screenshots"
cp build/win/program/VantoGame.exe build/win/program/Tellback.exe "$DEMO/program/"
[ -d build/win/program/Skin ] && cp -r build/win/program/Skin "$DEMO/program/"

# The demo's own Wine prefix, with the CA its server's certificates come from.
VANTO_BUILD_DIR="$DEMO" VANTO_WINEPREFIX="$DEMO/wineprefix" tools/wine-prefix.sh

# The server lives as long as the demo (at most an hour), on ephemeral loopback ports.
/usr/bin/python3 tools/publisher_server.py --root "$DEMO/server" --clean --max-seconds 3600 \
  --tls-dir "$DEMO/wineprefix/vanto-test-ca" --port-file "$DEMO/ports.txt" >"$DEMO/server.log" 2>&1 &
SERVER=$!
# The crash server (plain HTTP on loopback), with an account for its dashboard and the debug
# files of both versions.
crashserver/serve --listen 127.0.0.1:0 --data "$DEMO/crashserver" --port-file "$DEMO/crash-port.txt" \
  >"$DEMO/crashserver.log" 2>&1 &
CRASH_SERVER=$!
trap 'kill $SERVER $CRASH_SERVER 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$DEMO/ports.txt" ] && [ -s "$DEMO/crash-port.txt" ] && break; sleep 0.1; done
# port NAME: from "PORTS main=.. mirror1=.. ... https-main=.. https-mirror1=.. ..."
port() { tr ' ' '\n' < "$DEMO/ports.txt" | sed -n "s/^$1=//p"; }
WEB="https://127.0.0.1:$(port https-main)"
CRASH_URL="http://127.0.0.1:$(cat "$DEMO/crash-port.txt")"
echo vanto-demo | crashserver/serve adduser demo --data "$DEMO/crashserver" 2>/dev/null
CRASHSERVER_TOKEN=$(crashserver/serve token demo --data "$DEMO/crashserver") \
  dist/upload-symbols.sh "$CRASH_URL" build/win/symbols/*/ >/dev/null
NEXT="$ROOT/build/win/next"
# Signed by the demo publisher with the publisher's tool, as a publisher signs.
SIGN=(--sign build/win/host-tools/publisher/vanto-publisher tools/demo-publisher.key)
if [ "$UPDATE" = 1 ]; then
  /usr/bin/python3 tools/make_demo.py "$DEMO/server" "$WEB" "${SIGN[@]}" --package "$NEXT/VantoGame.zip" \
    --announce "$(cat "$NEXT/version.txt")"
  # Served slowly enough to watch the update dialog work.
  echo "main:/update/VantoGame.zip=slowbody:20" > "$DEMO/server/faults.txt"
  echo "demo: the catalogue announces the newer lobby $(cat "$NEXT/version.txt")"
else
  /usr/bin/python3 tools/make_demo.py "$DEMO/server" "$WEB" "${SIGN[@]}"
fi
printf '[Servers]\r\nCatalogueMirror1=https://127.0.0.1:%s\r\nCatalogueMirror2=https://127.0.0.1:%s\r\nCatalogueMirror3=https://127.0.0.1:%s\r\nWebSite=%s\r\nStatistics=%s\r\nCrashServer1=%s\r\nCrashServer2=%s\r\n' \
  "$(port https-mirror1)" "$(port https-mirror2)" "$(port https-mirror3)" "$WEB" "$WEB" "$CRASH_URL" "$CRASH_URL" \
  > "$DEMO/program/Servers.ini"
echo "demo: publisher server at $WEB (files in $DEMO/server)"
echo "demo: crash server at $CRASH_URL (dashboard account demo, password vanto-demo)"

export VANTO_BUILD_DIR="$DEMO" VANTO_WINEPREFIX="$DEMO/wineprefix"
export VANTO_DEMO_PROGRAM="$DEMO/program" VANTO_DEMO_SHOTS="$DEMO/screenshots" VANTO_DEMO_UPDATE="$UPDATE"
# The journey test's driver makes the running lobby crash inside its own code and works Tellback.
export VANTO_DEMO_DRIVER="$ROOT/build/win/tests/journey/journey_driver.exe" VANTO_DEMO_CRASH="$CRASH" DEMO
crash_lobby() { tools/wine-run.sh "$VANTO_DEMO_DRIVER" "Z:$(echo "$DEMO/driver.txt" | tr / '\\')" "$@" >/dev/null 2>&1; }
export -f crash_lobby
if [ -n "${DISPLAY:-}" ]; then
  export VANTO_USE_DISPLAY=1
  echo "demo: starting the lobby on $DISPLAY"
  tools/wine-session.sh bash -c 'tools/wine-run.sh "$VANTO_DEMO_PROGRAM/VantoGame.exe"; sleep 1
    if [ "$VANTO_DEMO_CRASH" = 1 ]; then sleep 8; crash_lobby crash-in-code || true; fi
    # The lobby relaunches itself from VantoGame.bin (and again after an update): wait until
    # no lobby process (nor Tellback) has been left for two seconds.
    running() { pgrep -x VantoGame.bin >/dev/null || pgrep -x VantoGame.exe >/dev/null || pgrep -x Tellback.exe >/dev/null; }
    while running || { sleep 2; running; }; do sleep 1; done'
  echo "demo: crash reports at $CRASH_URL (account demo, password vanto-demo); Enter ends the demo"
  read -r _ || true
else
  echo "demo: no DISPLAY, running on a private Xvfb and saving screenshots"
  tools/wine-session.sh bash -c '
    tools/wine-run.sh "$VANTO_DEMO_PROGRAM/VantoGame.exe" &
    shot() { import -window root "$VANTO_DEMO_SHOTS/$1.png"; echo "demo: screenshot $VANTO_DEMO_SHOTS/$1.png"; }
    if [ "$VANTO_DEMO_UPDATE" = 1 ]; then
      sleep 4; shot update
      # The restarted lobby: wait until the package is in place.
      for _ in $(seq 60); do [ -d "$VANTO_DEMO_PROGRAM/Patch" ] && break; sleep 1; done
      sleep 6
    else
      sleep 8
    fi
    shot lobby
    # The crash: Tellback opens and sends the report to the crash server.
    if crash_lobby crash-in-code; then
      sleep 1; shot tellback
      crash_lobby report-send demo@example.com && { shot report-sent; crash_lobby press-box; }
    fi
    # Only the lobby of this demo folder (other lobbies may run on this machine).
    pkill -f "$(echo "$VANTO_DEMO_PROGRAM" | sed "s|/|.|g").VantoGame"; true'
  /usr/bin/python3 tools/crash_dashboard_shots.py "$CRASH_URL" demo vanto-demo "$DEMO/screenshots"
fi
