// The dataset export dialog's logic: standard settings, the format rules,
// the check-box rules, an unsupported saved format, invalid sources, the
// replace question, appending and clipboard exports that keep the file, and
// the grid formats handed to the rows view, and the table mode.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include "data/datasource.h"
#include "foundation/context.h"
#include "foundation/ini_routines.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/field.h"
#include "replication/dialogs/export_ds_logic.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/replication/written_file.h"
#include "tests/warning_lines.h"

namespace {

// Records what the dialog asks of the grid.
class FakeRows : public TExportRowsView {
 public:
  // Reports the configured tree flag and selection count, and records each clear and export call
  // so the tests can check the order of the grid calls.
  bool isTree() const override { return tree; }
  int selectedCount() const override { return selected; }
  void clearSelection() override { calls << QStringLiteral("clear"); }
  bool exportRows(const QString &fileName, const QString &format, bool allRows) override {
    // Each export is logged as "format all|selected fileName" and succeeds only if the four bytes
    // "grid" could be written.
    calls << format + (allRows ? QStringLiteral(" all ") : QStringLiteral(" selected ")) + fileName;
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write("grid") == 4;
  }
  bool tree = false;
  int selected = 0;
  QStringList calls;
};

// Every test gets its own ini and a temp path ending in "/tmp/", plus one record whose NAME is
// Anna.
class ExportDsLogicTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    ini = path(QStringLiteral("app.ini"));
    nmqContext()->SetGloParamStr(QStringLiteral("GloIniFile"), ini);
    nmqContext()->SetGloParamStr(QStringLiteral("GloTempPath"), dir.path() + QStringLiteral("/tmp/"));
    data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Anna"));
    data.Post();
    source.SetDataSet(&data);
  }
  QByteArray contents(const QString &name) const {
    QFile f(name);
    // "<missing>" tells a missing file apart from an empty one in the comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void write(const QString &name, const QByteArray &bytes) { writtenFile(name, bytes); }

  QString ini;
  TClientDataSet data;
  TnmqDatasource source;
  FakeRows rows;
};

TEST_F(ExportDsLogicTest, PreparationWithoutSettingsGivesTheDefaults) {
  TExportDsLogic logic(&source, &rows);
  logic.prepare(1, QString(), true);
  // Settings read from a fresh ini: the format saved (none: 0) wins over the initial one.
  EXPECT_EQ(logic.format, TExportDsLogic::fmtText);
  // All separators and options are joined with "|" so every default is checked by a single
  // comparison; memo length 100 and import mode 3 are strings here.
  EXPECT_EQ(logic.fieldSeparator + "|" + logic.recordSeparator + "|" + logic.decimalSeparator + "|" + logic.textQuote +
                "|" + logic.textFormat + "|" + logic.memoLength + "|" + logic.importMode,
            QStringLiteral("Semikolon|CrLf|.|\"|Windows (ANSI)|100|3"));
  EXPECT_TRUE(logic.caption);
  EXPECT_TRUE(logic.autoOpen);
  // With no file name given, export.csv in GloTempPath is used; the csv extension follows the text
  // format.
  EXPECT_EQ(logic.fileName, dir.path() + QStringLiteral("/tmp/export.csv"));
  // The third argument of prepare decides this: true here shows the panel, and false in the next
  // test hides it.
  EXPECT_TRUE(logic.selectionPanelVisible);
  EXPECT_EQ(logic.detailsCaption(), QStringLiteral(">> Details"));

  logic.caption = true;
  logic.append = true;
  // applyStandard resets the caption and append boxes to off.
  logic.applyStandard();
  EXPECT_FALSE(logic.caption);
  EXPECT_FALSE(logic.append);
}

TEST_F(ExportDsLogicTest, SavedSettingsComeBackAndLastFileIsNotSaved) {
  TExportDsLogic first(&source, nullptr);
  first.prepare(0, QStringLiteral("/daten/liste.txt"), false);
  first.setFormat(TExportDsLogic::fmtXml);
  first.fieldSeparator = QStringLiteral("Tab");
  first.memoLength = QStringLiteral("40");
  first.saveSettings();
  // Saving settings leaves LastFile unwritten, so readIni returns the "-" default.
  EXPECT_EQ(readIni(ini, QStringLiteral("Export"), QStringLiteral("LastFile"), QStringLiteral("-")), QStringLiteral("-"));
  TExportDsLogic second(&source, nullptr);
  second.prepare(0, QStringLiteral("/daten/liste.txt"), false);
  EXPECT_EQ(second.format, TExportDsLogic::fmtXml);
  EXPECT_EQ(second.fieldSeparator, QStringLiteral("Tab"));
  EXPECT_EQ(second.memoLength, QStringLiteral("40"));
  // The given liste.txt keeps its folder and name but gets the extension of the saved XML format.
  EXPECT_EQ(second.fileName, QStringLiteral("/daten/liste.xml"));
  EXPECT_FALSE(second.selectionPanelVisible);
}

