#!/bin/sh
# Compiler and linker launcher of the test targets: runs the MinGW driver of the posix thread
# model in place of the win32 one the toolchain names (cmake/mingw-i686.cmake).
compiler=$1
shift
case "$compiler" in
  *-win32) exec "${compiler%-win32}-posix" "$@" ;;
  *) exec "$compiler" "$@" ;;
esac
