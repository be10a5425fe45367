// Grid and tree-list export: shown columns only, all or the selected rows,
// a tree's nodes depth first; HTML and XML against golden files, and the
// spreadsheet read back from its zip container.
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QMap>
#include <QStandardItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>

#include "platform/ui/grid_export.h"

namespace {

// A file that cannot be opened reads as the marker "<missing>" rather than as empty bytes.
QByteArray contents(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// NMQ_FIXTURES is the folder of the checked-in expected files; each golden file of this suite lies
// in its grid_export subfolder.
QByteArray golden(const char *name) { return contents(QStringLiteral(NMQ_FIXTURES "/grid_export/") + QLatin1String(name)); }

// Gives empty bytes when the archive cannot be opened or holds no such entry; otherwise reads the
// whole entry into a buffer sized from zip_stat.
QByteArray zipEntry(const QString &archive, const char *name) {
  zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
  if (!zip) return {};
  QByteArray bytes;
  zip_stat_t st;
  if (zip_stat(zip, name, 0, &st) == 0) {
    zip_file_t *file = zip_fopen(zip, name, 0);
    bytes.resize(qsizetype(st.size));
    zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
  }
  // The archive was opened read-only, so discarding it only closes it.
  zip_discard(zip);
  return bytes;
}

// The cells of the first sheet: reference -> text (shared or inline strings).
QMap<QString, QString> sheetCells(const QString &archive) {
  // Shared strings are kept in their order in the file, because a sheet cell of type "s" names one
  // by its index.
  QStringList shared;
  QXmlStreamReader strings(zipEntry(archive, "xl/sharedStrings.xml"));
  while (!strings.atEnd())
    if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QStringLiteral("t"))
      shared << strings.readElementText();
  QMap<QString, QString> cells;
  QXmlStreamReader sheet(zipEntry(archive, "xl/worksheets/sheet1.xml"));
  // ref and type hold the last <c> element's attributes, so the <v> or <t> that follows inside it
  // is filed under that cell reference.
  QString ref, type;
  while (!sheet.atEnd()) {
    if (sheet.readNext() != QXmlStreamReader::StartElement) continue;
    if (sheet.name() == QStringLiteral("c")) {
      ref = sheet.attributes().value(QStringLiteral("r")).toString();
      type = sheet.attributes().value(QStringLiteral("t")).toString();
    } else if (sheet.name() == QStringLiteral("v")) {
      const QString v = sheet.readElementText();
      // Worked: a cell with t="s" and value "2" takes the third shared string; any other value is
      // kept as written, and an index past the list gives an empty text.
      cells[ref] = type == QStringLiteral("s") ? shared.value(v.toInt()) : v;
    } else if (sheet.name() == QStringLiteral("t")) {
      cells[ref] = sheet.readElementText();
    }
  }
  return cells;
}

// Two rows under four captions, with the "Geheim" column hidden; the texts hold &, <, > and
// umlauts, so the exports must escape them and keep UTF-8.
class GridExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.setHorizontalHeaderLabels({"Nr", "Name", "Geheim", "Betrag & Co"});
    model.appendRow({new QStandardItem("1"), new QStandardItem(QStringLiteral("Müller")), new QStandardItem("x"),
                     new QStandardItem("<7,5>")});
    model.appendRow({new QStandardItem("2"), new QStandardItem(QStringLiteral("Öl & Co")), new QStandardItem("y"),
                     new QStandardItem("2")});
    view.setModel(&model);
    view.setColumnHidden(2, true);
  }
  QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

  QTemporaryDir dir;
  QStandardItemModel model;
  QTableView view;
};

TEST_F(GridExportTest, HtmlTableOfAllRowsInUtf8) {
  // false asks for all rows; the hidden column must be left out of the file.
  ASSERT_TRUE(exportGridToHtml(gridExportTable(view, false), path("a.htm")));
  EXPECT_EQ(contents(path("a.htm")), golden("all_rows.htm"));
}

TEST_F(GridExportTest, XmlOfTheSelectedRowOnly) {
  // Only the second row is selected, and true limits the export to selected rows.
  view.selectRow(1);
  ASSERT_TRUE(exportGridToXml(gridExportTable(view, true), path("a.xml")));
  EXPECT_EQ(contents(path("a.xml")), golden("selected_row.xml"));
}

// A has the child A1 and B follows, so depth first the rows come as A, A1, B.
TEST_F(GridExportTest, TreeNodesDepthFirst) {
  QStandardItemModel treeModel;
  treeModel.setHorizontalHeaderLabels({"Knoten"});
  auto *a = new QStandardItem("A");
  a->appendRow(new QStandardItem("A1"));
  treeModel.appendRow(a);
  treeModel.appendRow(new QStandardItem("B"));
  QTreeView tree;
  tree.setModel(&treeModel);
  ASSERT_TRUE(exportGridToXml(gridExportTable(tree, false), path("t.xml")));
  EXPECT_EQ(contents(path("t.xml")), golden("tree_nodes.xml"));
}

TEST_F(GridExportTest, SpreadsheetHoldsCaptionsAndShownCells) {
  // Columns moved by the user are written in the order shown.
  view.horizontalHeader()->moveSection(3, 0);
  ASSERT_TRUE(exportGridToXlsx(gridExportTable(view, false), path("a.xlsx")));
  const QMap<QString, QString> cells = sheetCells(path("a.xlsx"));
  const QMap<QString, QString> expected{{"A1", "Betrag & Co"}, {"B1", "Nr"},     {"C1", "Name"},
                                        {"A2", "<7,5>"},       {"B2", "1"},      {"C2", QStringLiteral("Müller")},
                                        {"A3", "2"},           {"B3", "2"},      {"C3", QStringLiteral("Öl & Co")}};
  EXPECT_EQ(cells, expected);
}

TEST_F(GridExportTest, AnUnwritableTargetFails) {
  // The subfolder "fehlt" is never created, so the target cannot be opened and both formats must
  // return false.
  EXPECT_FALSE(exportGridToHtml(gridExportTable(view, false), path("fehlt/a.htm")));
  EXPECT_FALSE(exportGridToXlsx(gridExportTable(view, false), path("fehlt/a.xlsx")));
}

}  // namespace
