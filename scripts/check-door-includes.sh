#!/usr/bin/env bash
# A door includes the kit through doorkit/door.h only, besides the run time's text files and
# the bounded text type: any other project header included from door/ fails this check.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
allowed='^#include "(doorkit/door\.h|platform/runtime\.h|platform/bounded_text\.h|door/[a-z_]+\.h)"'
status=0
while IFS= read -r line; do
  file=${line%%:*}
  text=${line#*:}
  text=${text#*:}
  if ! [[ $text =~ $allowed ]]; then
    echo "${file#"$top"/}: $text: a door includes the kit through doorkit/door.h" >&2
    status=1
  fi
done < <(grep -Hn '^#include "' "$top"/door/*.cpp "$top"/door/*.h)
[ $status -eq 0 ] && echo "door/ includes only doorkit/door.h, the run time and bounded texts"
exit $status
