#!/usr/bin/env bash
# A pass on day one against the same pass after a year: a server
# installation (the schema in manager/schema, one definition) with three
# client participants, once without history and once with a year's history
# of passes every five minutes, made by direct inserts of rows shaped like
# the program's own: 840,960 rows of the run protocol (per pass the start
# and end rows and, for each client, an import and an export row with their
# protocol text) and 315,360 entries of the import log (one file of each
# client per pass). On each, "syncomat terminate" runs as an idle pass
# (nothing waits, nothing changed) and as a pass that imports 100 small
# files from one client; the script prints the median processor time (user
# and system) of the runs of each and the ratio of a year to none.
#
#   bench/history_pass_bench.sh [program] [runs]
#
# With BENCH_SYNCS=1 it makes only the installation without history and
# counts, by strace, the calls to fdatasync, fsync and pwrite64 (the
# database's writes and syncs) of its first pass that imports a batch
# (which also does what an installation does once: its database taken into
# the write-ahead log, its settings and profile written) and of the next
# pass, with the next batch (runs at least 2).
#
# program defaults to build-bench/bin/syncomat, runs (of each pass on each
# installation) to 5. BENCH_SCHEMA names another schema file for the
# installations (an earlier version's, to measure that version's program).
# The files to import come from a peer installation whose definition has
# 100 lines over one table; the server takes them by a line TOSERVER, so it
# exports nothing back, and runs an idle line over another table in both
# directions. Everything lives in a temporary folder (about 3 GB for the
# year's database) that is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build-bench/bin/syncomat}")
. "$root/bench/timed_pass.sh"
runs=${2:-5}
[ "${BENCH_SYNCS:-0}" != 1 ] || [ "$runs" -ge 2 ] || runs=2  # the syncs need two batches
schema=${BENCH_SCHEMA:-$root/manager/schema/syncomat_schema.sql}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$TMPDIR" && chmod 700 "$HOME"
crlf="char(13, 10)"

# files DIR DB: the program ini and the connection file of an installation.
files() {
  local dir=$1 db=$2
  mkdir -p "$dir/user"
  printf '[App]\nConnection=%s/connection.ini\n[Replica]\nRepliDefs=21\n[userini]\ninipath=%s/user\n' \
    "$dir" "$dir" > "$dir/syncomat.ini"
  (umask 077; printf '[Login]\nuser=bench\nalias=%s\n' "$dir/$db" > "$dir/connection.ini")
}

# definition DB LINES: definition 21 with the lines given as SQL values rows.
definition() {
  sqlite3 "$1" <<SQL
insert into kvd_s17 (id, sid, bez) values ('S17', 20, 'Kunden');
insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img)
values ('S1711', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);
$2
SQL
}

# database FILE DATID: the schema, the installation's data id and the
# customers' table.
database() {
  sqlite3 "$1" < "$schema"
  sqlite3 "$1" <<SQL
insert into kvd_S00 (id, sid, dat_id) values (hex(randomblob(16)), 1, $2);
create table kvd_d20 (
  id varchar2(32) primary key, nr number(10), name varchar2(80), ort varchar2(80),
  deleted number(3) default 0, mandant number(10) default -1,
  ins_user number(10), ins_date date, upd_user number(10), upd_date date,
  del_user number(10), del_date date);
SQL
}

# The peer: 100 customers, one line each, to its server participant "S".
peer=$work/peer
mkdir -p "$peer/out"
database "$peer/peer.db" 2
sqlite3 "$peer/peer.db" <<SQL
with recursive p(i) as (select 1 union all select i + 1 from p where i < 100)
insert into kvd_d20 (id, nr, name, ort, ins_date, upd_date)
select 'K' || i, i, 'Kunde ' || i, 'Straubing', datetime('now', 'localtime'), datetime('now', 'localtime') from p;
insert into kvd_s1722 (id, sid, code, bez, out_path, start_time, last_repli, s50_sid)
values ('PS', 1001, 'S', 'Zentrale', '$peer/out', '06:00', datetime('now', 'localtime'), -1);
SQL
definition "$peer/peer.db" "with recursive p(i) as (select 1 union all select i + 1 from p where i < 100)
insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv)
select 'L' || i, 100 + i, 20, i, 'Kunde ' || i, 'select * from kvd_d20 d20 where nr = ' || i, 'DIRECTION=BOTH', 0 from p;"
files "$peer" peer.db

