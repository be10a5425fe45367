// The base library's boxes and small dialogs, error texts and registry
// reads.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

#include "foundation/ui/choice_dialog.h"
#include "foundation/error_number_text.h"
#include "foundation/file_dialogs.h"
#include "foundation/message_dialog_check.h"
#include "foundation/message_output.h"
#include "foundation/registry_reads.h"
#include "platform/assertion_error.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

// showError with blank text returns false and shows no box. askYesNoCancel maps Yes to 0, No to 1
// and Cancel or no answer to 99. showInfo joins text and detail with a blank line and drops a
// blank detail.
TEST(BaseBoxesTest, AnswersAndTexts) {
  ScriptedUiGuard ui;
  EXPECT_FALSE(showError(QStringLiteral("  ")));
  EXPECT_TRUE(ui->records().isEmpty());

  const std::pair<int, int> cancelCases[] = {{mrYes, 0}, {mrNo, 1}, {mrCancel, 99}, {mrNone, 99}};
  for (auto [answer, expected] : cancelCases) {
    ui->queueAnswer(answer);
    EXPECT_EQ(askYesNoCancel(QStringLiteral("?")), expected) << answer;
  }
  ui->queueAnswer(mrYes);
  EXPECT_TRUE(askYesNo(QStringLiteral("ja?")));
  ui->queueAnswer(mrOk);
  EXPECT_TRUE(askOkCancel(QStringLiteral("ok?")));
  ui->queueAnswer(mrOk);
  EXPECT_TRUE(showInfo(QStringLiteral("Text"), QStringLiteral("Detail")));
  showInfo(QStringLiteral("Nur"), QStringLiteral(" "));
  showNotAvailable();
  const auto &r = ui->records();
  // Nine records: four from the loop, then askYesNo (4), askOkCancel (5), the two showInfo calls
  // (6, 7) and showNotAvailable (8); the blank showError added none.
  ASSERT_EQ(r.size(), 9);
  EXPECT_EQ(r[4].message.buttons, mbYes | mbNo);
  EXPECT_EQ(r[4].message.kind, mtConfirmation);
  EXPECT_EQ(r[5].message.buttons, mbOK | mbCancel);
  EXPECT_EQ(r[6].message.text, QStringLiteral("Text\r\n\r\nDetail"));
  EXPECT_EQ(r[7].message.text, QStringLiteral("Nur"));
  EXPECT_EQ(r[8].message.kind, mtCustom);
  // Compared as UTF-8 bytes, so the umlaut's encoding is checked as well as the text.
  EXPECT_EQ(r[8].message.text.toUtf8(),
            QByteArray("Die Funktion steht Ihnen in dieser Version noch nicht zur Verf\xc3\xbcgung."));
}

// Text made of nothing but line breaks shows no box and returns false. Otherwise the result is the
// check box state from the answer. The box carries the given check caption or, without one, the
// default English caption.
TEST(BaseBoxesTest, ShowInfoOnceAnswersTheCheckBox) {
  ScriptedUiGuard ui;
  EXPECT_FALSE(showInfoOnce(QStringLiteral("\r\n\r\n")));
  EXPECT_TRUE(ui->records().isEmpty());
  ui->queueAnswer(mrOk, true);
  EXPECT_TRUE(showInfoOnce(QStringLiteral("Fertig"), QStringLiteral("Protokolldatei öffnen")));
  ui->queueAnswer(mrOk, false);
  EXPECT_FALSE(showInfoOnce(QStringLiteral("Fertig")));
  EXPECT_EQ(ui->records()[0].message.checkCaption, QStringLiteral("Protokolldatei öffnen"));
  EXPECT_EQ(ui->records()[1].message.checkCaption, QStringLiteral("Don't show this dialog again"));
  // With no detail, the text still ends with the blank-line separator.
  EXPECT_EQ(ui->records()[1].message.text, QStringLiteral("Fertig\r\n\r\n"));
}

