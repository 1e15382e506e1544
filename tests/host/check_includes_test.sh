#!/bin/sh
# scripts/check-includes on a copy of src/ with one planted include at a time: the clean copy
# passes, and each include that crosses the host's rooms the wrong way is refused with its file
# named. Usage: check_includes_test.sh SOURCE_TREE
set -eu
tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/src"
  cp -r "$tree/src" "$work/src"
}

fresh_copy
"$tree/scripts/check-includes" "$work" >/dev/null || { echo "the clean copy is refused" >&2; exit 1; }

# Each case: the file the include is planted in, and the header it includes.
failures=0
while read -r file header; do
  fresh_copy
  printf '#include "%s"\n' "$header" >>"$work/$file"
  if out=$("$tree/scripts/check-includes" "$work"); then
    echo "not refused: $file including $header" >&2
    failures=$((failures + 1))
  elif ! echo "$out" | grep -q "$file: $header"; then
    echo "refused without naming $file: $header:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
src/host/frontend/window/window.cpp host/frontend/web/web_front.h
src/host/frontend/web/web_front.cpp host/frontend/window/window_state.h
src/host/output/gif/gif_record.cpp host/frontend/headless/headless.h
src/host/output/png/png_file.cpp host/frontend/window/window.h
src/host/frontend/headless/headless.cpp host/frontend/live/window_keys.h
src/host/common/quoted.cpp host/options/outputs.h
src/host/frontend/live/window_layout.cpp host/entry/host_main.h
CASES
[ "$failures" -eq 0 ]
