#!/usr/bin/env bash
# Splits the debug information off a linked program, for symbolising its crash reports:
# DEBUG_FILE receives it, PROGRAM keeps its code, data and resources unchanged and gains a link
# (.gnu_debuglink: the debug file's name and CRC). objcopy would stamp both files with the
# current time; they keep the program's link time instead, so the same build gives the same
# bytes and the crash server can tell which debug file belongs to a module of a minidump.
# Usage: split-debug.sh PROGRAM DEBUG_FILE
set -euo pipefail
program=$1 debug=$2
objcopy=${OBJCOPY:-i686-w64-mingw32-objcopy}
pe_header=$(od -An -tu4 -j 60 -N 4 "$program" | tr -d ' ')
link_time=$(od -An -tu4 -j $((pe_header + 8)) -N 4 "$program" | tr -d ' ')
mkdir -p "$(dirname "$debug")"
SOURCE_DATE_EPOCH=$link_time "$objcopy" --only-keep-debug "$program" "$debug"
SOURCE_DATE_EPOCH=$link_time "$objcopy" --strip-debug --add-gnu-debuglink="$debug" "$program"
