#!/usr/bin/env bash
# The system calls that make a server's pass durable, counted by strace:
# fdatasync, fsync, pwrite64 (the database's writes) and write (BENCH_TRACE
# gives other strace options, as "-e trace=all" for every call; with
# BENCH_CPU=1 the passes run untraced and it prints their processor
# time instead). On the installation of bench/idle_installation.sh with
# three client participants (its line over the customers runs in both
# directions), three passes run:
#   1. the first, importing FILES files of client 1 (bench_block_files:
#      four blocks each, a mode-3 block of changed rows, a mode-3 block of
#      rows sent before, a mode-5 block deleting one customer, a mode-0
#      block of new rows; ROWS rows a block), which also does what an
#      installation does once;
#   2. the next, with the next FILES files of the same shape: the rows sent
#      before are unchanged now and their blocks write nothing;
#   3. one with nothing to import.
#
#   bench/pass_syncs_bench.sh [program] [files] [rows]
#
# program defaults to build-bench/bin/syncomat, files to 30, rows to 5.
# BENCH_BLOCK_FILES names the writer (default: bench_block_files beside
# the program), BENCH_SCHEMA another schema file for the installation (an
# earlier version's, to count that version's program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build-bench/bin/syncomat}")
files=${2:-30}
rows=${3:-5}
writer=$(realpath "${BENCH_BLOCK_FILES:-$(dirname "$program")/bench_block_files}")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -x "$writer" ] || { echo "no writer at $writer" >&2; exit 1; }
. "$root/bench/idle_installation.sh"  # the working folder "$work" too
. "$root/bench/timed_pass.sh"

dir=$work/server
install "$dir" 3
db=$dir/server.db
sqlite3 "$db" "with recursive p(i) as (select 1 union all select i + 1 from p where i < $files)
insert into kvd_d20 (id, nr, name, upd_date) select 'D' || i, i, 'Kunde ' || i, '2024-01-15 08:00:00' from p"

# pass TITLE: one pass under strace, its calls; with BENCH_CPU=1 untraced,
# its processor seconds (user and system).
pass() {
  if [ "${BENCH_CPU:-0}" = 1 ]; then
    echo "$1: $(timed_pass "$dir" | awk '{ print $1 }') s of processor time"
  else
    strace -f -c ${BENCH_TRACE:--e trace=fdatasync,fsync,pwrite64,write} -o "$work/calls" \
      sh -c 'cd "$1" && "$2" terminate "inipath=$1" >/dev/null 2>&1' sh "$dir" "$program" ||
      echo "  the pass failed" >&2
    echo "$1: calls"
    awk '$NF ~ /^[a-z_0-9]+$/ && $4 ~ /^[0-9]+$/ { printf "  %-10s %s\n", $NF, $4 }' "$work/calls" | sort
  fi
  [ -z "$(ls "$dir/p/1/in/"*.trp 2>/dev/null)" ] || echo "  files stayed in the input folder" >&2
}
"$writer" "$dir/p/1/in" 240307_140000 "$files" "$rows" "07.03.2024 14:00:00"
pass "the first pass, importing $files files of 4 blocks"
"$writer" "$dir/p/1/in" 240307_141000 "$files" "$rows" "07.03.2024 14:10:00"
pass "the next pass, importing $files files of 4 blocks"
pass "a pass with nothing to import"
echo "customers: $(sqlite3 "$db" "select count(*) || ', ' || sum(deleted <> 0) || ' deleted' from kvd_d20")," \
  "error rows: $(sqlite3 "$db" "select count(*) from kvd_d1722 where code = 'FEHLER'")"
