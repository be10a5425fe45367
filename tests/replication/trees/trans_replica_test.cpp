// Record trees: built-in definitions and fallbacks, parsing, the block
// sequence that a tree writes, the roots selected by changes of their
// details, and how an import applies a tree's detail blocks.
#include "replication/trees/trans_replica.h"

#include "data/data_request.h"
#include "data/dataset_lookup_routines.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "foundation/date_routines.h"
#include "platform/clock.h"
#include "replication/bookkeeping/shown_tree_rows.h"
#include "replication/rules/latest_change.h"
#include "replication/checks/header_statement_check.h"
#include "replication/import/transport_import.h"
#include "tests/replication/block_file.h"
#include "tests/replication/repli_fixture.h"

namespace {

// One definition case: the arguments GetTransReplicaDefinition receives and the text it should
// return. The call takes them as name, key, force, fallback and defaultText, which is not the
// order of the fields here.
struct DefinitionCase {
  // The table name, an optional key column that replaces the built-in key, and a caller's own
  // definition text. An empty string stands for none.
  const char *name, *key, *defaultText;
  bool force, fallback;
  // Entries are separated by ";". Each entry is "table key", optionally followed by
  // "link=parent.column", then "#" with an order number and, after a second "#", a condition.
  const char *expected;
};

class DefinitionTable : public ::testing::TestWithParam<DefinitionCase> {};

// The strings are converted from UTF-8, so each case can be compared as a QString.
TEST_P(DefinitionTable, NamesAndFallbacks) {
  const DefinitionCase &c = GetParam();
  EXPECT_EQ(GetTransReplicaDefinition(QString::fromUtf8(c.name), QString::fromUtf8(c.key), c.force,
                                      c.fallback, QString::fromUtf8(c.defaultText)),
            QString::fromUtf8(c.expected));
}

// Traced: "KVD_S06 " comes back lower-cased and without its trailing space. With fallback, kvd_s9
// gets the key sid and kvd_d9 gets id, and the key "nr" replaces id. Without fallback, kvd_d9
// yields an empty text. Without force, kvd_s06 returns the caller's "own sid" unchanged. With
// force, transrepli_rikon returns its built-in four-entry definition and ignores "own sid".
INSTANTIATE_TEST_SUITE_P(
    TransReplica, DefinitionTable,
    ::testing::Values(DefinitionCase{"KVD_S06 ", "", "", true, true, "kvd_s06 id"},
                      DefinitionCase{"kvd_s9", "", "", false, true, "kvd_s9 sid"},
                      DefinitionCase{"kvd_d9", "", "", false, true, "kvd_d9 id"},
                      DefinitionCase{"kvd_d9", "nr", "", false, true, "kvd_d9 nr"},
                      DefinitionCase{"kvd_d9", "", "", false, false, ""},
                      DefinitionCase{"kvd_s06", "", "own sid", false, true, "own sid"},
                      DefinitionCase{"transrepli_rikon", "", "own sid", true, false,
                                     "kvd_s1711 sid#2;kvd_s1710 sid s17_sid=kvd_s17.sid#3;"
                                     "kvd_s17 sid sid=kvd_s1711.s17_sid#1;kvd_s5240 sid "
                                     "obj_sid=kvd_s1711.sid#4#tabellenname='KVD_S1711'"}));

// Builds on RepliTest, which supplies the connection, run, path, blocks and the ui whose recorded
// messages are checked below.
class TransReplica : public RepliTest {
 protected:
  // Fills one tree rooted at kvd_s1711 sid 7. It has set 70 with two lines and two kvd_s5240 rows,
  // of which only the one naming 'KVD_S1711' meets the entry's condition. It also has one
  // kvd_s1730 row, the filter codes FD1 and O'K named in the params, and a kvd_s04/kvd_s0440 pair
  // whose row refers to 'G7'. A doubled quote in the SQL stores a single quote, so the params hold
  // "fd1,o'k".
  void insertDefinitionTree() {
    run(QStringLiteral(
        "insert into kvd_s1711 (sid, id, bez, s17_sid, typ, params, s10_01_sid) values "
        "(7, 'G7', 'Def', 70, 3, 'FILTER_DIALOGS=fd1,o''k', null);\r\n"
        "insert into kvd_s17 values (70, 'Set');\r\n"
        "insert into kvd_s1710 (sid, s17_sid, lfdnr) values (701, 70, 1);\r\n"
        "insert into kvd_s1710 (sid, s17_sid, lfdnr) values (702, 70, 2);\r\n"
        "insert into kvd_s5240 values (51, 7, 'KVD_S1711');\r\n"
        "insert into kvd_s5240 values (52, 7, 'OTHER');\r\n"
        "insert into kvd_s1730 values (31, 7);\r\n"
        "insert into kvd_s5010 values (1, 'FD1');\r\n"
        "insert into kvd_s5010 values (2, 'O''K');\r\n"
        "insert into kvd_s04 values (4, 'D4');\r\n"
        "insert into kvd_s0440 values (44, 'A44', 'D4', 'G7')"));
  }
};

// The three definitions differ only in their "#" order parts, and Parse rejects each one. The
// error message carries the table name passed in, not a table from the definition.
TEST_F(TransReplica, ParseErrorsNameTheTable) {
  for (const char *definition : {"a sid;b sid x=a.sid#7", "a sid#1;b sid x=a.sid#1", "a sid#x"}) {
    TTransReplica replica;
    EXPECT_FALSE(replica.Parse(connection.get(), QStringLiteral("tab_x"), QString::fromUtf8(definition)))
        << definition;
    // After a failed Parse, LastIndex is -1, the value for no entries; seven entries give 6.
    EXPECT_EQ(replica.LastIndex(), -1);
  }
  // There is one message per failed Parse, so three in all; the last one comes from "a sid#x".
  EXPECT_EQ(ui->records().size(), 3u);
  // The text reads "error in the TransReplica definition at table tab_x".
  EXPECT_EQ(ui->records().back().message.text,
            QStringLiteral("Fehler in der TransReplica-Definition bei Tabelle tab_x"));
}

TEST_F(TransReplica, ParseReadsEntriesOrderAndConditions) {
  TTransReplica replica;
  // An empty definition makes Parse use the built-in one for kvd_s1711. That definition has seven
  // entries, so LastIndex is 6.
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s1711"), QString()));
  ASSERT_EQ(replica.LastIndex(), 6);
  EXPECT_EQ(replica.RootKey(), QStringLiteral("sid"));
  // Parse splits the entry into its link column, parent table and parent column. The text after
  // the second "#" becomes the condition.
  const auto &e = replica.Entries()[6];
  EXPECT_EQ(e.table + "|" + e.linkColumn + "|" + e.parentTable + "|" + e.parentColumn + "|" + e.condition,
            QStringLiteral("kvd_s5240|obj_sid|kvd_s1711|sid|tabellenname='KVD_S1711'"));
  // ExportOrder lists entry indexes in the order their blocks are written, so entry 1 comes before
  // root entry 0 and entry 6 comes fourth.
  EXPECT_EQ(replica.ExportOrder(), (std::vector<int>{1, 0, 2, 6, 3, 4, 5}));
}

// A definition row with its line set, lines, assignments, filter dialog and
// a quote in the filter code.
TEST_F(TransReplica, DefinitionTreeWritesItsBlocksInOrder) {
  insertDefinitionTree();
  TTransReplica replica;
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s1711"), QString()));
  const QString file = path(QStringLiteral("tree.trp"));
  // Exports root key "7" in mode 3. On failure, the stream prints GloError, where the export
  // leaves its message.
  ASSERT_TRUE(replica.transportExportReplica(nullptr, file, QStringLiteral("7"), QStringLiteral("t"),
                                             false, false, true, false, 3, nullptr))
      << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  // Each entry reads: table, mode number, key column, link condition with its value, and row
  // count. kvd_s1710 carries 2 rows for set 70. kvd_s5240 carries 1, because the condition leaves
  // out 'OTHER'. kvd_s1731 still gets a block with 0. The root block has no link column ("sid
  // =7"). Each filter code from the params gets its own upper-cased block. The kvd_s04 and
  // kvd_s0440 blocks have an empty value.
  EXPECT_EQ(blocks(file), (QStringList{
                              "kvd_s17 4 sid sid=70 1",
                              "kvd_s1711 3 sid =7 1",
                              "kvd_s1710 4 sid s17_sid=70 2",
                              "kvd_s5240 4 sid obj_sid=7 1",
                              "kvd_s1730 4 sid s1711_sid=7 1",
                              "kvd_s1731 4 sid s1711_sid=7 0",
                              "kvd_s5010 3 CODE =FD1 1",
                              "kvd_s5010 3 CODE =O'K 1",
                              "kvd_s04 3 SID = 1",
                              "kvd_s0440 3 SID = 1",
                          }));
  // The .md5 file written beside the tree holds the checksum of the tree file.
  EXPECT_EQ(contents(file + ".md5"), md5Of(file));
}

// Mode 4 first writes a header-only block that marks the root set deleted.
TEST_F(TransReplica, ModeFourTreeStartsWithDeleteBlock) {
  // The doubled quotes store D'1 both as the kvd_s04 id and as the detail's link value.
  run(QStringLiteral("insert into kvd_s04 values (1, 'D''1');\r\n"
                     "insert into kvd_s0440 values (2, 'A2', 'D''1', 'x')"));
  TTransReplica replica;
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s04"), QString()));
  const QString file = path(QStringLiteral("s04.trp"));
  // The root key D'1 is passed as plain text, with no SQL quoting.
  ASSERT_TRUE(replica.transportExportReplica(nullptr, file, QStringLiteral("D'1"), QStringLiteral("t"),
                                             false, false, true, false, 4, nullptr));
  // The block numbered 5 comes first and names only the root key. The root rows and their detail
  // follow as blocks numbered 4, each with one row.
  EXPECT_EQ(blocks(file), (QStringList{"kvd_s04 5 id =D'1 1", "kvd_s04 4 id =D'1 1",
                                       "kvd_s0440 4 id s04_id=D'1 1"}));
}

// Key values may have come from a peer: the tree's queries bind them, so a
// value with a quote, a ";" and a macro token finds its rows and runs
// nothing.
TEST_F(TransReplica, KeyValuesAreBoundNotPartOfTheStatement) {
  // GloProbe gets a known value first. Had the macro in the key been expanded, set_glo_param would
  // have overwritten it.
  nmqContext()->SetGloParamStr(QStringLiteral("GloProbe"), QStringLiteral("unberührt"));
  run(QStringLiteral("insert into kvd_s04 values (1, 'D''1;::#set_glo_param(GloProbe,gelaufen)::');\r\n"
                     "insert into kvd_s0440 values (2, 'A2', 'D''1;::#set_glo_param(GloProbe,gelaufen)::', 'x')"));
  TTransReplica replica;
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s04"), QString()));
  const QString file = path(QStringLiteral("s04.trp"));
  ASSERT_TRUE(replica.transportExportReplica(nullptr, file, QStringLiteral("D'1;::#set_glo_param(GloProbe,gelaufen)::"),
                                             QStringLiteral("t"), false, false, true, false, 3, nullptr));
  // The whole key appears unchanged as the value of both blocks, including the quote, the ";" and
  // the "::". Each block finds its one row.
  EXPECT_EQ(blocks(file), (QStringList{"kvd_s04 3 id =D'1;::#set_glo_param(GloProbe,gelaufen):: 1",
                                       "kvd_s0440 4 id s04_id=D'1;::#set_glo_param(GloProbe,gelaufen):: 1"}));
  // The probe keeps its value, so the macro text was only data to the queries.
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloProbe"), QString()), QStringLiteral("unberührt"));
}

// A parent row without a value in its parent column has no details.
TEST_F(TransReplica, NullParentValueWritesNoDetails) {
  run(QStringLiteral("insert into kvd_s1711 (sid, s17_sid) values (8, null)"));
  TTransReplica replica;
  // With an explicit definition, the name "t" is not used to find one. The tree is kvd_s1711 with
  // kvd_s17 linked through its s17_sid.
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("t"),
                            QStringLiteral("kvd_s1711 sid;kvd_s17 sid sid=kvd_s1711.s17_sid")));
  const QString file = path(QStringLiteral("null.trp"));
  ASSERT_TRUE(replica.transportExportReplica(nullptr, file, QStringLiteral("8"), QStringLiteral("t"),
                                             false, false, true, false, 3, nullptr));
  // In the definition tree, kvd_s1731 got a block with 0 rows. Here the NULL parent value produces
  // no kvd_s17 block at all.
  EXPECT_EQ(blocks(file), QStringList{"kvd_s1711 3 sid =8 1"});
}

