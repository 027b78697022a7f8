#!/usr/bin/env bash
# Runs a command with a small file system of its own, seen by Wine programs as a drive:
#   tools/with-small-disk.sh SIZE DRIVE COMMAND...      e.g. with-small-disk.sh 8m q x.exe
# A tmpfs of SIZE is mounted on a fresh folder and linked into the prefix's dosdevices as
# DRIVE:, so the programs meet a really full disk there. The command finds the drive in
# VANTO_SMALL_DISK ("Q:\") and the folder in VANTO_SMALL_DISK_UNIX.
# Mounting needs root (and a system that lets root mount); where that is not possible the
# command is not run and the script exits with 77, which CTest reports as a skipped test.
set -euo pipefail
size=$1
drive=$2
shift 2
source "$(dirname "$0")/wine-env.sh"
mountpoint=$(mktemp -d "${TMPDIR:-/tmp}/vanto-small-disk.XXXXXX")
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o "size=$size,mode=0777" vanto-small-disk "$mountpoint" 2>/dev/null; then
  rmdir "$mountpoint"
  echo "with-small-disk: SKIPPED: cannot mount a $size file system here (it needs root and the" \
       "right to mount); the full-disk tests did not run" >&2
  exit 77
fi
link="$WINEPREFIX/dosdevices/${drive,,}:"
cleanup() {
  rm -f "$link"
  umount "$mountpoint" 2>/dev/null || umount -l "$mountpoint" 2>/dev/null || true
  rmdir "$mountpoint" 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$mountpoint" "$link"
export VANTO_SMALL_DISK="${drive^^}:\\"
export VANTO_SMALL_DISK_UNIX="$mountpoint"
rc=0
"$@" || rc=$?
exit $rc