// When checked is already true, the default result is returned without showing a box. Otherwise
// the box is shown, its answer is returned and the check box state is written back into checked.
TEST(MessageDlgCheckTest, AlreadyCheckedAnswersTheDefaultAtOnce) {
  ScriptedUiGuard ui;
  bool checked = true;
  EXPECT_EQ(ShowMessageDlgCheck(QStringLiteral("T"), QStringLiteral("x"), mtWarning, mbYes | mbNo,
                                mrNo, 0, checked),
            mrNo);
  EXPECT_TRUE(ui->records().isEmpty());
  checked = false;
  ui->queueAnswer(mrYes, true);
  EXPECT_EQ(ShowMessageDlgCheck(QStringLiteral("T"), QStringLiteral("x"), mtWarning, mbYes | mbNo,
                                mrNo, 0, checked),
            mrYes);
  EXPECT_TRUE(checked);
  const MessageRequest &box = ui->records()[0].message;
  EXPECT_EQ(box.caption, QStringLiteral("T"));
  EXPECT_EQ(box.defaultResult, mrNo);
  EXPECT_EQ(box.buttonCaptions.value(mrNoToAll), QStringLiteral("N&o to All"));
}

// ModalResultToBtn maps each known result to a fixed button index from 0 to 10; any other value
// throws EAssertionFailed, with the value in the message.
TEST(MessageDlgCheckTest, ButtonIndexTable) {
  const std::pair<int, int> cases[] = {{mrYes, 0},  {mrNo, 1},      {mrOk, 2},       {mrCancel, 3},
                                       {mrAbort, 4}, {mrRetry, 5},  {mrIgnore, 6},   {mrAll, 7},
                                       {mrNoToAll, 8}, {mrYesToAll, 9}, {mrNone, 10}};
  for (auto [result, index] : cases) EXPECT_EQ(ModalResultToBtn(result), index) << result;
  try {
    ModalResultToBtn(42);
    // Reached only if no exception was thrown.
    FAIL();
  } catch (const EAssertionFailed &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ModalResultToBtn: unknown modalresult 42"));
  }
}

// Answers a choice dialog by checking an option (0: leave as preselected).
ScriptedUiService::DialogHandler choose(int option, int result, int *preselectedSeen = nullptr) {
  // The handler reports the preselected option (1-based, 0 when none is checked) and, for option >
  // 0, checks radioButtons()[option - 1].
  return [=](QDialog &dialog) {
    auto &form = static_cast<TfrmAbfrageDlg &>(dialog);
    if (preselectedSeen) *preselectedSeen = form.checkedOption();
    if (option > 0) form.radioButtons()[option - 1]->setChecked(true);
    return result;
  };
}

// ShowChoiceDialog returns the 1-based checked option on accept and 0 on reject. Options that are
// only blank give 0 without showing the dialog.
TEST(ChoiceDialogTest, ResultByButtonAndOption) {
  ScriptedUiGuard ui;
  const QString options = QStringLiteral("Import;Export;Beides");
  int seen = -1;
  ui->queueDialog(choose(0, QDialog::Accepted, &seen));
  EXPECT_EQ(ShowChoiceDialog(nullptr, QStringLiteral("C"), QStringLiteral("Was?"), QStringLiteral("G"),
                             options, QString(), 2, true),
            2);
  EXPECT_EQ(seen, 2);
  ui->queueDialog(choose(3, QDialog::Accepted));
  EXPECT_EQ(ShowChoiceDialog(nullptr, QStringLiteral("C"), QString(), QStringLiteral("G"), options,
                             QString(), 0, false),
            3);
  ui->queueDialog(choose(1, QDialog::Rejected));
  EXPECT_EQ(ShowChoiceDialog(nullptr, QStringLiteral("C"), QString(), QStringLiteral("G"), options,
                             QString(), 1, true),
            0);
  EXPECT_EQ(ShowChoiceDialog(nullptr, QStringLiteral("C"), QString(), QStringLiteral("G"),
                             QStringLiteral(" "), QString(), 1, true),
            0);
  // Only three records, because the call with blank options shows nothing.
  EXPECT_EQ(ui->records().size(), 3);
  EXPECT_EQ(ui->records()[0].caption, QStringLiteral("C"));
}

// An empty option hides its radio button. Options beyond the list of descriptions get hidden
// labels. Surplus descriptions are cut to the number of options. The final true makes the radio
// buttons bold.
TEST(ChoiceDialogTest, DescriptionsArePaddedOrCut) {
  TfrmAbfrageDlg form;
  form.buildOptions({QStringLiteral("A"), QStringLiteral("B"), QString()}, {QStringLiteral("nur A")}, true);
  ASSERT_EQ(form.descriptionLabels().size(), 3);
  EXPECT_FALSE(form.descriptionLabels()[0]->isHidden());
  EXPECT_TRUE(form.descriptionLabels()[1]->isHidden());
  EXPECT_TRUE(form.radioButtons()[2]->isHidden());
  EXPECT_TRUE(form.radioButtons()[0]->font().bold());
  TfrmAbfrageDlg more;
  more.buildOptions({QStringLiteral("A")}, {QStringLiteral("a"), QStringLiteral("zu viel")}, true);
  EXPECT_EQ(more.descriptionLabels().size(), 1);
}