// Several roots with details in several tables, written byte for byte as
// stored files hold them: children out of key order and shared between
// roots, a root without children, a NULL link value, a detail with a
// condition and a detail of a detail placed before its parent.
TEST_F(TransReplica, TreeOfSeveralRootsKeepsItsBytes) {
  // Root 2 has a NULL code. Roots 1 and 3 share code 'A', so both own the kvd_tdet3 rows a1 and
  // a2. Root 4 has nothing below it. The kvd_tdet1 rows go in out of sid order. Row 102 of
  // kvd_tdet2 has code 'X', which the entry's condition excludes. kvd_tsub, ordered 3, comes
  // before its parent kvd_tdet2, ordered 4. The texts include non-ASCII letters, and root 1 has a
  // date with a time.
  run(QStringLiteral(
      "create table kvd_troot (sid number(10), code varchar2(10), bez varchar2(40), d date);\r\n"
      "create table kvd_tdet1 (sid number(10), troot_sid number(10), t1 varchar2(40), amount number(12,2));\r\n"
      "create index kvd_tdet1_link on kvd_tdet1 (troot_sid);\r\n"
      "create table kvd_tdet2 (sid number(10), troot_sid number(10), code varchar2(10));\r\n"
      "create table kvd_tsub (sid number(10), tdet2_sid number(10), t varchar2(20));\r\n"
      "create table kvd_tdet3 (id varchar2(10), troot_code varchar2(10), n number(5));\r\n"
      "insert into kvd_troot values (1, 'A', 'Wurzel ä', to_date('24.12.2023 10:30:00', 'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "insert into kvd_troot values (2, null, 'ohne Code', null);\r\n"
      "insert into kvd_troot values (3, 'A', 'gleicher Code', null);\r\n"
      "insert into kvd_troot values (4, 'B', 'ohne Kinder', null);\r\n"
      "insert into kvd_troot values (5, 'C', 'letzte', null);\r\n"
      "insert into kvd_tdet1 values (13, 1, 'eins c', 1.5);\r\n"
      "insert into kvd_tdet1 values (30, 3, 'drei', null);\r\n"
      "insert into kvd_tdet1 values (11, 1, 'eins a', 2.25);\r\n"
      "insert into kvd_tdet1 values (21, 2, 'zwei', 0);\r\n"
      "insert into kvd_tdet1 values (12, 1, 'eins b', -3);\r\n"
      "insert into kvd_tdet1 values (50, 5, 'fünf', 7);\r\n"
      "insert into kvd_tdet2 values (101, 1, 'P');\r\n"
      "insert into kvd_tdet2 values (102, 1, 'X');\r\n"
      "insert into kvd_tdet2 values (301, 3, 'Q');\r\n"
      "insert into kvd_tdet2 values (501, 5, 'R');\r\n"
      "insert into kvd_tsub values (1, 101, 's1');\r\n"
      "insert into kvd_tsub values (2, 301, 's2');\r\n"
      "insert into kvd_tsub values (3, 101, 's3');\r\n"
      "insert into kvd_tdet3 values ('a2', 'A', 2);\r\n"
      "insert into kvd_tdet3 values ('c1', 'C', 1);\r\n"
      "insert into kvd_tdet3 values ('a1', 'A', 1)"));
  // Details read per root row, and for batches of two and of all roots.
  for (const int batchRows : {1, 2, 500}) {
    TTransReplica replica;
    // DetailBatchRows sets how many root rows one detail read covers. Values of 1, 2 and 500 must
    // all give the same bytes; 500 covers all five roots at once.
    replica.DetailBatchRows = batchRows;
    ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_troot"),
                              QStringLiteral("kvd_troot sid;kvd_tdet1 sid troot_sid=kvd_troot.sid;"
                                             "kvd_tdet2 sid troot_sid=kvd_troot.sid#4#code <> 'X';"
                                             "kvd_tsub sid tdet2_sid=kvd_tdet2.sid#3;"
                                             "kvd_tdet3 id troot_code=kvd_troot.code#5")));
    const QString file = path(QStringLiteral("tree.trp"));
    // The roots come as an open datasource ordered by sid instead of a key string, which is why
    // the key argument is empty.
    TempDatasource roots(connection.get());
    ASSERT_EQ(data_request(connection.get(), roots.get(), QStringLiteral("select * from kvd_troot order by sid")), 0);
    ASSERT_TRUE(replica.transportExportReplica(roots.get(), file, QString(), QStringLiteral("t"), true, false, true,
                                               false, 3, nullptr))
        << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
    // The file is compared byte for byte with the stored fixture. The batch size is printed on
    // failure to show which pass differed.
    EXPECT_EQ(contents(file), contents(QStringLiteral(NMQ_FIXTURES "/transport/export/record_tree.trp"))) << batchRows;
  }
}

