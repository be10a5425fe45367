-- Tables of a replication installation: participants, run settings and run
-- protocol, the changes imports wrote late, the participants' last stamped
-- runs, the replication definitions with their lines and rights, users,
-- number ranges, SQL parameters and the SQL protocol; and the indexes of
-- the look-ups a pass makes in the tables that grow with every pass.
-- Oracle type names; runs on an Oracle server, on the embedded engine
-- (exec_script) and in the sqlite3 shell alike. The one row of kvd_S00
-- (the installation's own dat_id) is written by whoever sets up the
-- installation, because it differs between installations.
-- The program is built with this file: at its start it makes the tables
-- and indexes an installation lacks (one "create table" or "create index"
-- statement each, ended by ";" at the end of a line), writing into a table
-- it makes the rows that the "insert into" statements of that table here
-- give, and refuses to run on a table that lacks a column declared here.

-- Participants: one row per installation this one exchanges files with.
create table kvd_s1722 (
  id varchar2(32) primary key,
  sid number(10),
  code varchar2(40),
  bez varchar2(80),
  man_code varchar2(40),
  man_bez varchar2(80),
  in_path varchar2(255),
  out_path varchar2(255),
  start_time varchar2(200),
  last_repli date,
  next_repli date,
  last_state number(3) default 0,
  last_count number(10) default 0,
  last_files number(10) default 0,
  s50_sid number(10),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Run settings: a single row whose params holds name=value lines.
create table kvd_s172201 (
  id varchar2(32) primary key,
  sid number(10),
  bez varchar2(80),
  params clob,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Run protocol: one row per program event and per import or export.
create table kvd_d1722 (
  id varchar2(32) primary key,
  bez varchar2(2000),
  prot clob,
  code varchar2(20),
  coden number(3),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Every start reads the run protocol from a day on.
create index kvd_d1722_ins_date on kvd_d1722 (ins_date);

-- Changes imports wrote with a date before the day they wrote them (an
-- archive that arrived late): the earliest latest change (upd_date or
-- del_date) and the earliest insert (ins_date or del_date), written at
-- ins_date. The export to a participant that ran before starts there; the
-- program removes an entry once every participant that is not removed
-- (deleted -2) has run past it.
create table kvd_d1723 (
  id varchar2(32) primary key,
  change_from date,
  insert_from date,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Each export reads, and each pass prunes, the entries from a time on.
create index kvd_d1723_ins_date on kvd_d1723 (ins_date);

-- The runs that stamped each participant (code) in the last ImportLogDays
-- days, the last three at least: the stamp the run set (run_time), the
-- identity of the installation that staged its copies in the output folder
-- (staged_by) and the lower bound of its export's date restriction
-- (export_from). Written in the transaction that saves the stamp, the
-- participant's older runs removed in the same step.
-- A participant's next run publishes another identity's staged copies only
-- where this table says that identity staged the stamped run; an import
-- keeps the details of a record tree that these exports may not have
-- brought to the participant yet.
create table kvd_d1724 (
  id varchar2(32) primary key,
  code varchar2(40),
  run_time date,
  staged_by varchar2(40),
  export_from date,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

create index kvd_d1724_code on kvd_d1724 (code, run_time);

-- When each run was kept (ins_date), as earlier versions looked runs up.
create index kvd_d1724_sent on kvd_d1724 (code, ins_date);

-- Made for an installation whose stamps an earlier version set: those runs
-- kept no identity (staged_by empty), so any identity's staged copies of
-- the stamp's second count as theirs.
insert into kvd_d1724 (id, code, run_time)
select id, trim(code), last_repli from kvd_s1722 where last_repli is not null;

-- When an import last wrote each detail row of a record tree (tab: the
-- table in lower case, row_key: the row's key), written in the import's
-- transaction. A file whose root is older does not bring back a detail
-- this installation had from an import since and then deleted outright;
-- the program removes a note after ImportLogDays days, as it removes old
-- runs.
create table kvd_d1725 (
  id varchar2(32) primary key,
  tab varchar2(40),
  row_key varchar2(80),
  written date,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

create unique index kvd_d1725_row on kvd_d1725 (tab, row_key);

create index kvd_d1725_written on kvd_d1725 (written);

-- The detail rows of record trees each participant's files showed it
-- holding (code): one row a detail row (tab: its table, link: the column
-- that ties it to its parent, both in lower case; row_key: its key), with
-- its latest change as the participant's last file showed it (changed) and
-- when that was (seen, written again at most once a day). Written in the
-- import's transaction. A participant's file that lacks such a row, as this
-- installation holds it, under a root it changed dropped it; no other row
-- is taken as dropped. Where that marked the row deleted here, dropped
-- holds the mark's date until the participant shows the row live again: a
-- later file of it that carries the row live (moved to another parent, in
-- a later part of its run) brings the row back. The program removes a
-- note after ImportLogDays days.
create table kvd_d1727 (
  id varchar2(32) primary key,
  code varchar2(40),
  tab varchar2(40),
  link varchar2(40),
  row_key varchar2(80),
  changed date,
  seen date,
  dropped date
);

create unique index kvd_d1727_row on kvd_d1727 (code, tab, link, row_key);

create index kvd_d1727_seen on kvd_d1727 (seen);

-- The input folder each participant's runs read last (code): the folder as
-- its path named it and its identity on the file system (device and
-- inode), so that a path re-pointed or a folder swapped or renamed shows.
-- told is 1 while the folder's files tell their sender: since the run that
-- first read this very folder, or last found another participant reading
-- it too, a run of this participant alone left it empty. Until then (0)
-- the import takes its files as from no known sender. A participant
-- without a row (one an earlier version ran) starts as re-pointed.
create table kvd_d1728 (
  id varchar2(32) primary key,
  code varchar2(40),
  folder varchar2(2000),
  told number(3) default 0,
  upd_date date
);

create unique index kvd_d1728_code on kvd_d1728 (code);

-- One row for each kind of what an earlier version stored by functions of
-- its own that the data layer's first open has rebuilt (id 'LIKE': its
-- LIKE counted case; id 'FUNKTIONEN': upper, lower, substr, instr,
-- replace, the trims, round and trunc answered as Oracle's): what was
-- rebuilt, the rows a CHECK now refuses, and when. The data layer makes
-- the table with this definition where a database lacks it.
create table kvd_d1726 (
  id varchar2(32) primary key,
  bez varchar2(2000),
  ins_date date
);

-- Replication definitions (typ 3) in a tree; suchb 'SYNCOMAT' marks the
-- ones the manager runs.
create table kvd_s1711 (
  id varchar2(32) primary key,
  sid number(10),
  bez varchar2(80),
  s17_sid number(10),
  typ number(3),
  suchb varchar2(40),
  params varchar2(2000),
  s10_01_sid number(10),
  s50_sid number(10),
  tv_own number(10) default -1,
  tv_lvl number(3),
  tv_pos number(5),
  tv_hc number(1) default 0,
  tv_img number(3),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- The line sets that definitions point to.
create table kvd_s17 (
  id varchar2(32) primary key,
  sid number(10),
  bez varchar2(80),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- The lines: SQL (inhalt) and its name=value parameters, in lfdnr order.
create table kvd_s1710 (
  id varchar2(32) primary key,
  sid number(10),
  s17_sid number(10),
  lfdnr number(5),
  bez varchar2(80),
  inhalt clob,
  params varchar2(2000),
  inaktiv number(1) default 0,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Rights of users on objects (obj_id: the definition's id).
create table kvd_s5040 (
  id varchar2(32) primary key,
  sid number(10),
  obj_id varchar2(32),
  modus number(3),
  s50_sid number(10),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Users and clients (skz 1); the profiles live in the blob columns, and
-- their saves store the row's checksum.
create table kvd_s50 (
  id varchar2(32) primary key,
  sid number(10),
  code varchar2(40),
  bez varchar2(80),
  skz number(3),
  profiledata blob,
  profileversion date,
  paramdata blob,
  paramversion date,
  checksum varchar2(32),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Number ranges for new keys, and the installation's data id.
create table kvd_S99 (
  id varchar2(32) primary key,
  sid number(10),
  code varchar2(10),
  bez varchar2(40),
  next_sid number(10),
  min_sid number(10),
  max_sid number(10),
  tabellenname varchar2(40),
  s00_sid varchar2(10),
  skz varchar2(10),
  filter varchar2(40),
  s50_03_sid varchar2(10),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

create table kvd_S00 (
  id varchar2(32) primary key,
  sid number(10),
  dat_id number(3),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- Values that replace ::name:: in SQL texts (abschnitt 'SQLPARAMS').
create table kvd_s0010 (
  id varchar2(32) primary key,
  sid number(10),
  abschnitt varchar2(40),
  param varchar2(80),
  wert varchar2(2000),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- SQL protocol: one row per logged data request.
create table KVD_D92 (
  id varchar2(32) primary key,
  code varchar2(60),
  bez varchar2(200),
  bem varchar2(200),
  win_user_name varchar2(100),
  win_comp_name varchar2(100),
  session_id varchar2(40),
  obj_code varchar2(40),
  dauer_before varchar2(20),
  dauer_data_request number(10),
  dauer_open number(10),
  dauer_after number(10),
  dauer number(10),
  anzahl number(10),
  sql_text clob,
  sql_filter clob,
  sql_error clob,
  s1711_sid number(10),
  cost number(10),
  explain_plan clob,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- The run protocol's table, here the import log: a transport file that the
-- input folder's import took is listed ("TRANSIMP_OK", its name and MD5)
-- once its last block is saved, so it is not imported again.
create table KVD_D91 (
  ID varchar2(32) primary key,
  TV_OWN varchar2(32),
  TV_POS number(10),
  TV_LVL number(10),
  CODE varchar2(40),
  BEZ varchar2(255) not null,
  BEM varchar2(255),
  MLEVEL number(5),
  REF_CODE varchar2(80),
  REF_CODE0 varchar2(80),
  REF_LFDNR number(10),
  PROT_STEP number(10),
  CLASSNAME varchar2(80),
  NAME varchar2(80),
  INFO_1 varchar2(255),
  INFO_2 varchar2(255),
  INFO_3 varchar2(255),
  INFO_4 varchar2(255),
  COUNT_1 number(10),
  COUNT_2 number(10),
  COUNT_3 number(10),
  COUNT_4 number(10),
  INS_DATE date,
  UPD_DATE date
);

-- The import looks a taken file up by its name and MD5; a pass removes the
-- folder import's entries older than the retention.
create index KVD_D91_INFO on KVD_D91 (INFO_1, INFO_4);
create index KVD_D91_CODE_INS_DATE on KVD_D91 (CODE, INS_DATE);

-- The object catalogue and its rows per role, which the window's
-- initialisation reads (the manager's window is no catalogued object, so
-- both stay empty unless an installation fills them).
create table kvd_s5200 (
  id varchar2(32) primary key,
  sid number(10),
  code varchar2(40),
  bez varchar2(80),
  s17_sid number(10),
  options clob,
  options_ext clob,
  maintable varchar2(40),
  mainalias varchar2(40),
  mainalias_le varchar2(40),
  relationen varchar2(2000),
  helpfile varchar2(255),
  filter_dialogs varchar2(2000),
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

create table kvd_s5201 (
  id varchar2(32) primary key,
  sid number(10),
  s5200_sid number(10),
  s52_sid number(10),
  options_ext clob,
  filter_basic clob,
  filter_edit clob,
  deleted number(3) default 0,
  mandant number(10) default -1,
  ins_user number(10),
  ins_date date,
  upd_user number(10),
  upd_date date,
  del_user number(10),
  del_date date
);

-- The manager's own user: its parameter profile lives in this row.
insert into kvd_s50 (id, sid, code, bez, skz, deleted, mandant)
values ('0C2F4E6A8B1D3F5A7C9E0B2D4F6A8C1E', 340001, 'SYNCOMAT', 'Replikationsmanager', 0, 0, -1);