// Descriptions pair with extensions by position, a missing description becomes "<EXT>-Dateien",
// "Alle Dateien|*.*" always closes the filter and a mask with its own wildcard is kept as it
// stands. In the third case the "*" entry drops out together with its description B, and in the
// fourth only the a entry is expected.
TEST(FileDialogsTest, OpenFilterAndProposedName) {
  struct Case {
    const char *descriptions, *extensions, *filter;
  };
  const Case cases[] = {
      {"Transportdateien", "trp,txt", "Transportdateien|*.trp|TXT-Dateien|*.txt|Alle Dateien|*.*"},
      {"", "", "Alle Dateien|*.*"},
      {"A,B,C", "x,*,y", "A|*.x|C|*.y|Alle Dateien|*.*"},
      {"", "a,,b", "A-Dateien|*.a|Alle Dateien|*.*"},
      {"Log", "prot*.log", "Log|prot*.log|Alle Dateien|*.*"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(openDialogFilter(QString::fromUtf8(c.descriptions), QString::fromUtf8(c.extensions)),
              QString::fromUtf8(c.filter))
        << c.extensions;

  // selectFileToOpen returns the first chosen file and fills chosen with all of them. The request
  // proposes "*." plus the first extension, turns backslashes in the folder into slashes and asks
  // for multiple selection.
  ScriptedUiGuard ui;
  TStringList chosen;
  ui->queueFiles({QStringLiteral("/a/1.trp"), QStringLiteral("/a/2.trp")});
  EXPECT_EQ(selectFileToOpen(nullptr, QStringLiteral("Öffnen"), QStringLiteral("C:\\in"), QString(),
                             QStringLiteral("Transportdateien"), QStringLiteral("trp,txt"), &chosen),
            QStringLiteral("/a/1.trp"));
  EXPECT_EQ(chosen.Count(), 2);
  const FileDialogRequest &open = ui->records()[0].file;
  EXPECT_EQ(open.fileName, QStringLiteral("*.trp"));
  EXPECT_EQ(open.defaultExt, QStringLiteral("trp"));
  EXPECT_EQ(open.folder, QStringLiteral("C:/in"));
  EXPECT_TRUE(open.multiSelect);
  EXPECT_FALSE(open.save);
}

// With no file queued, the save dialog returns an empty string. A given proposed name replaces the
// "*.ext" default. Without a description, the expected filter holds only the all-files entry.
TEST(FileDialogsTest, SaveFilterAndCancel) {
  ScriptedUiGuard ui;
  EXPECT_EQ(selectFileToSave(nullptr, QStringLiteral("DebugProtokoll sichern"), QString(), QString(),
                             QStringLiteral("Protokolldatei"), QStringLiteral("log")),
            QString());
  ui->queueFiles({QStringLiteral("/tmp/x.csv")});
  EXPECT_EQ(selectFileToSave(nullptr, QStringLiteral("T"), QString(), QStringLiteral("x.csv"), QString(),
                             QStringLiteral("csv")),
            QStringLiteral("/tmp/x.csv"));
  const FileDialogRequest &first = ui->records()[0].file;
  EXPECT_TRUE(first.save);
  EXPECT_EQ(first.filter, QStringLiteral("Protokolldatei|*.log|Alle Dateien|*.*"));
  EXPECT_EQ(first.fileName, QStringLiteral("*.log"));
  EXPECT_EQ(ui->records()[1].file.filter, QStringLiteral("Alle Dateien|*.*"));
  EXPECT_EQ(ui->records()[1].file.fileName, QStringLiteral("x.csv"));
}

// A file that does not exist returns true without asking. An existing one asks, and No returns
// false.
TEST(FileDialogsTest, ConfirmOverwriteAsksOnlyForExistingFiles) {
  ScriptedUiGuard ui;
  // The temporary folder is removed with dir at the end of the test.
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.txt"));
  EXPECT_TRUE(confirmOverwrite(name));
  EXPECT_TRUE(ui->records().isEmpty());
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ui->queueAnswer(mrNo);
  EXPECT_FALSE(confirmOverwrite(name));
  EXPECT_EQ(ui->records()[0].message.text,
            name + QStringLiteral(" ist bereits vorhanden.\r\nVorhandene Datei ersetzen?"));
}

// Texts are looked up by absolute value, so -5 reads like 5; 7, 217 and INT_MIN have no text.
// lastCharPos is 1-based and gives 0 when the character is missing: the last backslash in "a\b\c"
// is the fourth character.
TEST(ErrorNumberTextTest, TextsByAbsoluteNumber) {
  struct Case {
    int number;
    const char *text;
  };
  const Case cases[] = {{0, "Kein Fehler"},
                        {-5, "Zugriff auf Datei verweigert"},
                        {7, "Unbekannte Fehlernummer"},
                        {4, "Zu viele Dateien geöffnet"},
                        {151, "Peripheriegerät nicht bekannt/nicht angeschlossen"},
                        {202, "Stack-Überlauf"},
                        {213, "Collection-Index außerhalb des gültigen Bereichs"},
                        {216, "Schutzfehler"},
                        {217, "Unbekannte Fehlernummer"},
                        {INT_MIN, "Unbekannte Fehlernummer"}};
  for (const Case &c : cases)
    EXPECT_EQ(ErrorNumberText(c.number), QString::fromUtf8(c.text)) << c.number;
  EXPECT_EQ(lastCharPos(QLatin1Char('\\'), QStringLiteral("a\\b\\c")), 4);
  EXPECT_EQ(lastCharPos(QLatin1Char('x'), QStringLiteral("abc")), 0);
}

class RegistryTest : public ::testing::Test {
 protected:
  // Every read in these tests goes to the fixture ini file; TearDown resets this, so
  // RegistryEmptyTest finds an empty store.
  void SetUp() override { setRegistryStoreFile(QStringLiteral(NMQ_FIXTURES "/registry/registry.ini")); }
  void TearDown() override { setRegistryStoreFile(QString()); }
};

// The last backslash separates the key from the value name. A leading backslash and letter case
// make no difference, and a trailing backslash reads the default value. A failed read empties
// text, and a missing value sets size to 0. REG_DWORD comes back as four raw bytes.
TEST_F(RegistryTest, TypedReads) {
  QString text;
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("\\SOFTWARE\\X\\Pfad"), text));
  EXPECT_EQ(text, QStringLiteral("C:\\Programme\\Äpfel"));
  EXPECT_TRUE(ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("software\\x\\"), text));
  EXPECT_EQ(text, QStringLiteral("Standardwert"));
  EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X\\Erweitert"), text));
  EXPECT_EQ(text, QString());
  EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("NoBackslash"), text));
  EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\X\\Pfad"), text));
  QByteArray bytes;
  int size = 0;
  EXPECT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X\\Zahl"), REG_DWORD, bytes, size));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(bytes, QByteArray("\x2a\0\0\0", 4));
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X\\Fehlt"), REG_SZ, bytes, size));
  EXPECT_EQ(size, 0);
}

