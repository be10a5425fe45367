// Delivery of exported files: the mail script with its XML description,
// the mailer program's single "mailto:" argument, the desktop mail program
// as the last resort, packing first, and the open/pack/confirm branches.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "foundation/context.h"
#include "foundation/temp_folder.h"
#include "platform/mailer.h"
#include "platform/shell_start.h"
#include "replication/export/export_delivery.h"
#include "replication/file/archives.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/replication/written_file.h"
#include "tests/wait_until.h"

namespace {

// Each test runs with a user name and configured addresses, a mailer path that does not exist, and
// hooks that record, instead of performing, desktop mails and shell starts; TearDown puts back the
// mailer and hooks saved here.
class ExportDeliveryTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    set("GloUserName", "Meier");
    set("GloEMailTo", "conf-to@example.org");
    set("GloEMailFrom", "conf-from@example.org");
    previousMailer = setMailerProgram(path("nowhere/mailtoex.exe"));
    // The desktop mail hook records each message and answers with the fixture's mailHandedOver.
    previousMapi = installMailerHook([this](const MailMessage &m) {
      mapi << m;
      return mailHandedOver;
    });
    // Shell starts are recorded as "verb file" and never reach the system.
    previousShell = installShellStartHook([this](const QString &verb, const QString &file, const QString &, const QString &) {
      shell << verb + QLatin1Char(' ') + file;
      return 42;
    });
    // The attachment sits in a folder with a blank and has a blank in its own name, so quoting and
    // escaping of paths is exercised.
    attachment = write("my files/a b.txt", "rows");
    // The mail descriptions go to the working folder, as in the program.
    ASSERT_TRUE(QDir().mkpath(path("work")));
    // Set after the folder exists; TearDown resets it to empty before restoring the globals.
    setTempFolder(path("work/"));
  }
  // Clears the working folder, then restores the mailer program and both hooks before the base
  // class tears down.
  void TearDown() override {
    setTempFolder(QString());
    setMailerProgram(previousMailer);
    installMailerHook(previousMapi);
    installShellStartHook(previousShell);
    ConnectionTest::TearDown();
  }

  void set(const char *name, const QString &value) { nmqContext()->SetGloParamStr(QLatin1String(name), value); }
  void setBool(const char *name, bool value) { nmqContext()->SetGloParamBool(QLatin1String(name), value); }

  QString write(const QString &name, const QByteArray &bytes) { return writtenFile(path(name), bytes); }

  // A program that writes its arguments, one per line, beside itself.
  QString fakeProgram(const QString &name) {
    // The arguments go to args.txt.tmp and are then renamed, so args.txt only appears once
    // complete and the waiting reader never sees half of it.
    const QString file = write(name,
                               "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n");
    // Adds the owner's execute permission so the script can be started as a program.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    return file;
  }

  // What the working folder holds.
  QStringList workFiles() const { return QDir(path("work")).entryList(QDir::Files); }

  // The arguments the fake program recorded (waits for it to run).
  static QStringList recordedArguments(const QString &program) {
    const QString file = QFileInfo(program).path() + QStringLiteral("/args.txt");
    // The program may still be running when the delivery call returns, so this waits for its
    // output file to appear.
    waitUntil([&] { return QFile::exists(file); });
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<not run>")};
    // Every argument ends with a newline, so the split leaves one empty element at the end:
    // "--xml\nf.xml\n" gives three elements, two after removeLast.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
  }

  // The texts of the description's elements and the attachment's path.
  static QMap<QString, QString> descriptionOf(const QString &xmlFile) {
    QMap<QString, QString> values;
    QFile f(xmlFile);
    // The open result is not checked; an unreadable file just gives an empty map.
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const QString name = xml.name().toString();
      // EMAIL and attachments are skipped since they hold child elements, and readElementText on
      // them would report an error; a repeated element name keeps its last text.
      if (name == QStringLiteral("attachment")) values[name] = xml.attributes().value(QStringLiteral("path")).toString();
      else if (name != QStringLiteral("EMAIL") && name != QStringLiteral("attachments")) values[name] = xml.readElementText();
    }
    return values;
  }

  void useScript(const QByteArray &templateText) {
    // Turns the script path on, with a template whose file name contains a blank.
    setBool("GloEMailUseScript", true);
    set("GloEMailScriptTemplate", write("mail template.xml", templateText));
    // The script lies in a folder with a blank, so the command line quotes its path; %1 is where
    // the description file's path goes.
    script = fakeProgram("script dir/mailscript");
    set("GloEMailScriptApp", QLatin1Char('"') + script + QStringLiteral("\" --xml %1"));
  }

  // The template already holds "old" as recipient and "x" as attachment path; the tests expect
  // both replaced.
  const QByteArray kTemplate =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EMAIL>\n <from/>\n <replyto/>\n <to>old</to>\n <subject/>\n"
      " <body/>\n <attachments><attachment path=\"x\"/></attachments>\n</EMAIL>\n";

  QString previousMailer;
  MailerHook previousMapi;
  ShellStartHook previousShell;
  QList<MailMessage> mapi;
  QStringList shell;
  QString attachment;
  QString script;
};

