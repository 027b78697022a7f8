#!/usr/bin/env bash
# Checks that each given .exe is a 32-bit GUI program that loads on a bare Windows XP SP3:
# it imports only Windows system DLLs that XP has (no MinGW run-time DLL beside it), and none of
# the entry points XP lacks (tools/xp-missing-imports.txt; msvcrt.dll's "_s" and "_l" variants).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
allowed='^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|comctl32|comdlg32|ole32|oleaut32|msvcrt|ws2_32|wininet|psapi|version|winmm|imm32|dbghelp|urlmon|crypt32|rpcrt4|shdocvw|mshtml|winspool\.drv|ntdll|setupapi|iphlpapi|oleacc|uxtheme|msimg32|d3d9|ddraw)\.dll$'
status=0
for exe in "$@"; do
  if ! file "$exe" | grep -q 'PE32 executable (GUI) Intel 80386'; then
    echo "$exe: not a 32-bit GUI program: $(file -b "$exe")"; status=1
  fi
  dump=$(i686-w64-mingw32-objdump -p "$exe") || { echo "$exe: cannot be read"; status=1; continue; }
  while read -r dll; do
    if ! echo "$dll" | grep -Eq "$allowed"; then
      echo "$exe imports $dll, which is not a Windows system DLL of Windows XP"; status=1
    fi
  done < <(echo "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  # Every imported name against the list; awk reads the list first, then the import table.
  refused=$(echo "$dump" | awk '
    FNR == NR {
      if ($0 ~ /^#/ || NF == 0) next
      if ($0 ~ /^\[/) { section = tolower(substr($0, 2, length($0) - 2)); next }
      for (i = 1; i <= NF; ++i) lacking[section " " $i] = 1
      next
    }
    /^The Export Tables/ { dll = ""; next }
    /^\tDLL Name: / { dll = tolower($3); next }
    dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ {
      if ((dll " " $NF) in lacking || (dll == "msvcrt.dll" && $NF ~ /_[sl]$/)) print dll "!" $NF
    }' "$HERE/xp-missing-imports.txt" -)
  for name in $refused; do
    echo "$exe imports $name, which Windows XP SP3 lacks (load it with GetProcAddress)"
    status=1
  done
done
[ $status -eq 0 ] && echo "imports ok: $*"
exit $status