# batch R: the peer's archives of its R-th pass, its rows changed before.
for ((r = 1; r <= runs; r++)); do
  sqlite3 "$peer/peer.db" "update kvd_d20 set upd_date = datetime('now', 'localtime')"
  (cd "$peer" && "$program" terminate "inipath=$peer" >/dev/null 2>&1) || { echo "the peer's pass failed" >&2; exit 1; }
  mkdir -p "$work/batch/$r" && mv "$peer/out/"*.zip "$work/batch/$r/"
  sleep 1  # the next pass's files carry another second in their names
done

# The server: three clients, the peer's customers taken by a line TOSERVER,
# and a line in both directions over a table with nothing changed.
server=$work/template
mkdir -p "$server"
database "$server/server.db" 1
sqlite3 "$server/server.db" <<SQL
create table kvd_d21 (
  id varchar2(32) primary key, name varchar2(80), deleted number(3) default 0, mandant number(10) default -1,
  ins_user number(10), ins_date date, upd_user number(10), upd_date date, del_user number(10), del_date date);
insert into kvd_d21 (id, name, ins_date, upd_date) values ('A0', 'Lager', '2024-01-15 08:00:00', '2024-01-15 08:00:00');
with recursive p(i) as (select 1 union all select i + 1 from p where i < 3)
insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, last_repli, s50_sid)
select 'P' || i, 1000 + i, 'K0000' || i, 'Filiale ' || i, '@DIR@/p/' || i || '/in', '@DIR@/p/' || i || '/out',
       '06:00;18:00', datetime('now', 'localtime'), -1 from p;
SQL
definition "$server/server.db" "insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv)
values ('L1', 22, 20, 1, 'Kunden', 'select * from kvd_d20 d20', 'DIRECTION=TOSERVER', 0),
       ('L2', 23, 20, 2, 'Lager', 'select * from kvd_d21 d21',
        'DIRECTION=BOTH' || $crlf || 'ADD_LAST_TRANS_REPLI_DATE=1', 0);"

# install NAME: a copy of the server in its own folder.
install() {
  local dir=$work/$1
  mkdir -p "$dir"
  cp "$server/server.db" "$dir/server.db"
  sqlite3 "$dir/server.db" "update kvd_s1722 set in_path = replace(in_path, '@DIR@', '$dir'),
                                                 out_path = replace(out_path, '@DIR@', '$dir')"
  for i in 1 2 3; do mkdir -p "$dir/p/$i/in" "$dir/p/$i/out"; done
  files "$dir" server.db
}

# history DB: a year of passes every five minutes up to today's midnight.
history() {
  sqlite3 "$1" >/dev/null <<SQL
pragma journal_mode = off;
pragma synchronous = off;
pragma cache_size = -500000;
create temp table slot as
  with recursive s(i) as (select 0 union all select i + 1 from s where i < 365 * 288 - 1)
  select i, datetime('now', 'localtime', 'start of day', '-365 days', '+' || (i * 300) || ' seconds') t from s;
create temp table kind(k);
insert into kind values (0), (1), (2), (3), (4), (5), (6), (7);
insert into kvd_d1722 (id, bez, prot, code, coden, deleted, mandant, ins_date, upd_date)
select hex(randomblob(16)),
       case when k = 0 then 'Programmstart' when k = 7 then 'Programmende'
            when k % 2 = 1 then 'Import für Filiale ' || ((k + 1) / 2) || ' - Import-Dateien: 1, Dauer: 00:00:00 - Ok'
            else 'Export für Filiale ' || (k / 2) || ' - Export-Abfragen: 2, Sätze: 1, Dauer: 00:00:00 - Ok' end,
       case when k in (0, 7) then null
            else replace(hex(zeroblob(30)), '0', '-') || $crlf || 'Start REPLI_' || substr(strftime('%Y%m%d_%H%M%S', t), 3) ||
                 '_S_001_001.trp' || $crlf || replace(hex(zeroblob(1650)), '0', 'x') || $crlf ||
                 replace(hex(zeroblob(30)), '0', '-') end,
       case when k in (0, 7) then 'APP' else 'OK' end, 0, 0, -1,
       datetime(t, '+' || k || ' seconds'), datetime(t, '+' || k || ' seconds')
  from slot, kind;
insert into KVD_D91 (ID, TV_OWN, TV_POS, TV_LVL, CODE, BEZ, MLEVEL, INFO_1, INFO_4, INS_DATE, UPD_DATE)
select hex(randomblob(16)), '-1', 1, 0, 'TRANSIMP_OK', 'TransportImport erfolgreich', 1,
       'REPLI_' || substr(strftime('%Y%m%d_%H%M%S', datetime(t, '+' || k || ' seconds')), 3) || '_S_001_001',
       lower(hex(randomblob(16))), datetime(t, '+' || (2 * k) || ' seconds'), datetime(t, '+' || (2 * k) || ' seconds')
  from slot, (select k from kind where k between 1 and 3);
SQL
}