TEST_F(TransReplica, OnlineModeFails) {
  TTransReplica replica;
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s06"), QString()));
  // OnlineMode is set after a successful Parse, so the mode alone makes the export fail; the file
  // name given is empty.
  replica.OnlineMode = true;
  EXPECT_FALSE(replica.transportExportReplica(nullptr, QString(), QStringLiteral("1"), QString(), false,
                                              false, true, false, 3, nullptr));
  // The error text is the shared onlineNotAvailableText, converted from UTF-8.
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()),
            QString::fromUtf8(onlineNotAvailableText));
}

// Every extra row of a definition is part of the tree: one that fails (here
// the descriptions) fails the export though later ones succeed.
TEST_F(TransReplica, FailedExtraRowFailsTheExport) {
  insertDefinitionTree();
  // Dropping kvd_s04 makes the descriptions' query fail, while the kvd_s0440 row written after it
  // still succeeds.
  run(QStringLiteral("drop table kvd_s04"));
  TTransReplica replica;
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s1711"), QString()));
  const QString file = path(QStringLiteral("tree.trp"));
  EXPECT_FALSE(replica.transportExportReplica(nullptr, file, QStringLiteral("7"), QStringLiteral("t"), false, false,
                                              true, false, 3, nullptr));
  // The failed export leaves neither the tree file nor its checksum behind.
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(file + ".md5"));
}

