#!/usr/bin/env bash
# Runs a command with an X display: a private Xvfb (with a small window manager) unless
# VANTO_USE_DISPLAY=1 and $DISPLAY is set. VANTO_SCREEN sets the screen size (WxHxD).
set -euo pipefail
if [ "${VANTO_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
SCREEN=${VANTO_SCREEN:-1280x1024x24}
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 "$SCREEN" -nolisten tcp 5>"$fifo" >/dev/null 2>&1 &
xpid=$!
read -r num < "$fifo"; rm -f "$fifo"
export DISPLAY=":$num"
cleanup() { kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; }
trap cleanup EXIT
"$@"
