// The protocol file: its layout against expected bytes (header, message
// lines, footer counts and errors), appending on the same day and a new file
// on the next, the footer's count rules and the closing report.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/prot_file.h"
#include "foundation/system_information.h"
#include "platform/ansi_codec.h"
#include "platform/clock.h"
#include "platform/ui_service.h"

namespace {

// Returns the marker text "<missing>" rather than empty bytes when the file can't be opened, so a
// missing protocol never matches an expected block by accident.
QByteArray readAll(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test runs with the clock pinned to one day and time, in its own temporary folder, and with
// a scripted UI that records every dialog instead of showing it.
class ProtFileTest : public ::testing::Test {
 protected:
  // The name carries the pinned day, so it changes when a test moves the clock to another day.
  QString protocolName(const QString &name) const {
    QString fileName;
    BuildProtocolFileName(name, dir_.path(), fileName);
    return fileName;
  }
  // The footer block that a protocol with these counts writes.
  QString footerOf(const std::function<void(TProtFile &)> &count) {
    // The file is removed first because opening an existing protocol on the same day appends to
    // it, which would put the previous call's run in front of this one.
    const QString name = dir_.filePath(QStringLiteral("footer.txt"));
    QFile::remove(name);
    std::unique_ptr<TProtFile> p;
    EXPECT_TRUE(OpenProtocol(p, name, QStringLiteral("T"), QStringLiteral("Q"),
                             QStringLiteral("Z"), QStringLiteral("ich"), QString(), false, false));
    // iBytePos right after opening marks the end of the header, so only what the counts and the
    // close add is returned.
    const qint64 headerEnd = p->iBytePos;
    count(*p);
    // Closing without the report keeps the scripted UI from being asked anything.
    p->CloseProtocol(false);
    // The bytes are decoded from the ANSI code page so that umlauts compare against the QString
    // expectations.
    return fromAnsi(readAll(name).mid(headerEnd));
  }

  // The clock must be declared before the scope that installs it, since members are built in
  // declaration order and the scope takes a reference to it.
  PinnedClock clock_{EncodeDate(2026, 12, 10) + EncodeTime(9, 30, 0, 0)};
  ScopedClock scope_{clock_};
  QTemporaryDir dir_;
  ScriptedUiGuard ui_;
};

// The extension is dropped, " Protokoll " and the day as day_month_year are added, and ".txt" ends
// the name; a given folder replaces the source's own folder, as "/daten/ein/import.trp" with
// "/prot" shows.
TEST_F(ProtFileTest, FileNameCarriesTheDayAndDropsTheExtension) {
  QString fileName;
  BuildProtocolFileName(QStringLiteral("import.trp"), QString(), fileName);
  EXPECT_EQ(fileName, QStringLiteral("import Protokoll 10_12_2026.txt"));
  BuildProtocolFileName(QStringLiteral("/daten/ein/import.trp"), QStringLiteral("/prot"), fileName);
  EXPECT_EQ(fileName, QStringLiteral("/prot/import Protokoll 10_12_2026.txt"));
}

// The first run and a second run on the same day end up in one file that must match the fixture
// byte for byte; a run on the next day gets its own file.
TEST_F(ProtFileTest, LayoutOfTwoRunsOnOneDayAndANewFileOnTheNext) {
  const QString first = protocolName(QStringLiteral("import.trp"));
  std::unique_ptr<TProtFile> p;
  ASSERT_TRUE(OpenProtocol(p, first, QStringLiteral("Transport-Import"),
                           QStringLiteral("import.trp"), QStringLiteral("KAVOR"), QString(),
                           QStringLiteral("SELECT * FROM kvd_s10"), false, true));
  // With the fourth text left empty, the run is recorded as executed by "N/A".
  EXPECT_EQ(p->ExecutedBy, QStringLiteral("N/A"));
  // Moving the clock between open and close fixes the run times, so the times written in the file
  // are the same on every run of the test.
  clock_.advanceMs(1000);
  p->AddMessage(QStringLiteral("Satz 3: Schlüssel fehlt"), 1);
  p->AddMessage(QStringLiteral("Block gelesen"), 0);
  p->LinesProcessed = 10;
  p->LinesAppended = 7;
  p->LinesEdited = 1;
  p->LinesUnchanged = 1;
  p->EmptyKeyCount = 1;
  clock_.advanceMs(64000);
  p->CloseProtocol(false);
  // The expected 9 equals the 7 appended, 1 edited and 1 unchanged lines added up.
  EXPECT_EQ(p->LinesOk, 9);
  // Messages keeps every added text in order, each ending in CR LF, whatever the second argument
  // of AddMessage was.
  EXPECT_EQ(p->Messages, QStringLiteral("Satz 3: Schlüssel fehlt\r\nBlock gelesen\r\n"));

  clock_.setNow(EncodeDate(2026, 12, 10) + EncodeTime(17, 0, 0, 0));
  // The same name on the same day appends this run to the file instead of replacing it.
  ASSERT_TRUE(OpenProtocol(p, first, QStringLiteral("Zweiter Lauf"), QString(), QString(),
                           QStringLiteral("Replikation"), QString(), false, false));
  p->LinesProcessed = 2;
  clock_.advanceMs(2000);
  p->CloseProtocol(false);

  QByteArray expected = readAll(QStringLiteral(NMQ_FIXTURES "/protocol/two_runs_one_day.txt"));
  // The fixture holds "<user>" where the user and computer go, since that text differs from
  // machine to machine; it is put in ANSI-encoded like the file.
  expected.replace("<user>", toAnsi(userAndComputer()));
  EXPECT_EQ(readAll(first), expected);

  clock_.setNow(EncodeDate(2026, 12, 11) + EncodeTime(8, 0, 0, 0));
  const QString next = protocolName(QStringLiteral("import.trp"));
  EXPECT_NE(next, first);
  ASSERT_TRUE(OpenProtocol(p, next, QStringLiteral("Morgen"), QString(), QString(), QString(),
                           QString(), false, false));
  p->CloseProtocol(false);
  // A fresh file starts straight with the 70-dash separator.
  EXPECT_TRUE(readAll(next).startsWith(QByteArray(70, '-')));  // no empty line first
  // Every close here passed false, so no dialog may have been recorded.
  EXPECT_TRUE(ui_->records().isEmpty());
}

// Successful lines are the processed lines less the errors, 10 - 2 = 8. The error line adds
// "Fehler gefunden" only when there are errors, and the block ends with a separator and a line
// holding one space.
TEST_F(ProtFileTest, FooterCountRules) {
  const QString sep = QString(70, QLatin1Char('-')) + QStringLiteral("\r\n");
  EXPECT_EQ(footerOf([](TProtFile &p) {
              p.LinesProcessed = 10;
              p.ErrorCount = 2;
            }),
            sep + QStringLiteral("Zeilen verarbeitet  : 10\r\nZeilen erfolgreich  : 8\r\n"
                                 "Fehler              : 2 Fehler gefunden\r\n") +
                sep + QStringLiteral(" \r\n"));
  // No errors: a bare 0; an empty-key count alone writes no line of its own.
  EXPECT_EQ(footerOf([](TProtFile &p) {
              p.LinesProcessed = 3;
              p.EmptyKeyCount = 4;
            }),
            sep + QStringLiteral("Zeilen verarbeitet  : 3\r\nZeilen erfolgreich  : 3\r\n"
                                 "Fehler              : 0\r\n") +
                sep + QStringLiteral(" \r\n"));
  // Not newer and unchanged share one separator.
  const QString counts = footerOf([](TProtFile &p) {
    p.LinesNotNewer = 1;
    p.LinesUnchanged = 2;
  });
  // Only containment is checked, as the other count lines around this pair are not the point here.
  EXPECT_TRUE(counts.contains(sep + QStringLiteral("Zeilen nicht neuer  : 1\r\n"
                                                   "Zeilen unverändert  : 2\r\n") + sep))
      << counts.toStdString();
}

// A blank statement is replaced by the one given when the run was opened. Each block is a label
// line, the statement, a separator and a one-space line.
TEST_F(ProtFileTest, SqlStatementBlockTakesTheRunsStatementWhenBlank) {
  const QString name = dir_.filePath(QStringLiteral("sql.txt"));
  std::unique_ptr<TProtFile> p;
  ASSERT_TRUE(OpenProtocol(p, name, QStringLiteral("T"), QString(), QString(), QString(),
                           QStringLiteral("SELECT 1"), false, false));
  const qint64 headerEnd = p->iBytePos;
  p->WriteSqlStatement(QStringLiteral("  "));
  p->WriteSqlStatement(QStringLiteral("DELETE FROM t"));
  EXPECT_TRUE(p->Close());
  const QByteArray sep = QByteArray(70, '-') + "\r\n";
  EXPECT_EQ(readAll(name).mid(headerEnd),
            "Sql-Anweisung       : \r\nSELECT 1\r\n" + sep + " \r\n" +
                "Sql-Anweisung       : \r\nDELETE FROM t\r\n" + sep + " \r\n");
}

// CloseProtocol(true) shows exactly one message naming the error count, with a check box for
// opening the file; the queued answer is OK with the box left unticked.
TEST_F(ProtFileTest, ClosingReportsTheErrorCountWithTheOpenBox) {
  const QString name = dir_.filePath(QStringLiteral("r.txt"));
  const std::pair<int, QString> cases[] = {
      {0, QStringLiteral("Es traten keine Fehler auf.")},
      {3, QStringLiteral("Es traten 3 Fehler auf.")}};
  for (const auto &[errors, text] : cases) {
    // Records are cleared for each case so that the size check counts only this close's message.
    ui_->clear();
    std::unique_ptr<TProtFile> p;
    ASSERT_TRUE(OpenProtocol(p, name, QStringLiteral("T"), QString(), QString(), QString(),
                             QString(), false, false));
    p->ErrorCount = errors;
    ui_->queueAnswer(mrOk, false);
    p->CloseProtocol(true);
    ASSERT_EQ(ui_->records().size(), 1);
    EXPECT_TRUE(ui_->records()[0].message.text.startsWith(text));
    EXPECT_EQ(ui_->records()[0].message.checkCaption, QStringLiteral("Protokolldatei öffnen"));
  }
  // Called directly for the same file afterwards, the check returns false.
  EXPECT_FALSE(AskOpenProtocolFile(name, true, QString()));
}

}  // namespace