struct AddressCase {
  bool allowEMailTo;
  const char *to;
  const char *from;
  const char *subject;
};

class MailScriptAddresses : public ExportDeliveryTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(MailScriptAddresses, TheDescriptionCarriesTheChosenAddressesAndTheScriptGetsItsName) {
  const AddressCase c = GetParam();
  setBool("GloEMailAllowEMailTo", c.allowEMailTo);
  useScript(kTemplate);
  // The recipient comes with blanks around it; in the case that allows the caller's addresses it
  // is expected trimmed.
  ASSERT_TRUE(sendFileMail(attachment, QString(), false, false, QStringLiteral(" caller-to@example.org "), QString(),
                           QString(), QStringLiteral("caller-from@example.org"), QStringLiteral("reply@example.org"), false));
  const QStringList arguments = recordedArguments(script);
  ASSERT_EQ(arguments.size(), 2) << arguments.join('|').toStdString();
  EXPECT_EQ(arguments[0], QStringLiteral("--xml"));
  EXPECT_TRUE(arguments[1].endsWith(QStringLiteral(".xml")));
  EXPECT_EQ(QFileInfo(arguments[1]).path(), path("work"));
  const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
  // Neither group nor others may read or write the description file.
  EXPECT_EQ(QFile::permissions(arguments[1]) & others, 0) << "the description is its owner's alone";
  const auto values = descriptionOf(arguments[1]);
  EXPECT_EQ(values.value("to"), QString::fromUtf8(c.to));
  EXPECT_EQ(values.value("from"), QString::fromUtf8(c.from));
  EXPECT_EQ(values.value("replyto"), QStringLiteral("reply@example.org"));
  EXPECT_EQ(values.value("subject"), QString::fromUtf8(c.subject));
  EXPECT_EQ(values.value("body"), QStringLiteral("anbei..."));
  EXPECT_EQ(values.value("attachment"), attachment);
  EXPECT_TRUE(boxTexts(ui.ui()).isEmpty());
}

// Without permission the configured addresses win and the subject says "an"; with it the caller's
// addresses are used and the subject says "von".
INSTANTIATE_TEST_SUITE_P(
    Table, MailScriptAddresses,
    ::testing::Values(AddressCase{false, "conf-to@example.org", "conf-from@example.org", "a b.txt an Meier"},
                      AddressCase{true, "caller-to@example.org", "caller-from@example.org", "a b.txt von Meier"}));

TEST_F(ExportDeliveryTest, AnEmptyAddressIsReportedAndNothingIsSent) {
  useScript(kTemplate);
  const QString hint =
      QStringLiteral(" Benachrichtigen Sie bitte Ihren System-Administrator zur Aktualisierung Ihres Systems.");
  set("GloEMailFrom", QString());
  // An empty sender is checked and reported before the recipient; each failure shows one box with
  // the administrator hint.
  EXPECT_FALSE(sendFileMail(attachment, {}, false, false, {}, {}, {}, {}, {}, false));
  set("GloEMailFrom", QStringLiteral("conf-from@example.org"));
  set("GloEMailTo", QString());
  EXPECT_FALSE(sendFileMail(attachment, {}, false, false, {}, {}, {}, {}, {}, false));
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({QStringLiteral("Die Absender-EMail-Adresse ist leer.") + hint,
                                            QStringLiteral("Die Empfänger-EMail-Adresse ist leer.") + hint}));
  // The script never ran, as it left no args.txt.
  EXPECT_FALSE(QFile::exists(QFileInfo(script).path() + QStringLiteral("/args.txt")));
}

