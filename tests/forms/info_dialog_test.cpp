// The information dialog: the "Datei-Info" and "System-Info" texts, and its
// menu items offscreen through the scripted UI service.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include "forms/info_dialog.h"
#include "foundation/context.h"
#include "foundation/context_values.h"
#include "foundation/file_info.h"
#include "foundation/temp_folder.h"
#include "platform/exception_barrier.h"
#include "platform/exceptions.h"
#include "tests/box_texts.h"
#include "tests/forms/forms_fixture.h"

namespace {

class InfoDialogTest : public FormsTest {
 protected:
  // Queues an answer for input prompts: it writes the text into the dialog's first line edit and
  // confirms with OK.
  void answerInput(const QString &text) {
    ui->queueDialog([text](QDialog &d) {
      d.findChild<QLineEdit *>()->setText(text);
      return int(mrOk);
    });
  }
};

// Writes size bytes of 'x'; a failing ASSERT only ends this helper, not the test.
void writeFile(const QString &name, qint64 size) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(size, 'x'));
}

// Rows are sorted by name (a.so before bb.txt), each is followed by a dash line, and the subfolder
// "ordner" is not listed; the empty user folder shows only its path, a blank line and a dash line.
TEST_F(InfoDialogTest, FileInfoListsBothFoldersSortedWithGroupedSizes) {
  QTemporaryDir program, user;
  writeFile(program.filePath(QStringLiteral("bb.txt")), 1234567);
  writeFile(program.filePath(QStringLiteral("a.so")), 0);
  QDir(program.path()).mkdir(QStringLiteral("ordner"));
  // Sizes are grouped with dots (1234567 becomes "1.234.567"), and a zero size leaves the size
  // column blank.
  const QString text = fileInfoText(program.path(), user.path());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  const QString dashes(6 + 70, QLatin1Char('-'));  // the longest name has six characters
  // Name padded to 16, version to 20, size right-aligned in 15 then padded to 20, then the date;
  // version and date come from the same helpers, so the test fixes only the layout.
  const auto row = [&](const char *name, const char *size) {
    const QString file = program.filePath(QString::fromLatin1(name));
    return QString::fromLatin1(name).leftJustified(16) + fileVersionText(file).leftJustified(20) +
           QString::fromLatin1(size).rightJustified(15).leftJustified(20) + fileDateText(file);
  };
  const QStringList expected{program.path(), QString(), dashes, row("a.so", ""), dashes, row("bb.txt", "1.234.567"),
                             dashes, QString(), QString(), user.path(), QString(), dashes, QString()};
  EXPECT_EQ(lines, expected);
}

TEST_F(InfoDialogTest, SystemInfoPutsEachPartUnderItsHeading) {
  nmqContext()->SetGloVar(QStringLiteral("ConnectionInfo"), QStringLiteral("Oracle 11\r\n\r\n"));
  nmqContext()->SetGloVar(QStringLiteral("ComponentVersions"), QStringLiteral("Qt 6\r\n"));
  // Each heading is underlined with as many dashes as it has characters ("Connection:" has 11); a
  // part's trailing line breaks shrink to one blank line, so "Oracle 11\r\n\r\n" is not doubled
  // while "Qt 6\r\n" gains one.
  const QString text = systemInfoText();
  EXPECT_TRUE(text.startsWith(QStringLiteral(
      "Connection:\r\n-----------\r\nOracle 11\r\n\r\nKomponenten:\r\n------------\r\nQt 6\r\n\r\nSpeichermanager:\r\n"
      "----------------\r\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\nCompliler:\r\n----------\r\n")));
  // The text ends with exactly one line break.
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n\r\n")));
}

TEST_F(InfoDialogTest, TheProductLineAndPictureComeFromTheProgram) {
  setGlo("GloProject", QStringLiteral("Programm"));
  TfrmInfoDlg dialog;
  EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Programm"));
  EXPECT_FALSE(dialog.Image1->pixmap().isNull()) << "a picture, not an empty frame";
}

