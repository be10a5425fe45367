// The export of a dataset into a table on the embedded engine: creation,
// batches of 100 rows, numbered column names, kept and re-created tables,
// duplicate keys, refused names, a confirmed cancel and a failed save.
#include <gtest/gtest.h>

#include "data/data_request.h"
#include "data/datasource.h"
#include "data/temp_datasource.h"
#include "foundation/progress_dialog.h"
#include "foundation/progress_headless_view.h"
#include "platform/dataset/dataset.h"
#include "syslib/field_routines.h"
#include "syslib/table_export.h"
#include "tests/data/connection_test_fixture.h"

namespace {

// A progress view that notes each message and may press Cancel at a step.
class NotingView : public TProgressHeadlessView {
 public:
  // The base view gets a callback that does nothing; messages reach onMessage_ through
  // MessageChanged instead.
  explicit NotingView(std::function<void(const QString &)> onMessage, int cancelAt)
      : TProgressHeadlessView([](const QString &) {}), onMessage_(std::move(onMessage)), cancelAt_(cancelAt) {}
  void MessageChanged(const TfrmProgressDlg &dialog) override { onMessage_(dialog.Current().message); }
  // Presses Cancel on the global dialog when the current level's position reaches cancelAt_; the
  // level count is checked first so Current() is read only when a level exists, and a cancelAt_ of
  // 0 never cancels.
  void Refresh(const TfrmProgressDlg &dialog) override {
    if (cancelAt_ > 0 && dialog.LevelCount() > 0 && dialog.Current().position == cancelAt_ && frmProgressDlg)
      frmProgressDlg->RequestCancel();
  }

 private:
  std::function<void(const QString &)> onMessage_;
  // Progress position at which Refresh requests the cancel; 0 or less turns it off.
  int cancelAt_;
};

class TableExportTest : public ConnectionTest {
 protected:
  // Every test gets a fresh in-memory database, so tables and rows never carry over, and the
  // source table uses Oracle-style types that the embedded engine accepts.
  void SetUp() override {
    ConnectionTest::SetUp();
    connection = newConnection(QStringLiteral(":memory:"));
    ASSERT_TRUE(connection->openConnection(true, false));
    run(QStringLiteral("create table src (id number(10), name varchar2(40), geb date, notiz varchar2(200))"));
    // The source datasource feeds the export while probe reads results back, so a count taken from
    // a progress message during the export does not reopen the source.
    sourcePair = std::make_unique<TempDatasource>(connection.get());
    probePair = std::make_unique<TempDatasource>(connection.get());
    source = sourcePair->get();
    probe = probePair->get();
    installView(0);
  }
  // The factory is dropped first because the views it makes capture this fixture.
  void TearDown() override {
    setProgressViewFactory(nullptr);
    sourcePair.reset();
    probePair.reset();
  }

  // exec_script returns an empty string on success; the ASSERT leaves only this helper, so the
  // calling test runs on after a failure.
  void run(const QString &script) { ASSERT_EQ(connection->exec_script(script), QString()); }

  // Rows id = first .. last with the given name.
  void addRows(int first, int last, const QString &name = QStringLiteral("Name")) {
    // All rows go in one script, each with the same date and a note of N plus its id, so id 250
    // gives N250.
    QString script;
    for (int id = first; id <= last; ++id)
      script += QStringLiteral("insert into src values (%1, '%2', to_date('07.03.2024', 'dd.mm.yyyy'), 'N%1');\r\n")
                    .arg(id)
                    .arg(name);
    run(script);
  }

  // The source as the export sees it: the columns under the names given.
  void openSource(const QString &order = QStringLiteral("id")) {
    // The alias Name (alt) makes the export normalise a column name, which it stores as name_alt_.
    ASSERT_EQ(data_request(connection.get(), source,
                           QStringLiteral("select id, name \"Name (alt)\", geb, notiz from src order by ") + order),
              0);
  }

  QStringList query(const QString &sql) {
    QStringList rows;
    // A failed request gives the single row <failed>, so comparisons fail visibly; otherwise each
    // row's field values are joined with |.
    if (data_request(connection.get(), probe, sql, QString(), QString(), true) != 0) return {QStringLiteral("<failed>")};
    for (probe->first(); !probe->eof(); probe->next()) {
      QStringList values;
      for (const TField *field : probe->DataSet()->Fields()) values << field->AsString();
      rows << values.join(QLatin1Char('|'));
    }
    return rows;
  }
  int count(const QString &table = QStringLiteral("kvd_export")) {
    // An empty or failed result makes value(0) empty or <failed>, both read by toInt as 0, so a
    // missing table counts as 0 rows.
    return query(QStringLiteral("select count(*) from ") + table).value(0).toInt();
  }
  // Lists the tables in the engine's sqlite_master catalogue, in name order.
  QStringList tables() { return query(QStringLiteral("select name from sqlite_master where type = 'table' order by name")); }