// A script that cannot be started leaves no description of the mail.
TEST_F(ExportDeliveryTest, AScriptThatDoesNotStartLeavesNoDescription) {
  useScript(kTemplate);
  set("GloEMailScriptApp", path("nowhere/mailscript") + QStringLiteral(" --xml %1"));
  EXPECT_FALSE(sendFileMail(attachment, {}, false, false, {}, {}, {}, {}, {}, false));
  EXPECT_FALSE(boxTexts(ui.ui()).isEmpty());
  // Whatever description was written is gone from the working folder.
  EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(ExportDeliveryTest, ATemplateWithAnotherRootGivesFalseAndTheErrorBox) {
  const QString other = write("other.xml", "<?xml version=\"1.0\"?><mail><to/></mail>");
  QString xmlFile;
  // The template's root is mail instead of EMAIL, so no description is produced: the output name
  // stays empty and the working folder holds nothing.
  EXPECT_FALSE(copyMail2XML(xmlFile, other, "a", "b", "c", "d", attachment, "e"));
  EXPECT_TRUE(xmlFile.isEmpty());
  EXPECT_EQ(workFiles(), QStringList());
  EXPECT_EQ(boxTexts(ui.ui()),
            QStringList(QStringLiteral("copyMail2XML: Ein unerwarteter Fehler in der XML Komponente ist aufgetreten.\r\n"
                                       "Die EMail-Vorlage ") + other + QStringLiteral(" ist wahrscheinlich ungültig.")));
}

TEST_F(ExportDeliveryTest, TheMailerGetsOneMailtoArgumentWithBlanksInThePathKept) {
  const QString mailer = fakeProgram("post me/mailtoex.exe");
  // Once a mailer program exists, it is used instead of the desktop mail hook.
  setMailerProgram(QStringLiteral("c:") + mailer);
  ASSERT_TRUE(sendFileMail(attachment, {}, false, false, QStringLiteral("r@example.org"), QStringLiteral("a b"),
                           QStringLiteral("c d"), {}, {}, false));
  // Blanks in the attachment path stay as they are, while those in subject and body become
  // underscores, all in one mailto argument.
  EXPECT_EQ(recordedArguments(mailer),
            QStringList(QStringLiteral("mailto:r@example.org?Attach=") + attachment + QStringLiteral("&Subject=a_b&Body=c_d")));
  EXPECT_TRUE(mapi.isEmpty());
}

TEST_F(ExportDeliveryTest, WithoutMailerTheDesktopMailProgramTakesThePackedFile) {
  // No mailer exists here, so the desktop mail program is offered; the queued yes accepts the
  // offer shown in the box.
  ui->queueAnswer(mrYes);
  ASSERT_TRUE(sendFileMail(attachment, QStringLiteral("Vorspann"), true, true, QStringLiteral("r@example.org"), {}, {}, {},
                           {}, true));
  ASSERT_EQ(mapi.size(), 1);
  // The mail carries the packed file, and the packed file replaces the original on disk.
  EXPECT_EQ(mapi[0].attachment, zipFileName(attachment));
  EXPECT_EQ(mapi[0].subject, QStringLiteral("a_b.txt_an_Meier"));
  EXPECT_EQ(mapi[0].body, QStringLiteral("anbei..."));
  EXPECT_TRUE(QFile::exists(zipFileName(attachment)));
  EXPECT_FALSE(QFile::exists(attachment));  // deleted after packing
  // The box text starts with the caller's preface text, followed by two CR LF.
  EXPECT_EQ(boxTexts(ui.ui()).value(0),
            QStringLiteral("Vorspann\r\n\r\nFalls Sie MS Outlook oder PostMe verwenden können Sie die Datei "
                           "gleich als EMail versenden. Wollen Sie die Datei als EMail versenden?"));
}

TEST_F(ExportDeliveryTest, DeliveryOpensPacksMailsOrConfirms) {
  // Opening through the shell takes this call; it records one "open" start and produces neither a
  // mail nor a box.
  EXPECT_TRUE(deliverExportFile(attachment, true, true, true, false));
  EXPECT_EQ(shell, QStringList(QStringLiteral("open ") + attachment));

  // Only confirmation is asked for: the box names the unchanged file.
  EXPECT_TRUE(deliverExportFile(attachment, false, false, false, true));
  EXPECT_EQ(boxTexts(ui.ui()).value(0), QStringLiteral("Die Datei ") + attachment + QStringLiteral(" wurde erstellt."));

  EXPECT_TRUE(deliverExportFile(attachment, false, true, true, false));
  ASSERT_EQ(mapi.size(), 1);
  EXPECT_EQ(mapi[0].attachment, zipFileName(attachment));

  const QString second = write("second.txt", "x");
  // Clears the recorded boxes so the next check sees only this call's.
  ui->clear();
  EXPECT_TRUE(deliverExportFile(second, false, true, false, true));
  EXPECT_FALSE(QFile::exists(second));
  // Packing and confirming: the original is removed and the box names the packed file.
  EXPECT_EQ(boxTexts(ui.ui()), QStringList(QStringLiteral("Die Datei ") + zipFileName(second) + QStringLiteral(" wurde erstellt.")));

  // A file that does not exist makes delivery answer false.
  EXPECT_FALSE(deliverExportFile(path("missing.txt"), false, false, false, false));
}

}  // namespace
