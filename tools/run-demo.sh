#!/usr/bin/env bash
# The demo: builds the programs, starts the local publisher server with the demo catalogue and
# pages, and runs the lobby under Wine in a fresh program folder (build/demo/program).
# On $DISPLAY when there is one (the lobby runs until you close it), otherwise on a private
# Xvfb: screenshots go to build/demo/screenshots/ and the lobby is closed after them.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
"$ROOT/tools/setup-deps.sh"
DEPS="${VANTO_DEPS_CACHE:-$HOME/.cache/vantogame-deps}/deps.cmake"
cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=Release -C "$DEPS" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win -j "$(nproc)"

DEMO="$ROOT/build/demo"
rm -rf "$DEMO/program" "$DEMO/server" "$DEMO/screenshots"
mkdir -p "$DEMO/program" "$DEMO/screenshots"
cp build/win/program/VantoGame.exe build/win/program/Tellback.exe "$DEMO/program/"
[ -d build/win/program/Skin ] && cp -r build/win/program/Skin "$DEMO/program/"

# The server lives as long as the demo (at most an hour), on ephemeral loopback ports.
python3 tools/publisher_server.py --root "$DEMO/server" --clean --max-seconds 3600 \
  --port-file "$DEMO/ports.txt" >"$DEMO/server.log" 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$DEMO/ports.txt" ] && break; sleep 0.1; done
read -r _ main m1 m2 m3 < "$DEMO/ports.txt"
port() { echo "${1#*=}"; }
WEB="http://127.0.0.1:$(port "$main")"
python3 tools/make_demo.py "$DEMO/server" "$WEB"
printf '[Servers]\r\nCatalogueMirror1=http://127.0.0.1:%s\r\nCatalogueMirror2=http://127.0.0.1:%s\r\nCatalogueMirror3=http://127.0.0.1:%s\r\nWebSite=%s\r\nStatistics=%s\r\nCrashServer1=%s\r\nCrashServer2=%s\r\n' \
  "$(port "$m1")" "$(port "$m2")" "$(port "$m3")" "$WEB" "$WEB" "$WEB" "$WEB" > "$DEMO/program/Servers.ini"
echo "demo: publisher server at $WEB (files in $DEMO/server)"

export VANTO_BUILD_DIR="$DEMO" VANTO_WINEPREFIX="$DEMO/wineprefix"
export VANTO_DEMO_PROGRAM="$DEMO/program" VANTO_DEMO_SHOTS="$DEMO/screenshots"
if [ -n "${DISPLAY:-}" ]; then
  export VANTO_USE_DISPLAY=1
  echo "demo: starting the lobby on $DISPLAY"
  tools/wine-session.sh bash -c 'tools/wine-run.sh "$VANTO_DEMO_PROGRAM/VantoGame.exe"; sleep 1
    # the lobby relaunches itself from VantoGame.bin: wait until that one has ended too
    while pgrep -f "VantoGame.bin" >/dev/null; do sleep 1; done'
else
  echo "demo: no DISPLAY, running on a private Xvfb and saving screenshots"
  tools/wine-session.sh bash -c '
    tools/wine-run.sh "$VANTO_DEMO_PROGRAM/VantoGame.exe" &
    sleep 8
    import -window root "$VANTO_DEMO_SHOTS/lobby.png"
    echo "demo: screenshot $VANTO_DEMO_SHOTS/lobby.png"'
fi
