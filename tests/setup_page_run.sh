#!/usr/bin/env bash
# The set-up page runs as typed: every ```sh block of
# docs/setting-up-an-installation.md, in order, in one shell on a fresh
# home folder, with the page's $HOME/syncomat standing for the source tree
# and its build; then each installation the page makes holds the rows all
# of them changed. Fails at the first command that fails.
#
#   tests/setup_page_run.sh <source folder> <program syncomat>
#
# KEEP=1 keeps the folder the commands ran in, and names it.
set -uo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$1" && pwd)
program=$(realpath "$2")
page=$root/docs/setting-up-an-installation.md

work=$(mktemp -d)
if [ -n "${KEEP:-}" ]; then echo "the commands run in $work"; else trap 'rm -rf "$work"' EXIT; fi
# The runs write nowhere else: home, runtime and temporary folders lie here.
export HOME=$work/home XDG_RUNTIME_DIR=$work/home TMPDIR=$work/tmp
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME/syncomat/build/bin" "$TMPDIR"
chmod 700 "$HOME"
ln -s "$root/manager" "$HOME/syncomat/manager"
ln -s "$program" "$HOME/syncomat/build/bin/syncomat"

# The page's commands: the lines between "```sh" and "```".
awk '/^```sh$/ {on = 1; next} /^```/ {on = 0} on' "$page" > "$work/commands.sh"
[ -s "$work/commands.sh" ] || { echo "no commands in $page" >&2; exit 1; }
(cd "$HOME" && bash -euo pipefail "$work/commands.sh") > "$work/output" 2>&1
status=$?
cat "$work/output"
[ $status -eq 0 ] || { echo "a command of the page failed (exit $status)" >&2; exit 1; }

# Each of the three installations the page made in its $R ($HOME/repl)
# holds every changed row.
dbs=("$HOME"/repl/*/*.db)
[ ${#dbs[@]} -eq 3 ] || { echo "${#dbs[@]} databases in \$HOME/repl instead of 3" >&2; exit 1; }
fails=0
for db in "${dbs[@]}"; do
  rows=$(sqlite3 "$db" "select group_concat(id, ' ') from (select id from kvd_d20 order by id)")
  [ "$rows" = "A1 B1 C1" ] || { echo "${db#"$HOME"/}: $rows instead of A1 B1 C1" >&2; fails=1; }
done
[ $fails -eq 0 ] || exit 1
echo "the set-up page ran as typed"
