#!/usr/bin/env bash
# The pages hold to the tree: every relative link of README.md and docs/*.md
# leads to a file (and its #anchor to a heading of it), and every key and
# section the settings table names is a text the code reads. Prints each
# miss and fails on any.
#
#   tests/docs_check.sh [source folder]
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
misses=0
miss() { echo "$*" >&2; misses=$((misses + 1)); }

# The anchors of a page's headings as the pages' renderer makes them:
# lower case, punctuation dropped, blanks as "-"; one a line, read once.
declare -A anchors
anchors_of() {
  [ -n "${anchors[$1]+set}" ] && return
  anchors[$1]=$'\n'$(sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" |
                     sed -E 's/.*/\L&/; s/[^[:alnum:] _-]//g; s/ /-/g')$'\n'
}

for page in "$root"/README.md "$root"/docs/*.md; do
  dir=${page%/*}
  shown=${page#"$root"/}
  # Links outside code blocks: ](target) with no scheme.
  while IFS= read -r target; do
    case $target in http:* | https:* | mailto:*) continue ;; esac
    file=${target%%#*}
    anchor=
    [[ $target == *#* ]] && anchor=${target#*#}
    path=$page
    if [ -n "$file" ]; then
      path=$dir/$file
      [ -e "$path" ] || { miss "$shown: no file $file"; continue; }
    fi
    [ -n "$anchor" ] && [ -f "$path" ] || continue
    anchors_of "$path"
    [[ ${anchors[$path]} == *$'\n'"$anchor"$'\n'* ]] || miss "$shown: no heading #$anchor in ${path#"$root"/}"
  done < <(awk '/^ {4}|^```/ {next} {print}' "$page" | grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\((.*)\)$/\1/')
done

# The settings table: its rows between "## Every setting" and the next
# heading; column 2 is the section, column 3 the keys in backticks.
# Every quoted text of the sources, once, in lower case (keys and sections
# are read without regard to case).
declare -A quoted
while IFS= read -r text; do quoted[$text]=1; done < <(
  grep -rhoE --include='*.cpp' --include='*.h' '"[^"]+"' \
    "$root"/manager "$root"/replication "$root"/foundation "$root"/data | tr -d '"' | sed 's/.*/\L&/' | sort -u)
while IFS='|' read -r _ _ section keys _; do
  cells="$section $keys"
  while [[ $cells =~ \`([^\`]+)\` ]]; do
    word=${BASH_REMATCH[1]}
    cells=${cells#*"\`$word\`"}
    case $word in '<'* | *'=' | *…*) continue ;; esac
    [ -n "${quoted[${word,,}]+set}" ] || miss "docs/settings.md: $word is read nowhere in the code"
  done
done < <(awk '/^## Every setting/ {on = 1; next} /^## / {on = 0} on && /^\| / && !/^\|---/ && !/^\| file/' \
           "$root"/docs/settings.md)

[ "$misses" -eq 0 ] || { echo "$misses misses" >&2; exit 1; }
echo "links and settings hold"
