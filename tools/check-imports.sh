#!/usr/bin/env bash
# Checks that each given .exe is a 32-bit GUI program importing only Windows system DLLs.
set -u
allowed='^(kernel32|user32|gdi32|advapi32|shell32|shlwapi|comctl32|comdlg32|ole32|oleaut32|uuid|msvcrt|ws2_32|wininet|psapi|version|winmm|imm32|dbghelp|urlmon|crypt32|bcrypt|rpcrt4|shdocvw|mshtml|winspool\.drv|ntdll|setupapi|iphlpapi|oleacc|uxtheme|msimg32|d3d9|ddraw)\.dll$'
status=0
for exe in "$@"; do
  if ! file "$exe" | grep -q 'PE32 executable (GUI) Intel 80386'; then
    echo "$exe: not a 32-bit GUI program: $(file -b "$exe")"; status=1
  fi
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$allowed"; then
      echo "$exe imports $dll, which is not a Windows system DLL"; status=1
    fi
  done < <(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done
[ $status -eq 0 ] && echo "imports ok: $*"
exit $status