// Clipboard and details are switched on first so the loop can show that every format change turns
// both off again.
TEST_F(ExportDsLogicTest, AFormatChangeChangesOnlyTheExtensionAndTheEnabledControls) {
  TExportDsLogic logic(&source, &rows);
  logic.prepare(0, QStringLiteral("/daten/bericht.csv"), false);
  logic.clipboard = true;
  logic.setDetailsShown(true);
  const struct {
    int format;
    const char *file;
    bool text;
  } cases[] = {{1, "/daten/bericht.xlsx", false}, {2, "/daten/bericht.htm", false},
               {3, "/daten/bericht.xml", false}, {0, "/daten/bericht.csv", true}};
  // Format 1 gives xlsx, 2 htm, 3 xml and 0 csv; only the text format enables the text controls
  // and append, and only the others enable exporting the selected rows.
  for (const auto &c : cases) {
    logic.setFormat(c.format);
    EXPECT_EQ(logic.fileName, QString::fromUtf8(c.file));
    EXPECT_EQ(logic.textControlsEnabled, c.text);
    EXPECT_EQ(logic.appendEnabled, c.text);
    EXPECT_EQ(logic.selectionEnabled[esSelected], !c.text);
    EXPECT_FALSE(logic.detailsShown);
    EXPECT_FALSE(logic.clipboard);
  }
  // The selection stays at all rows through every format change.
  EXPECT_EQ(logic.selection, esAll);
}

TEST_F(ExportDsLogicTest, TheTableModeAsksTheTableAndWhetherToEmptyIt) {
  QStringList calls;
  // Replaces the table export with a recorder of table|keys|source-matches|firstAsKey|keep, for
  // example "kvd_liste||100" for an export that empties the table.
  setExportToTableProc([&](const QString &table, const QString &keys, TnmqDatasource *ds, bool firstAsKey, bool keep) {
    calls << table + QLatin1Char('|') + keys + QLatin1Char('|') + QString::number(ds == &source) +
                 QString::number(firstAsKey) + QString::number(keep);
    return true;
  });
  TExportDsLogic logic(&source, &rows);
  logic.prepare(0, QStringLiteral("/daten/bericht.csv"), false);
  logic.setFormat(TExportDsLogic::fmtTable);
  // Table mode leaves the file name unchanged but disables the file controls.
  EXPECT_EQ(logic.fileName, QStringLiteral("/daten/bericht.csv"));
  EXPECT_TRUE(logic.detailsEnabled && logic.appendEnabled);
  EXPECT_FALSE(logic.textControlsEnabled || logic.protocolEnabled || logic.selectionEnabled[esSelected]);
  EXPECT_FALSE(logic.fileControlsEnabled) << "a table is no file";
  // Each call queues one answer for the table-name prompt: it checks the label and the default
  // name kvd_export, types the given name and closes with the given result.
  const auto name = [this](const char *table, int result) {
    ui->queueDialog([table, result](QDialog &box) {
      EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("Prompt"))->text(), QStringLiteral("Tabellenname: "));
      EXPECT_EQ(box.findChild<QLineEdit *>(QStringLiteral("Edit"))->text(), QStringLiteral("kvd_export"));
      box.findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QString::fromLatin1(table));
      return result;
    });
  };
  // Cancelling the name prompt stops at once: no question, no export.
  name("kvd_liste", mrCancel);  // no name: nothing
  EXPECT_FALSE(logic.ok());
  name("kvd_liste", mrOk);
  // Cancelling the question about emptying the table also stops without exporting.
  ui->queueAnswer(mrCancel);  // asked, cancelled: nothing
  EXPECT_FALSE(logic.ok());
  name("kvd_liste", mrOk);
  // Yes empties the table first, so keep is 0 in the recorded call.
  ui->queueAnswer(mrYes);
  EXPECT_TRUE(logic.ok());
  name("kvd_liste", mrOk);
  // No keeps the existing rows, so keep is 1.
  ui->queueAnswer(mrNo);
  EXPECT_TRUE(logic.ok());
  // In append mode the question is skipped and the rows are kept.
  logic.setAppend(true);  // appending asks nothing
  name("kvd_liste", mrOk);
  EXPECT_TRUE(logic.ok());
  // Clears the injected procedure so later tests do not hit this recorder.
  setExportToTableProc({});
  EXPECT_EQ(calls, (QStringList{"kvd_liste||100", "kvd_liste||101", "kvd_liste||101"}));
  const QString question = QStringLiteral("Wollen Sie alle vorhandenen Datensätze in der Tabelle kvd_liste löschen?");
  const QString done = QStringLiteral("Es wurde 1 Datensatz in die Tabelle kvd_liste exportiert.");
  // Question (cancelled), question and result for Yes, question and result for No, then only the
  // result for the append run.
  EXPECT_EQ(boxTexts(ui.ui()), (QStringList{question, question, done, question, done, done}));
  // Every queued dialog and answer has been used.
  EXPECT_EQ(ui->pending(), 0);
  logic.setFormat(TExportDsLogic::fmtText);
  EXPECT_TRUE(logic.fileControlsEnabled);
}

