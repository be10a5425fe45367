#!/usr/bin/env bash
# The pass with nothing to do: a server installation (the schema in
# manager/schema, one table, one replication definition) with N client
# participants, each with its input and output folder and its last run
# now, so that no row changed since. Runs "syncomat terminate" on it once
# and prints the processor time (user + system) and the wall clock, for
# each N. Each run waits one second after its import, as every run does, so
# the wall clock is at least N seconds.
#
#   bench/idle_pass_bench.sh [program] [counts...]
#
# program defaults to build-bench/bin/syncomat, counts to "100 1000".
# Everything lives in a temporary folder that is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build-bench/bin/syncomat}
shift || true
counts=("${@:-100}")
[ $# -gt 0 ] || counts=(100 1000)
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
program=$(realpath "$program")  # the runs start in the installation's folder

. "$root/bench/idle_installation.sh"  # the working folder "$work" too
. "$root/bench/timed_pass.sh"

echo "load: $(uptime)"
printf '%-12s %-16s %-12s %-22s\n' participants "processor time" "wall clock" "processor per participant"
for n in "${counts[@]}"; do
  dir="$work/n$n"
  install "$dir" "$n"
  read -r cpu wall < <(timed_pass "$dir")
  rows=$(sqlite3 "$dir/server.db" "select count(*) from kvd_d1722")
  archives=$(find "$dir/p" -name '*.zip' | wc -l)
  printf '%-12s %-16s %-12s %-22s\n' "$n" "${cpu} s" "${wall} s" \
    "$(awk -v c="$cpu" -v n="$n" 'BEGIN { printf "%.2f ms", 1000 * c / n }')"
  echo "  protocol rows: $rows, archives: $archives"
done