TEST_F(RegistryTest, PathTexts) {
  QString root, key;
  // The first backslash separates the root name from the key.
  splitRegPath(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\X"), root, key);
  EXPECT_EQ(root, QStringLiteral("HKEY_LOCAL_MACHINE"));
  EXPECT_EQ(key, QStringLiteral("SOFTWARE\\X"));
  struct Case {
    const char *path, *value, *expected;
  };
  const Case cases[] = {
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "Pfad", "C:\\Programme\\Äpfel"},
      {"hkey_local_machine\\SOFTWARE\\X", "Pfad", "C:\\Programme\\Äpfel"},
      {"HKEY_UNBEKANNT\\Software\\Y", "Name", "Benutzer"},  // unknown root: current user
      {"HKEY_LOCAL_MACHINE", "Pfad", ""},                     // blank key
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "Zahl", ""},         // not a string
  };
  // Root names match regardless of case. A blank key or a value that is not a string gives an
  // empty text.
  for (const Case &c : cases)
    EXPECT_EQ(readRegPathString(QString::fromUtf8(c.path), QString::fromUtf8(c.value)),
              QString::fromUtf8(c.expected))
        << c.path;
  EXPECT_EQ(regRootKey(QStringLiteral("HKEY_DYN_DATA")), HKEY_DYN_DATA);
}

// With no store file configured, every read finds nothing.
TEST(RegistryEmptyTest, FindsNothingUnlessConfigured) {
  QString text;
  EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\X\\Pfad"), text));
  EXPECT_EQ(readRegPathString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\X"), QStringLiteral("Pfad")),
            QString());
}

}  // namespace
