#!/usr/bin/env bash
# A pass with nothing to do over folders that grow with the years: the
# installation of bench/idle_installation.sh with one client participant,
# run once each with
#   - empty folders,
#   - N archives in its input folder's "Archiv" (what a year of imports
#     files there at one archive every five minutes: 105,120),
#   - N archives in its output folder that no one collects,
#   - both.
# Prints the processor time (user + system) of "syncomat terminate" for
# each, the median of R runs.
#
#   bench/idle_folders_bench.sh [program] [N] [R]
#
# program defaults to build-bench/bin/syncomat, N to 105120, R to 5.
# Everything lives in a temporary folder that is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build-bench/bin/syncomat}
n=${2:-105120}
repeats=${3:-5}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
program=$(realpath "$program")

. "$root/bench/idle_installation.sh"  # the working folder "$work" too
. "$root/bench/timed_pass.sh"
dir="$work/server"
install "$dir" 1
in="$dir/p/1/in" out="$dir/p/1/out"
mkdir -p "$in/Archiv"

# archives FOLDER CODE: N empty archive files of a year of runs, one every
# five minutes.
archives() {
  python3 - "$1" "$2" "$n" <<'PY'
import datetime, os, sys
folder, code, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
t = datetime.datetime(2023, 1, 1)
for i in range(count):
    name = "REPLI_%s_%s_001_001_trp.zip" % ((t + datetime.timedelta(minutes=5 * i)).strftime("%y%m%d_%H%M%S"), code)
    open(os.path.join(folder, name), "w").close()
PY
}

# run: the median processor seconds of R passes.
run() {
  local times=() cpu
  for ((r = 0; r < repeats; r++)); do
    sqlite3 "$dir/server.db" "update kvd_s1722 set last_repli = datetime('now', 'localtime')"
    read -r cpu _ < <(timed_pass "$dir")
    times+=("$cpu")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "load: $(uptime)"
printf '%-40s %s\n' "folders" "processor time (median of $repeats)"
printf '%-40s %s s\n' "empty" "$(run)"
archives "$in/Archiv" S
printf '%-40s %s s\n' "$n archives in Archiv" "$(run)"
mv "$in/Archiv" "$in/Archiv.away" && mkdir "$in/Archiv"
archives "$out" K00001
printf '%-40s %s s\n' "$n uncollected archives in the output folder" "$(run)"
rmdir "$in/Archiv" && mv "$in/Archiv.away" "$in/Archiv"
printf '%-40s %s s\n' "both" "$(run)"
