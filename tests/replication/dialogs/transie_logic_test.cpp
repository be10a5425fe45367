// The transport-replication dialog's logic: the import modes offered, the
// control rules, the settings per calling form, the OK checks, a missing
// key column, and the blocks written for all entries, the current entry
// and a walked tree.
#include <gtest/gtest.h>

#include "data/data_request.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "foundation/ini_routines.h"
#include "replication/dialogs/transie_logic.h"
#include "tests/box_texts.h"
#include "tests/replication/repli_fixture.h"

namespace {

// A tree list whose nodes are records of the datasource, by record number.
class FakeWalker : public TTransieNodeWalker {
 public:
  explicit FakeWalker(TnmqDatasource *ds) : ds_(ds) {}
  // Picks the record numbers for the scope: all roots 1 and 2, the focused tree 2 then 1, or only
  // the focused node 2; each is reached by First then Next recno-1 times, and the walk stops early
  // when visit returns false.
  int walk(Scope scope, const std::function<bool()> &visit) override {
    const QList<int> nodes = scope == AllRoots ? roots : scope == FocusedWithChildren ? focusedTree : QList<int>{focusedTree.first()};
    int visited = 0;
    for (int recno : nodes) {
      ds_->DataSet()->First();
      for (int i = 1; i < recno; ++i) ds_->DataSet()->Next();
      ++visited;
      if (!visit()) break;
    }
    return visited;
  }
  QList<int> roots{1, 2}, focusedTree{2, 1};

