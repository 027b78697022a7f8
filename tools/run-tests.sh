#!/usr/bin/env bash
# The one test command: installs what is missing, builds the native and the Windows builds,
# runs the native tests (ASan + UBSan), then every Windows test under Wine on a private Xvfb.
# Exits non-zero when anything fails.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-$(nproc)}
# Folder of the two builds (developers working side by side use one each).
BUILD=${VANTO_BUILD_ROOT:-build}

"$ROOT/tools/setup-deps.sh"
DEPS="${VANTO_DEPS_CACHE:-$HOME/.cache/vantogame-deps}/deps.cmake"

echo "== native build (AddressSanitizer + UBSan)"
cmake -S . -B "$BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTO_SANITIZE=ON >/dev/null
cmake --build "$BUILD/native" -j "$JOBS"

echo "== Windows build"
cmake -S . -B "$BUILD/win" -G Ninja -DCMAKE_BUILD_TYPE=Release -C "$DEPS" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$BUILD/win" -j "$JOBS"

status=0
echo "== native tests"
(cd "$BUILD/native" && ctest --output-on-failure -j "$JOBS") || status=1

# Every fuzzing target: its seeds and regressions, then a few seconds of fuzzing each
# (tools/run-fuzzers.sh SECONDS runs them longer).
VANTO_BUILD_ROOT="$BUILD" "$ROOT/tools/run-fuzzers.sh" "${VANTO_FUZZ_SECONDS:-5}" || status=1

echo "== Windows tests under Wine"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
export VANTO_BUILD_DIR="$BUILD/win"
"$ROOT/tools/with-display.sh" bash -c '
  source "$0/tools/wine-env.sh"
  "$0/tools/wine-prefix.sh"
  # A warm Wine server, started with its output sent away: otherwise Wine processes inherit the
  # first test output and CTest waits for them.
  wineserver -p >/dev/null 2>&1
  vanto_wine wineboot >/dev/null 2>&1 </dev/null || true
  rc=0
  (cd "$VANTO_BUILD_DIR" && ctest --output-on-failure) || rc=1
  wineserver -k >/dev/null 2>&1 || true
  exit $rc
' "$ROOT" || status=1

if [ $status -ne 0 ]; then echo "== FAILED"; else echo "== all tests passed"; fi
exit $status