TEST_F(TransReplica, ConfirmedCancelOfAStandaloneTreeFailsWithoutFile) {
  insertDefinitionTree();
  // A second definition row, sid 8, gives the datasource below two roots.
  run(QStringLiteral("insert into kvd_s1711 (sid, id, bez, s17_sid, typ) values (8, 'G8', 'Def', 70, 3)"));
  TTransReplica replica;
  ASSERT_TRUE(replica.Parse(connection.get(), QStringLiteral("kvd_s1711"), QString()));
  // The export's progress views are CancellingView instances, which stand in for a user
  // cancelling.
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<CancellingView>(); }, true);
  // The queued mrYes answers the question that confirms the cancel.
  ui->queueAnswer(mrYes);
  const QString file = path(QStringLiteral("tree.trp"));
  bool result = false;
  {
    TempDatasource rows(connection.get());
    ASSERT_EQ(data_request(connection.get(), rows.get(), QStringLiteral("select * from kvd_s1711")), 0);
    // The roots come from the datasource. The eighth argument is true here, unlike in the other
    // exports.
    result = replica.transportExportReplica(rows.get(), file, QString(), QStringLiteral("t"), true, false, true, true,
                                            3, nullptr);
  }
  // Clearing the factory keeps later tests from getting cancelling views.
  setProgressViewFactory({});
  EXPECT_FALSE(result);
  EXPECT_TRUE(nmqContext()->GetGloParamBool(QStringLiteral("GloCancel"), false));
  // "Abbruch durch Benutzer" means "cancelled by the user".
  EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()), QStringLiteral("Abbruch durch Benutzer"));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(file + ".md5"));
  // GloCancel lives in the shared context, so it is reset for the tests that follow.
  nmqContext()->SetGloParamBool(QStringLiteral("GloCancel"), false);
}