TEST_F(InfoDialogTest, TheMenuHoldsItsItemsInOrderAndSwitchesTheSqlProtocol) {
  setGloBool("GloSQLProt", true);
  TfrmInfoDlg dialog;
  QStringList texts;
  for (QAction *action : dialog.popInfo->actions()) texts << action->text();
  // Empty entries are separators.
  EXPECT_EQ(texts, QStringList({"Versions-Info", "KAVOR-Info", "System-Info", "Datei-Info", "", "Umgebungsvariablen",
                                "PondoServer Parameter lesen", "'Internal Warning' anzeigen", "Exception auslösen",
                                "Screenshot speichern", "Module-Verzeichnis", "", "SQL-Protokollierung"}));
  EXPECT_TRUE(dialog.miSQLProt->isChecked());
  dialog.miSQLProt->trigger();
  // The default is true, so false proves the trigger wrote the value off.
  EXPECT_FALSE(gloParamBool(QStringLiteral("GloSQLProt"), true));
}

TEST_F(InfoDialogTest, TheTestExceptionReachesTheBarrierAndTheProgramGoesOn) {
  QString reported;
  // The reporter is swapped for the test and put back before the assertion; it receives class name
  // and message.
  const TExceptionReporter before = setExceptionReporter(
      [&](const Exception &e) { reported = QString::fromLatin1(e.ClassName()) + QLatin1Char(':') + e.Message(); });
  TfrmInfoDlg dialog;
  // The trigger returns normally, so the raised ERangeError stops at the barrier and the test goes
  // on.
  dialog.MenuItem(QStringLiteral("Exception auslösen"))->trigger();
  setExceptionReporter(before);
  EXPECT_EQ(reported, QStringLiteral("ERangeError:Das ist ein Test für einen ERangeError."));
}

TEST_F(InfoDialogTest, InputItemsAnswerWithTheirTexts) {
  TfrmInfoDlg dialog;
  answerInput(QStringLiteral("gibtsnicht"));
  dialog.MenuItem(QStringLiteral("PondoServer Parameter lesen"))->trigger();
  answerInput(QStringLiteral("Qt6Core"));
  dialog.MenuItem(QStringLiteral("Module-Verzeichnis"))->trigger();
  // With true, the address is copied to the clipboard and reported in a box, the third of the
  // three boxes.
  dialog.OpenAddress(QStringLiteral("support@hersteller.de"), true);
  const QStringList texts = boxes();
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0], QStringLiteral("Der Parameter 'gibtsnicht' wird nicht vom PondoServer unterstützt."));
  EXPECT_TRUE(texts[1].contains(QStringLiteral("libQt6Core.so"))) << texts[1].toStdString();
  EXPECT_EQ(texts[2], QStringLiteral("Die Adresse support@hersteller.de wurde in die Zwischenablage kopiert."));
}

TEST_F(InfoDialogTest, AScreenshotIsKeptOnlyAsItsArchive) {
  QTemporaryDir work;
  // The temp folder is set with a trailing slash and reset once the screenshot is taken.
  setTempFolder(work.path() + QLatin1Char('/'));
  ui->queueAnswer(mrOk, false);  // "Screenshot anzeigen" left unchecked
  TfrmInfoDlg dialog;
  dialog.MenuItem(QStringLiteral("Screenshot speichern"))->trigger();
  setTempFolder(QString());
  // Only the zip archive remains in the folder, and the box names its full path.
  const QStringList files = QDir(work.path()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("screen_")) || files[0].startsWith(QStringLiteral("screen ")));
  EXPECT_TRUE(files[0].endsWith(QStringLiteral("_bmp.zip"))) << files[0].toStdString();
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Der Screenshot wurde nach ") + QDir(work.path()).filePath(files[0]) +
                                    QStringLiteral(" gespeichert.")));
}

}  // namespace