  void installView(int cancelAt) {
    // Each progress dialog gets a new NotingView; every message is kept, and each one beginning
    // with Daten schreiben in records how many rows kvd_export holds at that moment.
    setProgressViewFactory(
        [this, cancelAt](TfrmProgressDlg &) {
          return std::make_unique<NotingView>(
              [this](const QString &message) {
                messages << message;
                if (message.startsWith(QStringLiteral("Daten schreiben in"))) countsAfterSave << count();
              },
              cancelAt);
        },
        true);
  }

  QStringList boxTexts() {
    QStringList texts;
    // The texts of all message boxes shown, in order.
    for (const auto &record : ui->records()) texts << record.message.text;
    return texts;
  }

  std::unique_ptr<TnmqODACConnection> connection;
  std::unique_ptr<TempDatasource> sourcePair, probePair;
  TnmqDatasource *source = nullptr;  // the pairs' datasources
  TnmqDatasource *probe = nullptr;
  // Every progress message of the test, in order.
  QStringList messages;
  // The row counts of kvd_export seen at each Daten schreiben in message.
  QList<int> countsAfterSave;
};

TEST_F(TableExportTest, FieldValuesKeyJoinsTheCurrentRowsValues) {
  addRows(7, 7, QStringLiteral("Meier"));
  openSource();
  const struct {
    const char *fields, *tail, *separator, *key;
  } cases[] = {
      {"ID;GEB;;;", ";", "_", "7_07.03.2024_"},
      {"Name (alt);ID", ";", "|", "Meier|7|"},
  };
  for (const auto &c : cases) {
    QString key = QStringLiteral("alt");
    // The preset alt is overwritten; empty entries between ;; add nothing and each value is
    // followed by the separator, so ID and GEB give 7_07.03.2024_.
    FieldValuesKey(source, QString::fromUtf8(c.fields), QString::fromUtf8(c.tail), key, QString::fromUtf8(c.separator));
    EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.fields;
  }
}

TEST_F(TableExportTest, CreatesTheTableAndSavesAfterEachHundredRows) {
  addRows(1, 250);
  openSource();
  int total = 0;
  // The name with blanks and capitals is trimmed and lower-cased to kvd_export, and total receives
  // the number of rows copied.
  EXPECT_TRUE(CreateTableFromDatasource(QStringLiteral("  KVD_Export "), QString(), source, false, false, total));
  EXPECT_EQ(total, 250);
  // 250 rows are saved as 100, 100 and 50: the table holds 100 and then 200 rows when writing
  // resumes, and the save message appears three times.
  EXPECT_EQ(countsAfterSave, (QList<int>{100, 200}));
  EXPECT_EQ(messages.count(QStringLiteral("Daten speichern in kvd_export...")), 3);
  EXPECT_EQ(count(), 250);
  // Every column under its normalised name, every one filled.
  EXPECT_EQ(query(QStringLiteral("select id, name_alt_, geb, notiz from kvd_export where id in (1, 250) order by id")),
            (QStringList{"1|Name|07.03.2024|N1", "250|Name|07.03.2024|N250"}));
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('\n')).toStdString();
  // The global progress dialog is gone once the export returns.
  EXPECT_EQ(frmProgressDlg, nullptr);
}

// Two names that become one are numbered past the name a third field has
// already, and the copy fills each column from its own field.
TEST_F(TableExportTest, NumberedNamesPassOverAGivenOneAndTakeTheirOwnValues) {
  addRows(1, 1, QStringLiteral("Meier"));
  ASSERT_EQ(data_request(connection.get(), source, QStringLiteral("select id \"N b\", name \"N,b\", notiz \"N_b_1\" from src")),
            0);
  EXPECT_TRUE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), source, false, false));
  // N b and N,b both become N_b; N_b_1 is taken by notiz, so id and name get n_b_2 and n_b_3, each
  // filled from its own field.
  EXPECT_EQ(query(QStringLiteral("select n_b_2, n_b_3, n_b_1 from kvd_export")), QStringList{"1|Meier|N1"});
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableExportTest, ATableIsThereOnceTheExportCreatedIt) {
  addRows(1, 2);
  openSource();
  EXPECT_FALSE(TableOfDatasourceExists(QStringLiteral("kvd_export"), source));
  EXPECT_TRUE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), source, false, true));
  // The check trims the name and ignores case; the name carrying a drop returns false, and the
  // later count of 2 shows that the drop did not run.
  EXPECT_TRUE(TableOfDatasourceExists(QStringLiteral(" KVD_Export "), source));
  EXPECT_FALSE(TableOfDatasourceExists(QStringLiteral("kvd_export; drop table kvd_export"), source));
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableExportTest, KeptTableIsAppendedToAndADroppedOneCreatedAgain) {
  addRows(1, 3);
  openSource();
  const struct {
    bool keepTable;
    int rows;
  } steps[] = {{true, 3}, {true, 6}, {false, 3}, {true, 6}};
  for (const auto &step : steps) {
    EXPECT_TRUE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), source, false, step.keepTable));
    EXPECT_EQ(count(), step.rows) << step.keepTable;
  }
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableExportTest, ConsecutiveDuplicateKeysCopyTheFirstOnly) {
  run(QStringLiteral("insert into src values (1, 'a', null, 'erste');\r\ninsert into src values (1, 'b', null, 'zweite');\r\n"
                     "insert into src values (1, 'c', null, 'dritte');\r\ninsert into src values (2, 'd', null, 'x')"));
  // Sorting by id and name puts the three id-1 rows next to each other, so the first, erste, is
  // copied, the other two are reported in one box and the export returns false.
  openSource(QStringLiteral("id, name"));
  EXPECT_FALSE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QStringLiteral("ID"), source, false, false));
  EXPECT_EQ(query(QStringLiteral("select id, notiz from kvd_export order by id")), (QStringList{"1|erste", "2|x"}));
  EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("Doppelter Schlüssel ID = 1_\r\nDoppelter Schlüssel ID = 1_")});
}