TEST_F(ExportDsLogicTest, ATableThatIsNotThereYetIsNotOfferedForEmptying) {
  QStringList calls, asked;
  setExportToTableProc([&](const QString &table, const QString &, TnmqDatasource *, bool, bool keep) {
    calls << table + QLatin1Char('|') + QString::number(keep);
    return table != QLatin1String("kvd_voll");
  });
  // The table-existence check reports every table as missing, so no question about emptying is
  // asked and both exports keep existing rows.
  setExportTableExistsProc([&](const QString &table, TnmqDatasource *ds) {
    asked << table;
    EXPECT_EQ(ds, &source);
    return false;
  });
  // A second record makes the result message use the plural form with the count 2.
  data.Append();
  data.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bert"));
  data.Post();
  TExportDsLogic logic(&source, nullptr);
  logic.prepare(TExportDsLogic::fmtTable, QString(), false);
  logic.setFormat(TExportDsLogic::fmtTable);
  // The spaces around " kvd_neu " are trimmed before the name is used, as the recorded calls show.
  for (const char *table : {" kvd_neu ", "kvd_voll"}) {
    ui->queueDialog([table](QDialog &box) {
      box.findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QString::fromLatin1(table));
      return int(mrOk);
    });
  }
  EXPECT_TRUE(logic.ok());
  // The recorder fails for kvd_voll, so ok returns false and that export shows no result message.
  EXPECT_FALSE(logic.ok()) << "a failed export is not confirmed";
  setExportToTableProc({});
  setExportTableExistsProc({});
  EXPECT_EQ(asked, (QStringList{"kvd_neu", "kvd_voll"}));
  EXPECT_EQ(calls, (QStringList{"kvd_neu|1", "kvd_voll|1"}));
  EXPECT_EQ(boxTexts(ui.ui()), QStringList{"Es wurden 2 Datensätze in die Tabelle kvd_neu exportiert."});
}

// Append turns caption off; e-mail turns zip on; auto-open turns zip and e-mail off; zip turns
// auto-open off.
TEST_F(ExportDsLogicTest, CheckBoxRules) {
  TExportDsLogic logic(&source, nullptr);
  logic.caption = true;
  logic.setAppend(true);
  EXPECT_FALSE(logic.caption);
  logic.setAutoEMail(true);
  EXPECT_TRUE(logic.autoZip);
  logic.setAutoOpen(true);
  EXPECT_FALSE(logic.autoZip || logic.autoEMail);
  logic.setAutoZip(true);
  EXPECT_FALSE(logic.autoOpen);
}

TEST_F(ExportDsLogicTest, AGridWithSeveralSelectedRowsPreselectsThemATreeListAllRows) {
  // Two selected rows together with saved format 1 make prepare preselect the selected rows.
  rows.selected = 2;
  writeIni(ini, QStringLiteral("Export"), QStringLiteral("LastMode"), QStringLiteral("1"), false);
  TExportDsLogic again(&source, &rows);
  again.prepare(1, QString(), false);
  EXPECT_EQ(again.selection, esSelected);
  writeIni(ini, QStringLiteral("Export"), QStringLiteral("LastMode"), QStringLiteral("0"), false);
  rows.tree = true;
  TExportDsLogic tree(&source, &rows);
  tree.prepare(0, QString(), false);
  EXPECT_EQ(tree.selection, esAll);
  // A tree list always exports all rows: the current-row and selected-rows options are disabled.
  EXPECT_FALSE(tree.selectionEnabled[esCurrent] || tree.selectionEnabled[esSelected]);
}

TEST_F(ExportDsLogicTest, AnUnsupportedSavedFormatOnlyWarns) {
  // Saved format 7 is outside the supported formats, and prepare takes it over as format -1.
  writeIni(ini, QStringLiteral("Export"), QStringLiteral("LastMode"), QStringLiteral("7"), false);
  TExportDsLogic logic(&source, &rows);
  logic.prepare(0, path(QStringLiteral("a.txt")), false);
  EXPECT_EQ(logic.format, -1);
  WarningLines warnings;
  // OK then only writes a warning line and shows no dialog.
  EXPECT_FALSE(logic.ok());
  EXPECT_EQ(warnings.lines, QStringList(QStringLiteral("TfrmExportDs.btnOkClick : Modus nicht unterstuetzt")));
  EXPECT_TRUE(ui->records().isEmpty());
}