# cpu DIR: one pass; prints its processor seconds (user + system).
cpu() { timed_pass "$1" | awk '{ print $1 }'; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure NAME: the idle passes, then the passes that import a batch each;
# prints "idle-median import-median" and the runs on stderr.
measure() {
  local dir=$work/$1 idle=() import=() r
  for ((r = 1; r <= runs; r++)); do idle+=("$(cpu "$dir")"); done
  for ((r = 1; r <= runs; r++)); do
    cp "$work/batch/$r/"*.zip "$dir/p/1/in/"
    import+=("$(cpu "$dir")")
    [ -z "$(ls "$dir/p/1/in/"*.zip 2>/dev/null)" ] || { echo "a batch stayed in $dir" >&2; exit 1; }
  done
  echo "$1: idle ${idle[*]} s; importing 100 files ${import[*]} s" >&2
  echo "$(printf '%s\n' "${idle[@]}" | median) $(printf '%s\n' "${import[@]}" | median)"
}

install none
if [ "${BENCH_SYNCS:-0}" = 1 ]; then
  for r in 1 2; do
    cp "$work/batch/$r/"*.zip "$work/none/p/1/in/"
    strace -f -c -e trace=fdatasync,fsync,pwrite64 -o "$work/syncs" \
      sh -c 'cd "$1" && "$2" terminate "inipath=$1" >/dev/null 2>&1' sh "$work/none" "$program"
    [ "$r" = 1 ] && echo "the first pass, importing 100 files: calls" || echo "the next pass, importing 100 files: calls"
    awk '$NF ~ /^(fdatasync|fsync|pwrite64)$/ { printf "  %-10s %s\n", $NF, $4 }' "$work/syncs"
  done
  exit 0
fi
install year
history "$work/year/server.db"
sync "$work/year/server.db"  # its pages written out, not by the first pass
count() { sqlite3 "$work/year/server.db" "select count(*) from $1"; }
echo "load: $(uptime)"
echo "a year: $(count kvd_d1722) protocol rows ($(sqlite3 "$work/year/server.db" \
  "select sum(length(prot)) / 1000000 from kvd_d1722") MB of protocol text), $(count KVD_D91) import-log rows," \
  "$(du -m "$work/year/server.db" | cut -f1) MB"
read -r none_idle none_import < <(measure none)
read -r year_idle year_import < <(measure year)
row() { printf '%-22s %-12s %-12s %s\n' "$1" "$2" "$3" "$4"; }
ratio() { awk -v a="$2" -v b="$1" 'BEGIN { printf "%.2f", a / b }'; }
row pass "no history" "a year" "ratio"
row idle "$none_idle s" "$year_idle s" "$(ratio "$none_idle" "$year_idle")"
row "importing 100 files" "$none_import s" "$year_import s" "$(ratio "$none_import" "$year_import")"
echo "after: $(count kvd_d1722) protocol rows, $(count KVD_D91) import-log rows"
