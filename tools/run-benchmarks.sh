#!/usr/bin/env bash
# The benchmarks in one command: installs and builds what is missing (as tools/run-tests.sh
# does), then runs the lobby's start and scale benchmark and the skin benchmark under Wine on a
# private Xvfb, and the deflate benchmark natively, and prints the table of figures the README
# shows: each figure beside the reference measured in the same run (rounds alternate between a
# figure and its reference; medians). Timings on a shared machine are noisy: compare within a run.
#   tools/run-benchmarks.sh [--rounds N]    (default 5; VANTO_BUILD_ROOT as for the tests)
# Everything printed is also kept in <build>/benchmarks/ (figures.md is the table).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
ROUNDS=5
if [ "${1:-}" = --rounds ] && [ -n "${2:-}" ]; then ROUNDS=$2; fi
BUILD=${VANTO_BUILD_ROOT:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
JOBS=${JOBS:-$(nproc)}

"$ROOT/tools/setup-deps.sh"
DEPS="${VANTO_DEPS_CACHE:-$HOME/.cache/vantogame-deps}/deps.cmake"
cmake -S . -B "$BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTO_SANITIZE=ON >/dev/null
cmake --build "$BUILD/native" -j "$JOBS" --target reporter_deflate_bench
cmake -S . -B "$BUILD/win" -G Ninja -DCMAKE_BUILD_TYPE=Release -C "$DEPS" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$BUILD/win" -j "$JOBS" --target lobby_bench skin_bench

OUT="$BUILD/benchmarks"
mkdir -p "$OUT"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

echo "== lobby start, scale and memory (Wine)"
export VANTO_BUILD_DIR="$BUILD/win"
export VANTO_SOURCE_DIR="$ROOT" VANTO_BINARY_DIR="$BUILD/win" VANTO_PROGRAM_DIR="$BUILD/win/program"
"$ROOT/tools/wine-session.sh" bash -c '
  set -e
  /usr/bin/python3 "$0/tools/publisher_server.py" --root "$VANTO_BUILD_DIR/benchmarks.publisher" --clean \
    --max-seconds 3000 -- "$0/tools/wine-run.sh" \
    "$VANTO_BUILD_DIR/lobby/gamelist/tests/lobby_bench.exe" --scale --rounds "$1" | tee "$2/lobby.txt"
  echo "== skin load (Wine)"
  "$0/tools/wine-run.sh" "$VANTO_BUILD_DIR/lobby/skin/tests/skin_bench.exe" | tee "$2/skin.txt"
' "$ROOT" "$ROUNDS" "$OUT"

echo "== deflate (native)"
"$BUILD/native/reporter/tests/reporter_deflate_bench" --rounds 3 "$OUT" | tee "$OUT/deflate.txt"

LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
echo
/usr/bin/python3 "$ROOT/tools/benchmark_table.py" "$OUT" "$LOAD_BEFORE" "$LOAD_AFTER" | tee "$OUT/figures.md"
