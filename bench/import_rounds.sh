#!/usr/bin/env bash
# The import benchmark (bench_repli_import) of two builds in turn, round
# after round, so that a machine's load hits both alike: for each run the
# processor time per row of the bulk road and of the row-wise road at the
# first size (NMQ_BENCH_ROWS, default here 300,000).
#
#   bench/import_rounds.sh BUILD-A BUILD-B [rounds]
#
# BUILD-A and BUILD-B are build folders holding bin/bench_repli_import
# (for instance an earlier version's and this one's, both Release).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BUILD-A BUILD-B [rounds]" >&2; exit 2; }
rounds=${3:-3}
export NMQ_BENCH_ROWS=${NMQ_BENCH_ROWS:-300000} QT_QPA_PLATFORM=offscreen
echo "load: $(uptime)"
printf '%-6s %-40s %14s %14s\n' round build "bulk µs/row" "row-wise µs/row"
for ((r = 1; r <= rounds; r++)); do
  for build in "$1" "$2"; do
    out=$("$build/bin/bench_repli_import")
    # The first line of figures of each table: the bulk road's processor
    # time per row (column 8), then the row-wise road's (column 5).
    bulk=$(awk '$1 ~ /^[0-9]+$/ { print $8; exit }' <<<"$out")
    rows=$(awk '/^row-wise/ { t = 1; next } t && $1 ~ /^[0-9]+$/ { print $5; exit }' <<<"$out")
    printf '%-6s %-40s %14s %14s\n' "$r" "$build" "$bulk" "$rows"
  done
done
echo "load: $(uptime)"
