// Text export of a datasource against golden files: quoting, decimal
// separators, line breaks, code pages, fixed widths, a header without
// records, the clipboard target, quotes inside quoted values, and exports
// that fail while writing or in the final flush.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "data/datasource.h"
#include "foundation/context.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/field.h"
#include "platform/ansi_codec.h"
#include "platform/exceptions.h"
#include "replication/export/ds_text_export.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/file_size_limit.h"

namespace {

// Reads the whole file; a file that cannot be opened yields the text <missing> instead of empty
// bytes, so an absent output shows plainly in the failure message.
QByteArray contents(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Golden files are looked up under the fixtures folder's text_export subfolder.
QByteArray golden(const char *name) {
  return contents(QStringLiteral(NMQ_FIXTURES "/text_export/") + QLatin1String(name));
}

// Each test gets a client dataset of five fields (VERBORGEN hidden) holding two posted rows, and a
// datasource bound to it after the rows are in.
class DsTextExportTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // Points the user folder at the test's temporary directory, with a trailing slash; the export
    // given an empty file name is expected to write temp.txt there.
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserPath"), dir.path() + QStringLiteral("/"));
    data.FieldDefs().Add(QStringLiteral("NR"), ftInteger);
    data.FieldDefs().Add(QStringLiteral("BETRAG"), ftFloat);
    data.FieldDefs().Add(QStringLiteral("VERBORGEN"), ftString, 10);
    data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    data.FieldDefs().Add(QStringLiteral("NOTIZ"), ftMemo);
    data.CreateDataSet();
    // VERBORGEN holds "geheim" in every row, so its value would appear in the output if hidden
    // fields were exported.
    data.FieldByName(QStringLiteral("VERBORGEN"))->SetVisible(false);
    // The first row brings an umlaut and a CR LF inside a memo, the second a semicolon inside a
    // text and an umlaut in a memo: the code page, line break and quoting rules all have something
    // to act on.
    row(12, 7.5, QStringLiteral("Müller"), QStringLiteral("Zeile1\r\nZeile2"));
    row(-3, 2.25, QStringLiteral("a;b"), QStringLiteral("Öl"));
    source.SetDataSet(&data);
  }
  // Appends and posts one record; VERBORGEN is always set to the same value, whatever the
  // arguments.
  void row(int nr, double betrag, const QString &name, const QString &notiz) {
    data.Append();
    data.FieldByName(QStringLiteral("NR"))->SetAsInteger(nr);
    data.FieldByName(QStringLiteral("BETRAG"))->SetAsFloat(betrag);
    data.FieldByName(QStringLiteral("VERBORGEN"))->SetAsString(QStringLiteral("geheim"));
    data.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    data.FieldByName(QStringLiteral("NOTIZ"))->SetAsString(notiz);
    data.Post();
  }

  TClientDataSet data;
  TnmqDatasource source;
};

// Each case's strings go unchanged to exportDsDelimited: separators may be named ("semikolon",
// "Komma", "crlf") or given literally, and an empty quote means none is set.
struct DelimitedCase {
  const char *golden;
  const char *decimal, *field, *lineEnd, *codePage, *quote;
  bool header;
};

class DelimitedExport : public DsTextExportTest, public ::testing::WithParamInterface<DelimitedCase> {};

TEST_P(DelimitedExport, WritesTheGoldenBytes) {
  const DelimitedCase c = GetParam();
  const QString file = path(QStringLiteral("out.txt"));
  // After the quote come the header flag and the append flag; the export writes into file, and the
  // empty folder argument means no save dialog.
  ASSERT_TRUE(exportDsDelimited(&source, file, QString(), c.decimal, c.field, c.lineEnd, QString::fromUtf8(c.codePage),
                                c.quote, c.header, false, false));
  EXPECT_EQ(contents(file), golden(c.golden));
}

// A value holding the separator gets the quote (a double quote when none
// is set); strings and memos the quote, numbers none.
INSTANTIATE_TEST_SUITE_P(
    Table, DelimitedExport,
    ::testing::Values(DelimitedCase{"delimited_ansi.txt", ".", "semikolon", "crlf", "Windows (ANSI)", "", true},
                      DelimitedCase{"delimited_dos.txt", ",", "Komma", "lf", "DOS (ASCII)", "'", false}));

TEST_F(DsTextExportTest, FixedWidthPadsNumbersLeftAndTextsRight) {
  const QString file = path(QStringLiteral("fixed.txt"));
  ASSERT_TRUE(exportDsFixed(&source, file, QString(), QString(), QStringLiteral("Leerzeichen"), QStringLiteral("#13#10"),
                            QStringLiteral("Windows (ANSI)"), 0, true, false, false));
  EXPECT_EQ(contents(file), golden("fixed_ansi.txt"));
}