// A root is selected also when a row below it changed within the bounds
// (updated or marked deleted, at any depth of the tree read from the
// settings file); not for a change before the bounds, nor for a detail
// that the entry's condition leaves out. A detail table without date
// columns adds nothing and breaks nothing.
TEST_F(TransReplica, RootsAreSelectedWhenARowOfTheirTreeChanged) {
  QFile ini(path(QStringLiteral("trans_rep.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[kvd_troot]\r\n1=kvd_troot sid\r\n2=kvd_tdet sid troot_sid=kvd_troot.sid##kind <> 'X'\r\n"
            "3=kvd_tsub sid tdet_sid=kvd_tdet.sid\r\n4=kvd_tnote sid troot_sid=kvd_troot.sid\r\n");
  ini.close();
  // Traced against 7 March 00:00 to 10:00. Root 1 has a kvd_tdet row updated at 09:00. Root 2 has
  // one marked deleted at 09:00. Root 3 has only a kvd_tsub row, two levels down, at 09:00. Root 4
  // has a detail at 23:59:59 the day before and a kvd_tnote row without dates. Root 5 has a detail
  // of kind 'X'. Root 6 has its own upd_date at 09:00. Roots 1 to 5 carry their own dates of 1
  // March, outside the bounds.
  run(QStringLiteral(
      "create table kvd_troot (sid number(10), upd_date date, del_date date);\r\n"
      "create table kvd_tdet (sid number(10), troot_sid number(10), kind varchar2(2), upd_date date, del_date date);\r\n"
      "create table kvd_tsub (sid number(10), tdet_sid number(10), upd_date date);\r\n"
      "create table kvd_tnote (sid number(10), troot_sid number(10));\r\n"
      "insert into kvd_troot (sid, upd_date) values (1, to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
      "insert into kvd_troot (sid, upd_date) values (2, to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
      "insert into kvd_troot (sid, upd_date) values (3, to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
      "insert into kvd_troot (sid, upd_date) values (4, to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
      "insert into kvd_troot (sid, upd_date) values (5, to_date('01.03.2024', 'dd.mm.yyyy'));\r\n"
      "insert into kvd_troot (sid, upd_date) values (6, to_date('07.03.2024 09:00:00', 'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "insert into kvd_tdet values (11, 1, 'A', to_date('07.03.2024 09:00:00', 'dd.mm.yyyy hh24:mi:ss'), null);\r\n"
      "insert into kvd_tdet values (21, 2, 'A', null, to_date('07.03.2024 09:00:00', 'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "insert into kvd_tdet values (31, 3, 'A', to_date('01.03.2024', 'dd.mm.yyyy'), null);\r\n"
      "insert into kvd_tsub values (311, 31, to_date('07.03.2024 09:00:00', 'dd.mm.yyyy hh24:mi:ss'));\r\n"
      "insert into kvd_tdet values (41, 4, 'A', to_date('06.03.2024 23:59:59', 'dd.mm.yyyy hh24:mi:ss'), null);\r\n"
      "insert into kvd_tnote values (42, 4);\r\n"
      "insert into kvd_tdet values (51, 5, 'X', to_date('07.03.2024 09:00:00', 'dd.mm.yyyy hh24:mi:ss'), null)"));
  // from is midnight of 7 March and to adds ten hours. So 09:00 falls inside, and 6 March 23:59:59
  // falls one second before.
  const TDateTime from = EncodeDate(2024, 3, 7), to = EncodeDate(2024, 3, 7) + EncodeTime(10, 0, 0, 0);
  // Builds the date range condition for one column. The same bounds serve the root's own columns
  // and the columns found in the tree.
  const auto range = [&](const QString &column) {
    return SqlDateRangeCondition(connection.get(), column, false, from, to);
  };
  // Builds the part that matches changes below the root. It uses "r." to reach the root's columns
  // through the query's alias, and upd_date and del_date as the date columns to look for.
  const QString details = TransReplicaChangeCondition(connection.get(), QStringLiteral("kvd_troot"),
                                                      QStringLiteral("r."), {QStringLiteral("upd_date"),
                                                                             QStringLiteral("del_date")},
                                                      range);
  // A root is selected by its own dates or through its details. Sorting by sid makes the list
  // comparable.
  const QString sql = QStringLiteral("select * from kvd_troot r where (") + range(QStringLiteral("r.upd_date")) +
                      QStringLiteral(") or (") + range(QStringLiteral("r.del_date")) + QStringLiteral(") or ") +
                      details + QStringLiteral(" order by r.sid");
  TempDatasource roots(connection.get());
  ASSERT_EQ(data_request(connection.get(), roots.get(), sql), 0) << sql.toStdString();
  QStringList selected;
  for (roots->first(); !roots->eof(); roots->next()) selected << roots->asString(QStringLiteral("sid"));
  // Roots 4 and 5 stay out: 4 changed before the bounds, and 5's changed detail fails the entry's
  // condition.
  EXPECT_EQ(selected, (QStringList{"1", "2", "3", "6"})) << sql.toStdString();
  // The receiver reads the statement, which the root blocks carry.
  THeaderStatement header;
  // parseHeaderStatement returns an empty error text, so the receiver can read the statement with
  // its subqueries.
  EXPECT_EQ(parseHeaderStatement(sql, header), QString());
  // The built-in definition of kvd_s06 is "kvd_s06 id" (see the first definition case), which has
  // no details. So there is nothing to add, and the condition is empty.
  EXPECT_EQ(TransReplicaChangeCondition(connection.get(), QStringLiteral("kvd_s06"), QString(),
                                        {QStringLiteral("upd_date")}, range),
            QString());
}

// A tree's detail block on import: each detail row the file carries is
// written only when it is newer (on equal dates when its contents are the
// greater: "F datei" loses to "F hier"), or
// always under a root whose mode writes always; the parent's details it
// does not carry are marked deleted only when the file changed the root
// and they are older than the file's root row. A second import of the
// file changes nothing.
struct DetailImportCase {
  // Printed by PrintTo and used as the test name suffix.
  const char *name;
  // The mode of the root block; the detail block always uses 4.
  int rootMode;
  const char *fileRoot;  // the root's change date in the file; the target's is 10:00
  const char *rows;      // the target's details afterwards
};
// Lets gtest print a failing case by its name.
void PrintTo(const DetailImportCase &c, std::ostream *out) { *out << c.name; }

class TreeDetailImport : public TransReplica, public ::testing::WithParamInterface<DetailImportCase> {};

// Traced with the target root at 10:00. A (file 10:00, here 09:00) takes the file's text. B (10:30
// against 11:00) keeps its own. F ties at 09:00 and keeps "F hier". The file lacks C at 08:00, D
// at 12:00 and E, which is already deleted. A file root at 11:30 counts as a change, so C, older
// than 11:30, goes and D stays. At 09:30 nothing goes. Mode 6 writes B and F regardless and drops
// C, which is older than 09:30.
TEST_P(TreeDetailImport, NewerRowsWinAndOnlyOlderMissingDetailsGo) {
  SetUnattendedImport(true);
  run(QStringLiteral(
      "create table kvd_ttr (id varchar2(10) primary key, name varchar2(20), upd_date date, deleted number(3), "
      "del_date date, del_user varchar2(10));\r\n"
      "create table kvd_ttd (id varchar2(10) primary key, ttr_id varchar2(10), text varchar2(20), upd_date date, "
      "deleted number(3), del_date date, del_user varchar2(10));\r\n"
      "insert into kvd_ttr values ('R', 'Wurzel', to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'), 0, null, null);\r\n"
      "insert into kvd_ttd values ('A', 'R', 'A alt', to_date('07.03.2024 09:00', 'dd.mm.yyyy hh24:mi'), 0, null, null);\r\n"
      "insert into kvd_ttd values ('B', 'R', 'B neu', to_date('07.03.2024 11:00', 'dd.mm.yyyy hh24:mi'), 0, null, null);\r\n"
      "insert into kvd_ttd values ('C', 'R', 'C alt', to_date('07.03.2024 08:00', 'dd.mm.yyyy hh24:mi'), 0, null, null);\r\n"
      "insert into kvd_ttd values ('D', 'R', 'D neu', to_date('07.03.2024 12:00', 'dd.mm.yyyy hh24:mi'), 0, null, null);\r\n"
      "insert into kvd_ttd values ('E', 'R', 'E weg', to_date('07.03.2024 07:00', 'dd.mm.yyyy hh24:mi'), -2, "
      "to_date('07.03.2024 07:00', 'dd.mm.yyyy hh24:mi'), 'x');\r\n"
      "insert into kvd_ttd values ('F', 'R', 'F hier', to_date('07.03.2024 09:00', 'dd.mm.yyyy hh24:mi'), 0, null, null)"));
  const QStringList rootFields{"ID", "NAME", "UPD_DATE", "DELETED"};
  const QStringList detailFields{"ID", "TTR_ID", "TEXT", "UPD_DATE", "DELETED"};
  // The first block holds root R in the case's mode with its file date. The second is a mode 4
  // detail block carrying only A, B and F, keyed by id and linked through ttr_id to R.
  const QString file = writeBlocks(
      path(QStringLiteral("tree.trp")),
      {{QStringLiteral("select * from kvd_ttr where id = 'R'"), rootFields, GetParam().rootMode,
        {{"R", "Wurzel datei", QString::fromLatin1(GetParam().fileRoot), "0"}}, "id", "", "R"},
       {QStringLiteral("select * from kvd_ttd where ttr_id = 'R'"), detailFields, 4,
        {{"A", "R", "A datei", "07.03.2024 10:00:00", "0"},
         {"B", "R", "B datei", "07.03.2024 10:30:00", "0"},
         {"F", "R", "F datei", "07.03.2024 09:00:00", "0"}},
        "id", "ttr_id", "R"}});
  // E also shows its del_date, so the check covers that an already deleted detail keeps its
  // deletion date.
  const QString rows = QStringLiteral("select id, text, deleted, del_date from kvd_ttd order by id");
  // Joins "text:deleted" per row in id order with spaces, the same shape as the expected strings.
  const auto table = [&] {
    TempDatasource ds(connection.get());
    EXPECT_EQ(data_request(connection.get(), ds.get(), rows), 0);
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next())
      out << ds->asString(QStringLiteral("text")) + QLatin1Char(':') + ds->asString(QStringLiteral("deleted")) +
                 (ds->asString(QStringLiteral("id")) == QStringLiteral("E") ? QLatin1Char(':') + ds->asString(QStringLiteral("del_date")) : QString());
    return out.join(QLatin1Char(' '));
  };
  // The second pass imports the same file again and must leave the same rows.
  for (int pass = 1; pass <= 2; ++pass) {
    TTransportImportArgs args;
    args.connection = connection.get();
    args.fileName = file;
    ASSERT_TRUE(transportImport(args)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
    EXPECT_EQ(table(), QString::fromLatin1(GetParam().rows)) << "import " << pass;
  }
  SetUnattendedImport(false);
}

// The case names become the test names.
INSTANTIATE_TEST_SUITE_P(
    TransReplica, TreeDetailImport,
    ::testing::Values(DetailImportCase{"RootChangedByTheFile", 8, "07.03.2024 11:30:00",
                                       "A datei:0 B neu:0 C alt:-2 D neu:0 E weg:-2:07.03.2024 07:00:00 F hier:0"},
                      DetailImportCase{"RootNewerHere", 8, "07.03.2024 09:30:00",
                                       "A datei:0 B neu:0 C alt:0 D neu:0 E weg:-2:07.03.2024 07:00:00 F hier:0"},
                      DetailImportCase{"RootWrittenAlways", 6, "07.03.2024 09:30:00",
                                       "A datei:0 B datei:0 C alt:-2 D neu:0 E weg:-2:07.03.2024 07:00:00 F datei:0"}),
    [](const auto &info) { return std::string(info.param.name); });

// A tree file of a participant that changed the root (at 11:30): of the
// details it lacks, only those an earlier file of that participant showed,
// through this tree and as they are here now, go; the others stay (the
// participant never had them, or had another version, or had them by
// another road). A file by hand takes them all. An entry with a condition
// of its own ("nr = 1") drops none: a row it lacks may have left the
// condition at the sender.
TEST_F(TransReplica, OnlyDetailsTheSenderShowedGoWithTheRootsChange) {
  SetUnattendedImport(true);
  // Rows that an earlier file of one participant showed, recorded before the import.
  struct Shown {
    const char *code;  // the participant whose file showed them
    const char *rows;  // "C", or "C@07.03.2024 07:00" as that change
    // The link column the rows were shown through. One case uses "other_id" instead of the tree's
    // ttr_id.
    const char *link = "ttr_id";
  };
  const struct {
    const char *name;
    // An empty code makes the import treat the file as one made by hand.
    const char *participant;  // the file's; empty: by hand
    QList<Shown> shown;
    const char *rows;  // the details afterwards
    // The default only ties the detail to its parent. The two cases with "nr = 1" add a condition,
    // after or before that tie.
    const char *where = "ttr_id = :PARENT_VALUE";  // the detail block's
  } cases[] = {
      {"by hand", "", {}, "C:-2 G:-2 H:-2 X:-2"},
      {"shown nothing", "S", {}, "C:0 G:0 H:0 X:0"},
      {"shown all", "S", {{"S", "C G H X"}}, "C:-2 G:-2 H:-2 X:-2"},
      {"shown another version", "S", {{"S", "C@07.03.2024 07:00 G"}}, "C:0 G:-2 H:0 X:0"},
      {"shown through another entry", "S", {{"S", "C G", "other_id"}}, "C:0 G:0 H:0 X:0"},
      {"shown by another participant", "S", {{"K02", "C G H"}}, "C:0 G:0 H:0 X:0"},
      {"a condition of the entry's own", "S", {{"S", "C G H X"}}, "C:0 G:0 H:0 X:0", "ttr_id = :PARENT_VALUE and nr = 1"},
      {"a condition by hand", "", {}, "C:0 G:0 H:0 X:0", "nr = 1 and ttr_id = :PARENT_VALUE"},
  };
  // Parses "dd.MM.yyyy HH:mm" into the TDateTime a shown row is recorded with.
  const auto at = [](const QString &text) {
    return TDateTime::FromQDateTime(QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm")));
  };
  for (const auto &c : cases) {
    // Every case rebuilds the tables, so rows marked deleted by the previous case are live again.
    // C (08:00), G and H (6 March) and X are all older than the file's root at 11:30. X alone has
    // nr 2.
    run(QStringLiteral(
        "drop table if exists kvd_ttr;\r\ndrop table if exists kvd_ttd;\r\ndrop table if exists kvd_d1727;\r\n"
        "create table kvd_ttr (id varchar2(10) primary key, name varchar2(20), upd_date date, deleted number(3), "
        "del_date date, del_user varchar2(10));\r\n"
        "create table kvd_ttd (id varchar2(10) primary key, ttr_id varchar2(10), nr number(3), text varchar2(20), "
        "upd_date date, deleted number(3), del_date date, del_user varchar2(10));\r\n"
        "insert into kvd_ttr values ('R', 'Wurzel', to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null);\r\n"
        "insert into kvd_ttd values ('C', 'R', 1, 'C', to_date('07.03.2024 08:00', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null);\r\n"
        "insert into kvd_ttd values ('G', 'R', 1, 'G', to_date('06.03.2024 22:30', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null);\r\n"
        "insert into kvd_ttd values ('H', 'R', 1, 'H', to_date('06.03.2024 23:30', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null);\r\n"
        "insert into kvd_ttd values ('X', 'R', 2, 'X', to_date('06.03.2024 23:30', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null)"));
    // Records each listed row as shown in KVD_TTD through the entry's link column, for the
    // participant named in that Shown entry.
    for (const Shown &shown : c.shown) {
      TShownTreeRows notes(connection.get(), QLatin1String(shown.code));
      for (const QString &row : QString::fromLatin1(shown.rows).split(u' ')) {
        const QString key = row.section(u'@', 0, 0), change = row.section(u'@', 1);
        TempDatasource ds(connection.get());
        ASSERT_EQ(data_request(connection.get(), ds.get(), QStringLiteral("select * from kvd_ttd where id = :id"),
                               QString(), QStringList{key}),
                  0);
        // latestChange fills changed from the row as it stands here. dropped starts at zero.
        TDateTime changed = 0.0, dropped = 0.0;
        latestChange(ds->DataSet(), changed);
        // Without an explicit change, the row's present date is recorded. Only the "@" case
        // records a version that differs from the row here: 07:00 against C's 08:00.
        ASSERT_TRUE(notes.Shown(QStringLiteral("KVD_TTD"), QLatin1String(shown.link), key,
                                change.isEmpty() ? changed : at(change), true, dropped))
            << notes.Error().toStdString();
      }
    }
    // The root comes in mode 8, changed at 11:30, after the target's 10:00. The mode 4 detail
    // block carries no rows, so the file lacks all four details.
    const QString file = writeBlocks(
        path(QStringLiteral("tree.trp")),
        {{QStringLiteral("select * from kvd_ttr where id = 'R'"), {"ID", "NAME", "UPD_DATE", "DELETED"}, 8,
          {{"R", "Wurzel datei", "07.03.2024 11:30:00", "0"}}, "id", "", "R"},
         {QStringLiteral("select * from kvd_ttd where ") + QLatin1String(c.where),
          {"ID", "TTR_ID", "NR", "TEXT", "UPD_DATE", "DELETED"}, 4, {}, "id", "ttr_id", "R"}});
    TTransportImportArgs args;
    args.connection = connection.get();
    args.fileName = file;
    args.participant.code = QLatin1String(c.participant);
    // Traced: by hand, all four go. S with nothing shown keeps all. S with all shown drops all.
    // With C recorded at 07:00, only G goes. Rows shown through other_id, or by K02, all stay.
    // Either "nr = 1" condition keeps every row.
    ASSERT_TRUE(transportImport(args)) << c.name << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
    TempDatasource ds(connection.get());
    ASSERT_EQ(data_request(connection.get(), ds.get(), QStringLiteral("select id, deleted from kvd_ttd order by id")), 0);
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next())
      out << ds->asString(QStringLiteral("id")) + QLatin1Char(':') + ds->asString(QStringLiteral("deleted"));
    EXPECT_EQ(out.join(QLatin1Char(' ')).toStdString(), c.rows) << c.name;
  }
  SetUnattendedImport(false);
}

// A detail a participant's file lacked, marked deleted here a second after
// its latest change, which a later file carries live under another root
// (the move in a later part of the participant's run): a row changed
// after the mark's date wins by its own date, from whichever participant.
// A row no newer than the mark (moved without a date of its own) comes
// back only from the participant whose file the mark came from, a second
// after the mark.
struct LaterFileCase {
  // The later file's participant, C's change date in that file, and C's state afterwards as
  // id:ttr_id:upd_date:deleted.
  const char *code, *change, *after;
};

TEST_F(TransReplica, ADetailTheParticipantSendsLaterComesBackFromItsAbsence) {
  SetUnattendedImport(true);
  // Traced: a change at 11:10 is after the mark at 08:00:01, so C moves to Q live, whether from S
  // or K02. At 08:00, no newer than the mark, S brings C back under Q dated 08:00:02, a second
  // after the mark. K02 leaves it deleted under R.
  for (const auto &[later, change, after] :
       {LaterFileCase{"S", "07.03.2024 11:10:00", "C:Q:2024-03-07 11:10:00:0"},
        LaterFileCase{"K02", "07.03.2024 11:10:00", "C:Q:2024-03-07 11:10:00:0"},
        LaterFileCase{"S", "07.03.2024 08:00:00", "C:Q:2024-03-07 08:00:02:0"},
        LaterFileCase{"K02", "07.03.2024 08:00:00", "C:R:2024-03-07 08:00:00:-2"}}) {
    // Every case starts with roots R and Q at 10:00 and the single detail C under R at 08:00.
    run(QStringLiteral(
        "drop table if exists kvd_ttr;\r\ndrop table if exists kvd_ttd;\r\ndrop table if exists kvd_d1727;\r\n"
        "create table kvd_ttr (id varchar2(10) primary key, name varchar2(20), upd_date date, deleted number(3), "
        "del_date date, del_user varchar2(10));\r\n"
        "create table kvd_ttd (id varchar2(10) primary key, ttr_id varchar2(10), text varchar2(20), "
        "upd_date date, deleted number(3), del_date date, del_user varchar2(10));\r\n"
        "insert into kvd_ttr values ('R', 'Wurzel', to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null);\r\n"
        "insert into kvd_ttr values ('Q', 'Andere', to_date('07.03.2024 10:00', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null);\r\n"
        "insert into kvd_ttd values ('C', 'R', 'C', to_date('07.03.2024 08:00', 'dd.mm.yyyy hh24:mi'), 0, null, "
        "null)"));
    // Writes and imports one file from the given participant: the root in mode 8 with its change
    // date, and a mode 4 detail block tied to it through :PARENT_VALUE.
    const auto importFrom = [&](const char *code, const QString &name, const char *root, const char *rootChange,
                                const QList<QStringList> &details) {
      const QString file = writeBlocks(
          path(name), {{QStringLiteral("select * from kvd_ttr where id = '%1'").arg(QLatin1String(root)),
                        {"ID", "NAME", "UPD_DATE", "DELETED"}, 8,
                        {{QLatin1String(root), "Wurzel datei", QLatin1String(rootChange), "0"}}, "id", "",
                        QLatin1String(root)},
                       {QStringLiteral("select * from kvd_ttd where ttr_id = :PARENT_VALUE"),
                        {"ID", "TTR_ID", "TEXT", "UPD_DATE", "DELETED"}, 4, details, "id", "ttr_id",
                        QLatin1String(root)}});
      TTransportImportArgs args;
      args.connection = connection.get();
      args.fileName = file;
      args.participant.code = QLatin1String(code);
      ASSERT_TRUE(transportImport(args)) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
    };
    // kvd_ttd holds only C, so the first row is the whole state. The concatenation renders
    // upd_date as "yyyy-mm-dd hh:mm:ss".
    const auto state = [&] {
      TempDatasource ds(connection.get());
      EXPECT_EQ(data_request(connection.get(), ds.get(),
                             QStringLiteral("select id || ':' || ttr_id || ':' || upd_date || ':' || deleted as r "
                                            "from kvd_ttd")),
                0);
      return ds->asString(QStringLiteral("r")).toStdString();
    };
    // S's first file shows C; its next, R changed without C, drops it.
    importFrom("S", QStringLiteral("shows.trp"), "R", "07.03.2024 10:30:00",
               {{"C", "R", "C", "07.03.2024 08:00:00", "0"}});
    // R changes again at 11:30 without C, so the C that S showed is marked deleted. Its upd_date
    // stays 08:00.
    importFrom("S", QStringLiteral("drops.trp"), "R", "07.03.2024 11:30:00", {});
    EXPECT_EQ(state(), "C:R:2024-03-07 08:00:00:-2");
    // The later file puts C under Q as "C bewegt" with the case's change date.
    importFrom(later, QStringLiteral("moved.trp"), "Q", "07.03.2024 11:20:00",
               {{"C", "Q", "C bewegt", QLatin1String(change), "0"}});
    EXPECT_EQ(state(), after) << later << " " << change;
  }
  SetUnattendedImport(false);
}

}  // namespace
