#!/usr/bin/env bash
# The pages hold to the tree: every relative link of README.md and docs/*.md
# leads to a file (and its #anchor to a heading of it), every key and
# section the settings table names is a text the code reads, and the error
# rows' page lists exactly the texts the code makes with protocolText.
# Prints each miss and fails on any.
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

# The texts of the run protocol: each pattern of a protocolText call (its
# literals joined, "%1".."%9" as "…") is the first cell of a row of a table
# of docs/error-rows.md, in double quotes; and each such cell is a pattern.
# A call whose pattern is no literal, holds a line break or skips a number
# is a miss of its own.
declare -A made listed
while IFS= read -r line; do
  case $line in
    '!'*) miss "${line#!}" ;;
    *) made[$line]=1 ;;
  esac
done < <(cd "$root" && grep -rlZ --include='*.cpp' --include='*.h' 'protocolText(' \
           platform foundation data replication controls forms syslib manager | xargs -0 perl -0777 -ne '
  while (/\bprotocolText\((\s*)/g) {
    my $at = pos;
    my $line = 1 + (substr($_, 0, $at) =~ tr/\n//);
    next if substr($_, 0, $at) =~ /QString\s+protocolText\(\s*$/;
    unless (substr($_, $at) =~ /\A((?:u"(?:[^"\\]|\\.)*"\s*)+)[,)]/) {
      print "!$ARGV:$line: protocolText takes its pattern as a literal\n";
      next;
    }
    my ($literals, $text) = ($1, "");
    $text .= $1 while $literals =~ /u"((?:[^"\\]|\\.)*)"/g;
    if ($text =~ /\\[^"\\]/) { print "!$ARGV:$line: a pattern is one line\n"; next; }
    $text =~ s/\\(.)/$1/g;
    my %n = map { $_ => 1 } $text =~ /%([1-9])/g;
    for my $i (1 .. scalar(keys %n)) {
      print "!$ARGV:$line: the pattern skips %$i\n" unless $n{$i};
    }
    $text =~ s/%[1-9]/\xe2\x80\xa6/g;
    print "$text\n";
  }')
while IFS= read -r cell; do
  listed[$cell]=1
  [ -n "${made[$cell]+set}" ] || miss "docs/error-rows.md: \"$cell\" is no text the code makes"
done < <(awk -F'|' '/^\| / && !/^\|---/ {print $2}' "$root"/docs/error-rows.md |
           sed -nE 's/^ *"(.*)" *$/\1/p')
for text in "${!made[@]}"; do
  [ -n "${listed[$text]+set}" ] || miss "docs/error-rows.md lacks a row for \"$text\""
done
[ ${#made[@]} -gt 0 ] || miss "no protocolText call found"

[ "$misses" -eq 0 ] || { echo "$misses misses" >&2; exit 1; }
echo "links, settings and error rows hold"
