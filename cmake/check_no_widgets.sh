#!/bin/sh
# Fails when a static library uses a symbol that the Qt Widgets library
# defines: the headless libraries must build and run without widgets.
# Usage: check_no_widgets.sh <library.a> <libQt6Widgets.so>
set -eu
archive=$1
widgets=$2
used=$(mktemp)
offered=$(mktemp)
trap 'rm -f "$used" "$offered"' EXIT
nm -u -j "$archive" 2>/dev/null | sort -u >"$used"
nm -D --defined-only -j --without-symbol-versions "$widgets" | sort -u >"$offered"
found=$(comm -12 "$used" "$offered")
if [ -n "$found" ]; then
  echo "$(basename "$archive") is headless but uses Qt Widgets:" >&2
  echo "$found" | c++filt | head -20 >&2
  exit 1
fi