TEST_F(TableExportTest, WithoutKeyFieldsEveryRowIsCopied) {
  addRows(1, 1);
  addRows(1, 1);
  openSource();
  const struct {
    const char *what;
    bool firstFieldAsKey, keepTable;
    int rows;
    bool result;
  } cases[] = {
      {"no key fields", false, false, 2, true},
      {"a kept table derives none from the first field", true, true, 4, true},
      {"a created table takes the first field as key", true, false, 1, false},
  };
  // The cases run in order on the same table: two rows copied without a key, a kept table gets
  // both again (4) despite firstFieldAsKey, and a recreated table keyed on the first field takes
  // one id-1 row and returns false.
  for (const auto &c : cases) {
    EXPECT_EQ(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), source, c.firstFieldAsKey, c.keepTable),
              c.result)
        << c.what;
    EXPECT_EQ(count(), c.rows) << c.what;
  }
}

TEST_F(TableExportTest, ARefusedNameRunsNoStatement) {
  addRows(1, 2);
  openSource();
  const QStringList before = tables();
  // own.er.tab has two dots, where only one owner prefix is allowed.
  for (const char *name : {"src; drop table src", "src where 1 = 1 --", "a b", "1abc", "own.er.tab"}) {
    // GloError and the recorded boxes are cleared per name, so each refusal is checked alone:
    // exactly one box and no GloError.
    nmqContext()->SetGloParamStr(QStringLiteral("GloError"), QString());
    ui->clear();
    EXPECT_FALSE(CreateTableFromDatasource(QString::fromUtf8(name), QString(), source, false, false)) << name;
    EXPECT_EQ(nmqContext()->GetGloParam(QStringLiteral("GloError"), QString()), QString()) << name;
    ASSERT_EQ(boxTexts().size(), 1) << name;
    EXPECT_TRUE(boxTexts().at(0).startsWith(QString::fromUtf8("Ungültiger Tabellenname"))) << name;
  }
  // The same tables and src's two rows show that no refused name ran a statement.
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(count(QStringLiteral("src")), 2);
}

TEST_F(TableExportTest, ACancelConfirmedStopsWithAbbruchDurchBenutzer) {
  addRows(1, 250);
  openSource();
  // The new view presses Cancel at position 50, and the queued Yes confirms the question that
  // follows.
  installView(50);
  ui->queueAnswer(mrYes);
  EXPECT_FALSE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), source, false, false));
  EXPECT_EQ(boxTexts(), (QStringList{"Wollen Sie den Export abbrechen?", "Abbruch durch Benutzer"}));
  // count() is 0 whether the table is empty or missing.
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(frmProgressDlg, nullptr);
}

TEST_F(TableExportTest, AFailedSaveAnsweredNoStops) {
  // A table made beforehand whose row 5 collides with source row 5 under the primary key, and
  // which is kept and appended to.
  run(QStringLiteral("create table kvd_export (id number(10) primary key, name_alt_ varchar2(40), geb date, "
                     "notiz varchar2(200));\r\ninsert into kvd_export (id, notiz) values (5, 'alt')"));
  addRows(1, 150);
  openSource();
  // The first batch fails once on id 5, and the export stops after the question, so no row above
  // 100 arrives and row 5 keeps its old note.
  EXPECT_FALSE(CreateTableFromDatasource(QStringLiteral("kvd_export"), QString(), source, false, true));
  EXPECT_TRUE(boxTexts().contains(QStringLiteral("1 Fehler bei apply_updates.\r\nTrotzdem weiter?")))
      << boxTexts().join(QLatin1Char('\n')).toStdString();
  // A count of 0 and an empty max give the row 0|.
  EXPECT_EQ(query(QStringLiteral("select count(*), max(id) from kvd_export where id > 100")), QStringList{"0|"});
  EXPECT_EQ(query(QStringLiteral("select notiz from kvd_export where id = 5")), QStringList{"alt"});
}

}  // namespace
