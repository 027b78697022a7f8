#!/usr/bin/env bash
# Uploads a release's debug files to the crash server, which then shows function names, files
# and lines in the call stacks of that release's crash reports (and symbolises again the
# reports it already has).
#   CRASHSERVER_TOKEN=<token> dist/upload-symbols.sh SERVER [SYMBOLS_DIR...]
# SERVER is the crash server's address (http://host:port); the token comes from
# "crashserver/serve token NAME" and is read from the environment, so that it appears on no
# command line. Each SYMBOLS_DIR is a release's symbols/<version> folder (default: every version
# under build/win/release/symbols). Exits non-zero when an upload is refused.
set -euo pipefail
if [ $# -lt 1 ] || [ -z "${CRASHSERVER_TOKEN:-}" ]; then
  echo "usage: CRASHSERVER_TOKEN=<token> $0 SERVER [SYMBOLS_DIR...]" >&2
  exit 2
fi
server=${1%/}; shift
if [ $# -eq 0 ]; then
  set -- "$(cd "$(dirname "$0")/.." && pwd)"/build/win/release/symbols/*/
fi
status=0
for folder in "$@"; do
  folder=${folder%/}
  version=$(basename "$folder")
  for debug in "$folder"/*.debug; do
    [ -f "$debug" ] || continue
    image=$(basename "$debug" .debug)
    if answer=$(curl -sS --fail-with-body -H @<(printf 'Authorization: Bearer %s\n' "$CRASHSERVER_TOKEN") \
                  -F "version=$version" -F "image=$image" -F "file=@$debug;type=application/octet-stream" \
                  "$server/api/symbols"); then
      echo "upload-symbols: $version $image: $answer"
    else
      echo "upload-symbols: $version $image refused: $answer" >&2
      status=1
    fi
  done
done
exit $status
