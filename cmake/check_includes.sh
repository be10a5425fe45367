#!/bin/sh
# Fails when a source or header below a subsystem's folder includes a header
# of a folder it must not reach (a layer above it).
# Usage: check_includes.sh <folder> <forbidden folder>...
set -eu
folder=$1
shift
pattern=$(printf '%s|' "$@")
pattern=${pattern%|}
found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)/" "$folder" \
  --include='*.cpp' --include='*.h' || true)
if [ -n "$found" ]; then
  echo "$(basename "$folder") must include nothing of: $*" >&2
  echo "$found" | head -20 >&2
  exit 1
fi
