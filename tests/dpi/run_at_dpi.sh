#!/usr/bin/env bash
# The lobby's windows at 125 % and 150 % (120 and 144 DPI). Runs the window tests that save
# pictures in a Wine prefix of its own whose LogPixels is set to each DPI, then compares every
# picture with the one the same test saved at 96 DPI in this run (BUILD/screenshots). The skinned
# windows are drawn in pixels and must come out the same, pixel for pixel: a text grown too
# large for its place shows as a difference. The menus use the system menu font, which grows
# with the DPI (and their rows with it): they must only exist. The one difference allowed is
# an edit box's blinking caret (a line of at most 2 x 20 pixels). Pictures of each run stay in
# BUILD/screenshots-dpi<N> for a look.
#   run_at_dpi.sh BUILD_DIR PROGRAM_DIR TEST...
#     each TEST "folder|executable|publisher (0/1)|GoogleTest filter of the cases taking pictures"
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
TOOLS="$HERE/../../tools"
BUILD=$1
PROGRAM=$2
shift 2
export VANTO_BUILD_DIR="$BUILD" VANTO_BINARY_DIR="$BUILD" VANTO_PROGRAM_DIR="$PROGRAM"
export VANTO_SOURCE_DIR="$HERE/../.." VANTO_WINEPREFIX="$BUILD/wineprefix-dpi" VANTO_USE_DISPLAY=1
"$TOOLS/wine-prefix.sh"

status=0
for dpi in 120 144; do
  # Wine reads the DPI when its server starts: set it, then let that server end.
  (source "$TOOLS/wine-env.sh"
   vanto_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f \
     >/dev/null 2>&1 </dev/null
   wineserver -k >/dev/null 2>&1 || true
   wineserver -w)
  shots="$BUILD/screenshots-dpi$dpi"
  rm -rf "$shots"
  mkdir -p "$shots"
  # One Wine session for every test at this DPI.
  VANTO_SCREENSHOT_DIR="$shots" "$TOOLS/wine-session.sh" bash -c '
    tools=$1 shots=$2 dpi=$3
    shift 3
    status=0
    for test in "$@"; do
      IFS="|" read -r folder exe publisher filter <<<"$test"
      name=$(basename "$exe" .exe)
      echo "== $name at $dpi DPI"
      if [ "$publisher" = 1 ]; then
        command=(/usr/bin/python3 "$tools/publisher_server.py" --root "$folder/$name.dpi.publisher"
                 --clean --max-seconds 170 -- "$tools/wine-run.sh" "$exe" --gtest_filter="$filter")
      else
        command=("$tools/wine-run.sh" "$exe" --gtest_filter="$filter")
      fi
      (cd "$folder" && "${command[@]}" >"$shots/$name.log" 2>&1) || {
        echo "$name failed at $dpi DPI:"; tail -n 30 "$shots/$name.log"; status=1; }
    done
    exit $status' run-at-dpi "$TOOLS" "$shots" "$dpi" "$@" || status=1
  for picture in "$shots"/*.bmp; do
    [ -e "$picture" ] || { echo "no pictures at $dpi DPI"; status=1; break; }
    base=$(basename "$picture")
    reference="$BUILD/screenshots/$base"
    if [ ! -e "$reference" ]; then
      echo "$base: no picture at 96 DPI to compare with"; status=1
    elif [[ "$base" == lobby_menu_* ]]; then
      continue
    elif ! differing=$(compare -metric AE "$picture" "$reference" -compose src \
                         "$shots/difference.png" 2>&1) && [ "$differing" != 0 ]; then
      area=$(convert "$shots/difference.png" -trim -format '%w %h' info: 2>/dev/null)
      read -r width height <<<"$area"
      if [ "${width:-99}" -gt 2 ] || [ "${height:-99}" -gt 20 ]; then
        cp "$shots/difference.png" "$shots/${base%.bmp}.difference.png"
        echo "$base differs at $dpi DPI from 96 DPI in $differing pixels ($area)"; status=1
      fi
    fi
  done
done
rm -f "$BUILD"/screenshots-dpi*/difference.png
[ $status -eq 0 ] && echo "the lobby's windows are the same at 96, 120 and 144 DPI"
exit $status
