#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, natively, AddressSanitizer + UBSan) into build/fuzz and
# runs them:
#   tools/run-fuzzers.sh [SECONDS] [TARGET...]      e.g. tools/run-fuzzers.sh 600 zip jpeg
# SECONDS of fuzzing per target (default 5, as the test command runs them); TARGETs are names
# without "_fuzz" (default: all). Each target first runs its seeds (fuzz/corpus/<target>) and
# every input that once made it fail (fuzz/regressions/<target>), then fuzzes from a working
# corpus kept in build/fuzz/work/<target> (seeded from the repository's). A failing input is
# left in build/fuzz/crashes/<target>/ and makes the script exit non-zero: once the fault is
# mended, the input goes into fuzz/regressions/<target>/.
# Prints per target: executions, executions per second, coverage (edges and features),
# corpus size.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
SECONDS_EACH=${1:-5}
shift || true
BUILD=${VANTO_BUILD_ROOT:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
FUZZ="$BUILD/fuzz"

echo "== fuzzing build (clang, libFuzzer, ASan + UBSan)"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTO_FUZZ=ON >/dev/null
cmake --build "$FUZZ" -j "${JOBS:-$(nproc)}" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

status=0
printf '%-14s %12s %10s %8s %8s %7s\n' target executions "exec/s" edges features corpus
for name in "${targets[@]}"; do
  binary="$FUZZ/fuzz/${name}_fuzz"
  work="$FUZZ/work/$name"
  crashes="$FUZZ/crashes/$name"
  mkdir -p "$work" "$crashes"
  log="$FUZZ/logs/$name.log"
  mkdir -p "$(dirname "$log")"
  # The seeds and the inputs that once failed, each run once.
  known=()
  for folder in "fuzz/corpus/$name" "fuzz/regressions/$name"; do
    [ -d "$folder" ] && while IFS= read -r -d '' file; do known+=("$file"); done < <(find "$folder" -type f -print0)
  done
  if [ ${#known[@]} -gt 0 ] && ! "$binary" -rss_limit_mb=2048 "${known[@]}" >"$log" 2>&1; then
    echo "$name: a seed or regression input fails (see $log)"
    status=1
    continue
  fi
  if ! "$binary" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$name" >"$log" 2>&1; then
    echo "$name: FAILED, input kept in $crashes/ (see $log)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -1 | awk '{print $2}')
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  edges=$(echo "$last" | grep -o 'cov: [0-9]*' | awk '{print $2}')
  features=$(echo "$last" | grep -o 'ft: [0-9]*' | awk '{print $2}')
  corpus=$(echo "$last" | grep -o 'corp: [0-9]*' | awk '{print $2}')
  printf '%-14s %12s %10s %8s %8s %7s\n' "$name" "${runs:-?}" "${rate:-?}" "${edges:-?}" "${features:-?}" "${corpus:-?}"
done
if [ $status -ne 0 ]; then echo "== fuzzing FAILED"; fi
exit $status
