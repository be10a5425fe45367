#!/usr/bin/env bash
# A pass with nothing to do over folders that grow with the years: a
# server installation (the schema in manager/schema, one table, one
# replication definition) with one client participant whose last run is
# now, run once each with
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$TMPDIR" && chmod 700 "$HOME"

dir="$work/server"
mkdir -p "$dir/user" "$dir/in/Archiv" "$dir/out"
sqlite3 "$dir/server.db" < "$root/manager/schema/syncomat_schema.sql"
sqlite3 "$dir/server.db" <<SQL
insert into kvd_S00 (id, sid, dat_id) values (hex(randomblob(16)), 1, 1);
create table kvd_d20 (
  id varchar2(32) primary key, nr number(10), name varchar2(80),
  deleted number(3) default 0, mandant number(10) default -1,
  ins_user number(10), ins_date date, upd_user number(10), upd_date date,
  del_user number(10), del_date date);
insert into kvd_s17 (id, sid, bez) values ('S17KUNDEN', 20, 'Kunden');
insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img)
values ('S1711KUNDEN', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);
insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv)
values ('S1710KUNDEN', 22, 20, 1, 'Kunden', 'select * from kvd_d20 d20',
        'DIRECTION=BOTH' || char(13, 10) || 'ADD_LAST_TRANS_REPLI_DATE=1', 0);
insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, last_repli, s50_sid)
values ('P1', 1001, 'K00001', 'Filiale 1', '$dir/in', '$dir/out', '06:00;18:00', datetime('now', 'localtime'), -1);
SQL
cat > "$dir/syncomat.ini" <<INI
[App]
Connection=$dir/connection.ini
[Replica]
RepliDefs=21
[userini]
inipath=$dir/user
INI
(umask 077; printf '[Login]\nuser=bench\nalias=%s\n' "$dir/server.db" > "$dir/connection.ini")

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
  local times=() out
  for ((r = 0; r < repeats; r++)); do
    sqlite3 "$dir/server.db" "update kvd_s1722 set last_repli = datetime('now', 'localtime')"
    TIMEFORMAT='%U %S'
    out=$( { time (cd "$dir" && "$program" terminate "inipath=$dir" >/dev/null 2>&1); } 2>&1 ) ||
      { echo "syncomat terminate failed" >&2; exit 1; }
    times+=("$(awk '{ printf "%.3f", $1 + $2 }' <<<"$out")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "load: $(uptime)"
printf '%-40s %s\n' "folders" "processor time (median of $repeats)"
printf '%-40s %s s\n' "empty" "$(run)"
archives "$dir/in/Archiv" S
printf '%-40s %s s\n' "$n archives in Archiv" "$(run)"
mv "$dir/in/Archiv" "$dir/in/Archiv.away" && mkdir "$dir/in/Archiv"
archives "$dir/out" K00001
printf '%-40s %s s\n' "$n uncollected archives in the output folder" "$(run)"
rmdir "$dir/in/Archiv" && mv "$dir/in/Archiv.away" "$dir/in/Archiv"
printf '%-40s %s s\n' "both" "$(run)"