TEST_F(DsTextExportTest, FixedWidthWithoutRecordsWritesTheHeaderOnly) {
  // Removes both rows but keeps the field definitions, so the header line still has columns to
  // name.
  data.EmptyDataSet();
  const QString file = path(QStringLiteral("fixed.txt"));
  // Without records numbers have no width and memos the text width.
  ASSERT_TRUE(exportDsFixed(&source, file, QString(), QString(), QStringLiteral("Leerzeichen"), QStringLiteral("#13#10"),
                            QString(), 5, true, false, false));
  EXPECT_EQ(contents(file), golden("fixed_header_only.txt"));
}

TEST_F(DsTextExportTest, AppendKeepsWhatIsThereAndAnEmptyNameWritesTempTxt) {
  const QString file = path(QStringLiteral("temp.txt"));
  // The empty line end and code page here produce the same bytes as the ANSI case's "crlf" and
  // "Windows (ANSI)"; the second call appends without a header.
  ASSERT_TRUE(exportDsDelimited(&source, QString(), QString(), ".", ";", "", "", "", true, false, false));
  ASSERT_TRUE(exportDsDelimited(&source, QString(), QString(), ".", ";", "", "", "", false, true, false));
  const QByteArray once = golden("delimited_ansi.txt");
  // Expected is the golden file followed by its rows without the header line: for
  // "H\r\nR1\r\nR2\r\n" that gives "H\r\nR1\r\nR2\r\nR1\r\nR2\r\n".
  EXPECT_EQ(contents(file), once + once.mid(once.indexOf("\r\n") + 2));
}

TEST_F(DsTextExportTest, TheClipboardTargetWritesNoFile) {
  // "Clipboard" as the file name sends the text to the clipboard, which holds the golden bytes
  // decoded from ANSI; neither a file of that name nor temp.txt is written.
  ASSERT_TRUE(exportDsDelimited(&source, QStringLiteral("Clipboard"), QString(), ".", ";", "", "", "", true, false, false));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), fromAnsi(golden("delimited_ansi.txt")));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("Clipboard"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("temp.txt"))));
}

TEST_F(DsTextExportTest, ASaveDialogCancelledEndsTheExportWithoutFile) {
  // An empty list of files answers the save dialog as cancelled; the export still reports success.
  ui->queueFiles({});
  EXPECT_TRUE(exportDsDelimited(&source, QStringLiteral("x.txt"), dir.path(), "", "", "", "", "", true, false, false));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].file.title, QStringLiteral("Speichern unter"));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.txt"))));
}

TEST_F(DsTextExportTest, AFixedWidthExportThatFailsWhileWritingAnswersFalse) {
  // Reading NAME's text throws, so the fixed-width export fails on its first row; the exception's
  // text becomes the only message box.
  data.FieldByName(QStringLiteral("NAME"))->OnGetText = [](TField *, QString &, bool) {
    throw Exception(QStringLiteral("Feld nicht lesbar"));
  };
  EXPECT_FALSE(exportDsFixed(&source, path(QStringLiteral("fixed.txt")), QString(), QString(), QString(), QString(),
                             QString(), 0, false, false, false));
  EXPECT_EQ(boxTexts(ui.ui()), QStringList(QStringLiteral("Feld nicht lesbar")));
}

// A quote inside a quoted value is doubled, with the set quote and with the
// double quote that encloses a value holding the separator when none is
// set.
TEST_F(DsTextExportTest, QuotesInsideQuotedValuesAreDoubled) {
  data.EmptyDataSet();
  row(1, 0, QStringLiteral("a\"b"), QStringLiteral("x;\"y"));
  row(2, 0, QStringLiteral("c'd"), QStringLiteral("\"\""));
  const QString file = path(QStringLiteral("quotes.txt"));
  // Three exports into one file: with a double quote set and the header, then appended with a
  // single quote, then appended with no quote set.
  ASSERT_TRUE(exportDsDelimited(&source, file, QString(), ".", ";", "", "", "\"", true, false, false));
  ASSERT_TRUE(exportDsDelimited(&source, file, QString(), ".", ";", "", "", "'", false, true, false));
  ASSERT_TRUE(exportDsDelimited(&source, file, QString(), ".", ";", "", "", "", false, true, false));
  EXPECT_EQ(contents(file), golden("delimited_quotes.txt"));
}

// A full disk: the lines wait in the file's buffer and fail in its flush.
TEST_F(DsTextExportTest, AnExportWhoseFileDoesNotReachTheDiskAnswersFalse) {
  const QString file = path(QStringLiteral("full.txt"));
  {
    // While full is in scope the file size is limited; both exports must answer false, each
    // showing the write error box for its own file, in call order.
    FileSizeLimit full(20);
    EXPECT_FALSE(exportDsDelimited(&source, file, QString(), ".", ";", "", "", "", true, false, false));
    EXPECT_FALSE(exportDsFixed(&source, path(QStringLiteral("fixed.txt")), QString(), QString(), QString(), QString(),
                               QString(), 0, true, false, false));
  }
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({QStringLiteral("Fehler beim Schreiben in die Datei ") + file,
                                            QStringLiteral("Fehler beim Schreiben in die Datei ") +
                                                path(QStringLiteral("fixed.txt"))}));
}

}  // namespace
