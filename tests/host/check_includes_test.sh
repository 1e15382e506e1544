#!/bin/sh
# scripts/check-includes on a copy of src/: the clean copy passes, and with includes planted that
# cross the host's rooms the wrong way it fails and names each of them.
# Usage: check_includes_test.sh SOURCE_TREE
set -eu
tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$tree/src" "$work/src"
"$tree/scripts/check-includes" "$work" >/dev/null || { echo "the clean copy is refused" >&2; exit 1; }

# Each case: the file an include is planted in, and the header it includes. All are planted in
# the copy at once; the check must fail and name every one.
cases='src/host/frontend/window/window.cpp host/frontend/web/web_front.h
src/host/frontend/web/web_front.cpp host/frontend/window/window_state.h
src/host/output/gif/gif_record.cpp host/frontend/headless/headless.h
src/host/output/png/png_file.cpp host/frontend/window/window.h
src/host/frontend/headless/headless.cpp host/frontend/live/window_keys.h
src/host/common/quoted.cpp host/options/outputs.h
src/host/frontend/live/window_layout.cpp host/entry/host_main.h'
echo "$cases" | while read -r file header; do
  printf '#include "%s"\n' "$header" >>"$work/$file"
done
if out=$("$tree/scripts/check-includes" "$work"); then
  echo "the planted includes are not refused" >&2
  exit 1
fi
failures=0
for line in $(echo "$cases" | tr ' ' '|'); do
  file=${line%%|*}
  header=${line#*|}
  if ! echo "$out" | grep -q "^check-includes: $file: $header "; then
    echo "not refused: $file including $header" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
