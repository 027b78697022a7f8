#!/usr/bin/env bash
# Checks that each given .exe carries its manifest with the list of Windows versions it was made
# for (Vista, 7, 8, 8.1, 10 and 11) and asks for no more rights than its user has.
set -u
ids=(e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a
     4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78
     8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
status=0
for exe in "$@"; do
  for id in "${ids[@]}"; do
    if ! grep -aq "<supportedOS Id=\"{$id}\"/>" "$exe"; then
      echo "$exe: its manifest does not name the Windows version {$id}"; status=1
    fi
  done
  if ! grep -aq '<requestedExecutionLevel level="asInvoker"' "$exe"; then
    echo "$exe: its manifest does not run it as the invoking user"; status=1
  fi
done
[ $status -eq 0 ] && echo "manifests ok: $*"
exit $status