TEST_F(ExportDsLogicTest, InvalidSourcesAreNamed) {
  TnmqDatasource bare;
  // A null datasource and one without a dataset are each rejected with their own message; a valid
  // source shows nothing.
  EXPECT_FALSE(exportSourceValid(nullptr));
  EXPECT_FALSE(exportSourceValid(&bare));
  EXPECT_TRUE(exportSourceValid(&source));
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({QStringLiteral("Datasource ungültig"), QStringLiteral("Dataset ungültig")}));
}

TEST_F(ExportDsLogicTest, AnExistingFileIsReplacedOnlyAfterYes) {
  const QString file = path(QStringLiteral("liste.csv"));
  write(file, "alt\r\n");
  TExportDsLogic logic(&source, nullptr);
  logic.prepare(0, file, false);
  logic.caption = false;
  // No to the replace question leaves the old file untouched.
  ui->queueAnswer(mrNo);
  EXPECT_FALSE(logic.ok());
  EXPECT_EQ(contents(file), QByteArray("alt\r\n"));
  ui->queueAnswer(mrYes);
  EXPECT_TRUE(logic.ok());
  // Caption is off, so only the data row is written, quoted with the text quote and ended with
  // CRLF; a successful export also saves LastFile.
  EXPECT_EQ(contents(file), QByteArray("\"Anna\"\r\n"));
  EXPECT_EQ(boxTexts(ui.ui()).last(), QStringLiteral("Die Datei ") + file + QStringLiteral(" wurde erstellt."));
  EXPECT_EQ(readIni(ini, QStringLiteral("Export"), QStringLiteral("LastFile"), QString()), file);
}

// Appending keeps the file it appends to, without asking.
TEST_F(ExportDsLogicTest, AppendKeepsTheExistingFile) {
  const QString file = path(QStringLiteral("liste.csv"));
  write(file, "alt\r\n");
  TExportDsLogic logic(&source, nullptr);
  logic.prepare(0, file, false);
  logic.setAppend(true);
  EXPECT_TRUE(logic.ok());
  // The row is added after the old content, and setAppend turned off the caption, so no header
  // line appears between them.
  EXPECT_EQ(contents(file), QByteArray("alt\r\n\"Anna\"\r\n"));
  EXPECT_EQ(boxTexts(ui.ui()), QStringList(QStringLiteral("Die Datei ") + file + QStringLiteral(" wurde erstellt.")));
}

// A clipboard export asks nothing about the shown file and leaves it alone.
TEST_F(ExportDsLogicTest, AClipboardExportTouchesNoFile) {
  const QString file = path(QStringLiteral("liste.csv"));
  write(file, "alt\r\n");
  TExportDsLogic logic(&source, nullptr);
  logic.prepare(0, file, false);
  logic.caption = false;
  logic.clipboard = true;
  // The text goes to the clipboard; the file stays as it was and no dialog is shown.
  EXPECT_TRUE(logic.ok());
  EXPECT_EQ(contents(file), QByteArray("alt\r\n"));
  EXPECT_TRUE(ui->records().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"Anna\"\r\n"));
}

TEST_F(ExportDsLogicTest, GridFormatsGoToTheRowsViewWithTheirExtension) {
  TExportDsLogic logic(&source, &rows);
  logic.prepare(0, path(QStringLiteral("raster")), false);
  logic.setFormat(TExportDsLogic::fmtHtml);
  // The file name has no extension; the HTML export adds an upper-case .HTM while Excel adds
  // .xlsx.
  logic.fileName = path(QStringLiteral("raster"));
  logic.selection = esSelected;
  EXPECT_TRUE(logic.ok());
  EXPECT_EQ(rows.calls, QStringList(QStringLiteral("htm selected ") + path(QStringLiteral("raster.HTM"))));
  logic.setFormat(TExportDsLogic::fmtExcel);
  logic.selection = esAll;
  EXPECT_TRUE(logic.ok());
  // mid(1) skips the earlier HTML call; exporting all rows first clears the grid selection.
  EXPECT_EQ(rows.calls.mid(1), QStringList({QStringLiteral("clear"), QStringLiteral("xls all ") + path(QStringLiteral("raster.xlsx"))}));

  // Without a rows view the grid formats cannot be exported: ok fails and no file is written.
  TExportDsLogic bare(&source, nullptr);
  bare.prepare(2, path(QStringLiteral("x.htm")), false);
  bare.setFormat(TExportDsLogic::fmtHtml);
  ui->clear();
  EXPECT_FALSE(bare.ok());
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.htm"))));
}

}  // namespace
