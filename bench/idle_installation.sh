# The installation the idle-pass benchmarks run on, sourced by them (root:
# the repository): a server (the schema in manager/schema, one table, one
# replication definition) whose N client participants K00001, ... each
# have their input and output folder DIR/p/<i>/in and DIR/p/<i>/out and
# their last run now, so that no row changed since. Sourcing it makes the
# working folder $work (removed when the script ends) and points the
# runs' home and temporary folders into it. BENCH_SCHEMA names another
# schema file (an earlier version's, to measure that version's program).

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$TMPDIR" && chmod 700 "$HOME"

# install DIR N: the installation with N client participants.
install() {
  local dir=$1 n=$2
  mkdir -p "$dir/user"
  sqlite3 "$dir/server.db" < "${BENCH_SCHEMA:-$root/manager/schema/syncomat_schema.sql}"
  sqlite3 "$dir/server.db" <<SQL
insert into kvd_S00 (id, sid, dat_id) values (hex(randomblob(16)), 1, 1);
create table kvd_d20 (
  id varchar2(32) primary key, nr number(10), name varchar2(80), ort varchar2(80),
  deleted number(3) default 0, mandant number(10) default -1,
  ins_user number(10), ins_date date, upd_user number(10), upd_date date,
  del_user number(10), del_date date);
insert into kvd_d20 (id, nr, name, ort, ins_date, upd_date)
  values ('A0', 100, 'Lager Mitte', 'Straubing', '2024-01-15 08:00:00', '2024-01-15 08:00:00');
insert into kvd_s17 (id, sid, bez) values ('S17KUNDEN', 20, 'Kunden');
insert into kvd_s1711 (id, sid, bez, s17_sid, typ, suchb, tv_own, tv_lvl, tv_pos, tv_img)
values ('S1711KUNDEN', 21, 'Kunden', 20, 3, 'SYNCOMAT', -1, 1, 1, 1);
insert into kvd_s1710 (id, sid, s17_sid, lfdnr, bez, inhalt, params, inaktiv)
values ('S1710KUNDEN', 22, 20, 1, 'Kunden', 'select * from kvd_d20 d20',
        'DIRECTION=BOTH' || char(13, 10) || 'ADD_LAST_TRANS_REPLI_DATE=1', 0);
with recursive p(i) as (select 1 union all select i + 1 from p where i < $n)
insert into kvd_s1722 (id, sid, code, bez, in_path, out_path, start_time, last_repli, s50_sid)
select hex(randomblob(16)), 1000 + i, 'K' || substr('0000' || i, -5), 'Filiale ' || i,
       '$dir/p/' || i || '/in', '$dir/p/' || i || '/out', '06:00;18:00', datetime('now', 'localtime'), -1 from p;
SQL
  for ((i = 1; i <= n; i++)); do mkdir -p "$dir/p/$i/in" "$dir/p/$i/out"; done
  cat > "$dir/syncomat.ini" <<INI
[App]
Connection=$dir/connection.ini
[Replica]
RepliDefs=21
[userini]
inipath=$dir/user
INI
  (umask 077; printf '[Login]\nuser=bench\nalias=%s\n' "$dir/server.db" > "$dir/connection.ini")
}