 private:
  TnmqDatasource *ds_;
};

class TransieLogicTest : public RepliTest {
 protected:
  void SetUp() override {
    RepliTest::SetUp();
    ini = path(QStringLiteral("app.ini"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloIniFile"), ini);
    // Two rows, sid 70 Erster and sid 71 Zweiter, loaded ordered by sid so record 1 is 70 and
    // record 2 is 71.
    run(QStringLiteral("insert into kvd_s17 values (70, 'Erster');\r\ninsert into kvd_s17 values (71, 'Zweiter')"));
    pair = std::make_unique<TempDatasource>(connection.get());
    ds = pair->get();
    ASSERT_EQ(data_request(connection.get(), ds, QStringLiteral("select * from kvd_s17 order by sid")), 0);
  }
  void TearDown() override {
    // Releases the datasource built on the fixture's connection before the base teardown runs.
    pair.reset();
    RepliTest::TearDown();
  }
  std::unique_ptr<TTransieLogic> logic(TTransieNodeWalker *walker, const QString &definition = QStringLiteral("kvd_s17 sid"),
                                       bool batchOnly = false) {
    // Each logic is tied to form frmTest, base name basis and by default the definition "kvd_s17
    // sid" with table and key column.
    return std::make_unique<TTransieLogic>(connection.get(), walker, ds, QStringLiteral("frmTest"), QStringLiteral("basis"),
                                           definition, batchOnly);
  }

  QString ini;
  std::unique_ptr<TempDatasource> pair;
  TnmqDatasource *ds = nullptr;  // the pair's datasource
};

TEST_F(TransieLogicTest, TheSixImportModes) {
  // Each item is "value;text", with the value before the semicolon.
  EXPECT_EQ(TTransieLogic::importModeItems(),
            QStringList({"6;Vorhandene aktualisieren (immer), restliche anhängen",
                         "3;Vorhandene aktualisieren (wenn neuer), restliche anhängen", "4;Vorhandene löschen, alle anhängen",
                         "7;*** vorhandene ignorieren; nicht vorhandene anhängen",
                         "8;*** vorhandene aktualisieren, wenn älter; nicht vorhandene anhängen",
                         "9;*** vorhandene immer aktualisieren; nicht vorhandene anhängen"}));
}

TEST_F(TransieLogicTest, OptionsOfferedByCaller) {
  // A batch-only caller starts in batch mode with only the fourth mode enabled; the mode with
  // sub-entries needs a tree walker.
  auto batchOnly = logic(nullptr, QString(), true);
  EXPECT_EQ(batchOnly->mode, TTransieLogic::Batch);
  EXPECT_EQ(QList<bool>({batchOnly->modeEnabled[0], batchOnly->modeEnabled[1], batchOnly->modeEnabled[2], batchOnly->modeEnabled[3]}),
            QList<bool>({false, false, false, true}));
  auto noTree = logic(nullptr);
  EXPECT_FALSE(noTree->modeEnabled[TTransieLogic::WithSubEntries]);
  FakeWalker walker(ds);
  EXPECT_TRUE(logic(&walker)->modeEnabled[TTransieLogic::WithSubEntries]);
}

TEST_F(TransieLogicTest, ControlRules) {
  auto l = logic(nullptr);
  struct Step {
    const char *action;
    bool append, appendEnabled, zip, zipEnabled, eMail;
  };
  // Append on disables zip; zip on disables append; e-mail switches zip on and disables append;
  // batch mode clears and disables both.
  const Step steps[] = {{"append", true, true, false, false, false},  {"-append", false, true, false, true, false},
                        {"zip", false, false, true, true, false},     {"-zip", false, true, false, true, false},
                        {"mail", false, false, true, true, true},     {"batch", false, false, false, false, false}};
  for (const Step &s : steps) {
    const QString a = QString::fromUtf8(s.action);
    if (a.endsWith("append")) l->setAppend(!a.startsWith('-'));
    if (a.endsWith("zip")) l->setZip(!a.startsWith('-'));
    if (a == "mail") l->setEMail(true);
    if (a == "batch") l->setMode(TTransieLogic::Batch);
    EXPECT_EQ(QList<bool>({l->append, l->appendEnabled, l->zip, l->zipEnabled, l->eMail}),
              QList<bool>({s.append, s.appendEnabled, s.zip, s.zipEnabled, s.eMail}))
        << s.action;
  }
  EXPECT_FALSE(l->fileControlsEnabled);
  EXPECT_TRUE(l->batchEditEnabled);
  EXPECT_FALSE(l->eMailEnabled);
}

TEST_F(TransieLogicTest, SettingsArePerCallingForm) {
  auto l = logic(nullptr);
  l->fileName = path(QStringLiteral("alt/x.trp"));
  l->setMode(TTransieLogic::CurrentOnly);
  l->setAppend(true);
  l->saveSettings();
  // Settings go to a section named after the calling form: mode 2 for CurrentOnly and 1 for
  // append.
  EXPECT_EQ(readIni(ini, QStringLiteral("frmTest"), QStringLiteral("TransRep_Mode"), QString()), QStringLiteral("2"));
  EXPECT_EQ(readIni(ini, QStringLiteral("frmTest"), QStringLiteral("TransRep_Append"), QString()), QStringLiteral("1"));
  auto again = logic(nullptr);
  EXPECT_EQ(again->mode, TTransieLogic::CurrentOnly);
  EXPECT_TRUE(again->append);
  // The restored append keeps zip disabled.
  EXPECT_FALSE(again->zipEnabled);
  // The folder of the last file with the current record's name.
  EXPECT_EQ(again->fileName, path(QStringLiteral("alt/basis_Erster.trp")));
}

TEST_F(TransieLogicTest, OkAsksForANameAndBeforeOverwriting) {
  auto l = logic(nullptr);
  l->fileName.clear();
  // An empty file name keeps the dialog open and asks for a name.
  EXPECT_EQ(l->ok(), TTransieLogic::Stay);
  const QString file = path(QStringLiteral("da.trp"));
  QFile f(file);
  f.open(QIODevice::WriteOnly);
  f.close();
  l->fileName = file;
  ui->queueAnswer(mrNo);
  // No to the overwrite question also keeps the dialog open.
  EXPECT_EQ(l->ok(), TTransieLogic::Stay);
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({QStringLiteral("Geben Sie bitte einen Dateinamen an."),
                                            QStringLiteral("Wollen Sie die bestehende Datei ") + file + QStringLiteral(" überschreiben?")}));
}

TEST_F(TransieLogicTest, AMissingKeyColumnClosesWithCancel) {
  auto l = logic(nullptr, QStringLiteral("kvd_s17 nr"));
  l->fileName = path(QStringLiteral("k.trp"));
  // The key column nr is not in the query, so ok reports it upper-cased as NR and closes with
  // cancel.
  EXPECT_EQ(l->ok(), TTransieLogic::CloseCancel);
  EXPECT_EQ(boxTexts(ui.ui()).last(),
            QStringLiteral("Das Schlüsselfeld NR/ID ist nicht in der Abfrage enthalten. Der Export kann nicht durchgeführt werden."));
}

TEST_F(TransieLogicTest, ACancelConfirmedDuringTheWalkFailsTheRun) {
  FakeWalker walker(ds);
  auto l = logic(&walker);
  l->setMode(TTransieLogic::AllEntries);
  l->fileName = path(QStringLiteral("abbruch.trp"));
  setProgressViewFactory([](TfrmProgressDlg &) { return std::make_unique<CancellingView>(); }, true);
  // Yes answers the question shown when the progress view cancels; the run then stays in the
  // dialog and leaves no file.
  ui->queueAnswer(mrYes);
  const TTransieLogic::Outcome outcome = l->ok();
  setProgressViewFactory({});
  EXPECT_EQ(outcome, TTransieLogic::Stay);
  EXPECT_EQ(boxTexts(ui.ui()).value(0), QStringLiteral("Wollen Sie den Transport-Export abbrechen?"));
  EXPECT_FALSE(QFileInfo::exists(l->fileName));
}

// On the catalogue form a row stands for its object table, whose rows are
// exported as the given set.
TEST_F(TransieLogicTest, ACatalogueRowExportsItsObjectTable) {
  // The catalogue row names KVD_S17 as its object table.
  run(QStringLiteral("create table kvd_kat (sid number(10), bez varchar2(40), tabellenname varchar2(30), skz number(5));\r\n"
                     "insert into kvd_kat values (1, 'Sätze', 'KVD_S17', -1)"));
  TempDatasource kat(connection.get());
  ASSERT_EQ(data_request(connection.get(), kat.get(), QStringLiteral("select * from kvd_kat")), 0);
  TTransieLogic l(connection.get(), nullptr, kat.get(), QStringLiteral("frmKat"), QStringLiteral("kat"), QStringLiteral("kvd_kat sid"),
                  false);
  l.setMode(TTransieLogic::CurrentOnly);
  l.fileName = path(QStringLiteral("kat.trp"));
  const TTransieLogic::Outcome outcome = l.ok();
  ASSERT_EQ(outcome, TTransieLogic::CloseOk) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  // Each row of the object table with its record tree.
  EXPECT_EQ(blocks(l.fileName), (QStringList{"kvd_s17 6 sid =70 1", "kvd_s1710 4 sid s17_sid=70 0",
                                             "kvd_s1711 4 sid s17_sid=70 0", "kvd_s17 6 sid =71 1",
                                             "kvd_s1710 4 sid s17_sid=71 0", "kvd_s1711 4 sid s17_sid=71 0"}));
}

// One export run: the test name, the mode number, whether a tree walker is used and the blocks
// expected in the file.
struct ExportCase {
  const char *name;
  int mode;
  bool tree;
  QStringList blocks;
};

class TransieExport : public TransieLogicTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(TransieExport, WritesTheExpectedBlocks) {
  const ExportCase &c = GetParam();
  FakeWalker walker(ds);
  auto l = logic(c.tree ? &walker : nullptr);
  l->setMode(c.mode);
  l->fileName = path(QStringLiteral("out.trp"));
  // Moving to the last record makes sid 71 the current entry for the runs without a tree.
  ds->DataSet()->Last();
  ASSERT_EQ(l->ok(), TTransieLogic::CloseOk) << nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()).toStdString();
  EXPECT_EQ(blocks(l->fileName), c.blocks);
  // A .md5 file written next to the export must hold the checksum of the export file.
  EXPECT_EQ(contents(l->fileName + ".md5"), md5Of(l->fileName));
}

// With a tree, all roots come out as 70 then 71, the focused tree follows focusedTree as 71 then
// 70, and the focused entry alone is 71.
INSTANTIATE_TEST_SUITE_P(
    Table, TransieExport,
    ::testing::Values(ExportCase{"AllWithoutTree", 0, false, {"kvd_s17 6 sid = 2"}},
                      ExportCase{"CurrentWithoutTree", 2, false, {"kvd_s17 6 sid =71 1"}},
                      ExportCase{"AllRootsOfTree", 0, true, {"kvd_s17 6 sid =70 1", "kvd_s17 6 sid =71 1"}},
                      ExportCase{"FocusedWithSubEntries", 1, true, {"kvd_s17 6 sid =71 1", "kvd_s17 6 sid =70 1"}},
                      ExportCase{"FocusedOnly", 2, true, {"kvd_s17 6 sid =71 1"}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
