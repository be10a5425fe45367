// The file chooser edit: the file information of chosen names, the
// choosers by mode through the scripted UI service, the popup menu and the
// owner's events.
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include "controls/file_match_edit.h"
#include "data/match_control.h"
#include "platform/ui_service.h"
#include "tests/controls/controls_fixture.h"

namespace {

// Fixture: a file match edit on the shared form whose after-match codes are collected in call
// order, so a test can tell how each chooser run ended.
class FileMatchEdit : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The edit is parented to the form, which owns it, so no TearDown deletes it.
    edit = new TnmqFileMatchEdit(&form);
    edit->setObjectName(QStringLiteral("edFile"));
    // Only the code argument is kept; the tests below expect 0 after a chosen file and -1 after a
    // cancelled chooser.
    edit->MatchControl()->OnAfterMatch = [this](QObject *, TField *, TMatchControl *, int code, bool &) {
      afterCodes << code;
    };
  }
  // Lists the popup menu as the user sees it, with each separator as "-", so one comparison checks
  // both order and captions.
  QStringList menuTexts() {
    QStringList texts;
    for (QAction *item : edit->PopupMenu()->actions()) texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
  }
  // Returns the first action whose caption matches exactly, or nullptr when none does.
  QAction *item(const QString &caption) {
    for (QAction *action : edit->PopupMenu()->actions())
      if (action->text() == caption) return action;
    return nullptr;
  }
  // Sends a single key press, with no text and no release, straight to the edit; that is enough
  // for its shortcut keys (F2, Ctrl+Delete) used below.
  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(edit, &event);
  }

  // Scripted UI service: files queued with queueFiles are what the next chooser answers, and
  // records() lists each chooser request with its title, folder and mode flags; with nothing
  // queued the chooser counts as cancelled.
  ScriptedUiGuard ui;
  TnmqFileMatchEdit *edit;
  QList<int> afterCodes;
};

// Table test of fileMatchParts(text, separator, folder). Parts are trimmed and blank parts dropped
// ("," alone gives nothing). A bare name goes under the folder without a doubled slash ("/daten/"
// plus "c.txt" gives "/daten/c.txt"). A path already in the folder keeps its own spelling
// ("/DATEN/a.txt" stays as typed) and a path elsewhere is left alone. Backslashes become slashes.
TEST(FileMatchParts, NamesGoIntoTheFolderUnlessTheyLieThere) {
  const struct {
    const char *text, *sep, *folder;
    QStringList parts;
  } cases[] = {
      {"a.txt, b.txt", ",", "/daten", {"/daten/a.txt", "/daten/b.txt"}},
      {"/DATEN/a.txt;c.txt", ";", "/daten/", {"/DATEN/a.txt", "/daten/c.txt"}},
      {"C:\\Daten\\a.txt,b.txt", ",", "C:\\Daten", {"C:/Daten/a.txt", "C:/Daten/b.txt"}},
      {"/anders/x.txt", ",", "/daten", {"/anders/x.txt"}},
      {" , ", ",", "/daten", {}},
  };
  // Each failure is labelled with the input text that caused it.
  for (const auto &c : cases)
    EXPECT_EQ(fileMatchParts(QString::fromUtf8(c.text), QString::fromUtf8(c.sep), QString::fromUtf8(c.folder)),
              c.parts)
        << c.text;
}

// One open-file choice fills the value, the text, the tooltip and the split file information
// (folder, name, extension without its dot), and the chooser gets the caption as title and
// nmqFilePath as its start folder.
TEST_F(FileMatchEdit, ChosenFileSetsValueAndFileInformation) {
  ui->queueFiles({QStringLiteral("/daten/Bericht.pdf")});
  edit->nmqCaption = QStringLiteral("Bericht wählen");
  edit->nmqFilePath = QStringLiteral("/start");
  EXPECT_TRUE(edit->SelectFile());
  EXPECT_EQ(edit->Value(), QStringLiteral("/daten/Bericht.pdf"));
  EXPECT_EQ(edit->text(), QStringLiteral("/daten/Bericht.pdf"));
  EXPECT_EQ(edit->nmqFullName, QStringLiteral("/daten/Bericht.pdf"));
  // nmqFilePath is overwritten with the chosen file's folder, so the next chooser starts there.
  EXPECT_EQ(edit->nmqFilePath, QStringLiteral("/daten"));
  EXPECT_EQ(edit->nmqFileName, QStringLiteral("Bericht.pdf"));
  EXPECT_EQ(edit->nmqFileExt, QStringLiteral("pdf"));
  EXPECT_EQ(edit->toolTip(), QStringLiteral("/daten/Bericht.pdf"));
  EXPECT_EQ(edit->ButtonGlyph(), QStringLiteral("MATCH_FILEOPEN"));
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records()[0].file.title, QStringLiteral("Bericht wählen"));
  EXPECT_EQ(ui->records()[0].file.folder, QStringLiteral("/start"));
  // A successful run raises exactly one after-match, with code 0.
  EXPECT_EQ(afterCodes, QList<int>{0});

  // With the name part only, the value is the name.
  edit->nmqFileNameOnly = true;
  // With nmqFileNameOnly the value keeps only "Liste.csv", while nmqFullName still holds the whole
  // path with its backslashes turned into slashes.
  ui->queueFiles({QStringLiteral("C:\\Daten\\Liste.csv")});
  // F2 opens the chooser, just as a SelectFile call does.
  press(Qt::Key_F2);
  EXPECT_EQ(edit->Value(), QStringLiteral("Liste.csv"));
  EXPECT_EQ(edit->nmqFullName, QStringLiteral("C:/Daten/Liste.csv"));
}

// Text typed by hand and a Tab away from the field leave the stored value alone.
TEST_F(FileMatchEdit, TypingChangesOnlyTheText) {
  edit->SetValue(QStringLiteral("/daten/a.txt"));
  edit->setFocus();
  edit->setText(QStringLiteral("/anders/b.txt"));
  press(Qt::Key_Tab);
  // DoMatch(false) opens no chooser (records stay empty) and does not take the typed text over.
  edit->DoMatch(false);
  EXPECT_EQ(edit->Value(), QStringLiteral("/daten/a.txt"));
  EXPECT_TRUE(ui->records().isEmpty());
}

// In multi mode the value joins the bare names with commas, nmqFullName holds only the first file,
// and FileList and NameList keep every chosen file.
TEST_F(FileMatchEdit, MultiModeJoinsTheNames) {
  edit->nmqFileMatchModus = fmMode_SelectFileMulti;
  ui->queueFiles({QStringLiteral("/daten/a.txt"), QStringLiteral("/daten/b.txt")});
  EXPECT_TRUE(edit->SelectFile());
  EXPECT_TRUE(ui->records()[0].file.multiSelect);
  EXPECT_EQ(edit->Value(), QStringLiteral("a.txt,b.txt"));
  EXPECT_EQ(edit->nmqFullName, QStringLiteral("/daten/a.txt"));
  EXPECT_EQ(edit->FileList(), (QStringList{QStringLiteral("/daten/a.txt"), QStringLiteral("/daten/b.txt")}));
  EXPECT_EQ(edit->NameList(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

// In folder mode the chooser is asked for a folder, starting from nmqFilePath, and the value
// becomes the chosen folder.
TEST_F(FileMatchEdit, FolderChooserAnswersTheFolderAndACancelKeepsTheValue) {
  edit->nmqFileMatchModus = fmMode_SelectFolder;
  edit->nmqFilePath = QStringLiteral("/wurzel");
  ui->queueFiles({QStringLiteral("/wurzel/ziel")});
  EXPECT_TRUE(edit->SelectFile());
  EXPECT_TRUE(ui->records()[0].file.chooseFolder);
  EXPECT_EQ(ui->records()[0].file.folder, QStringLiteral("/wurzel"));
  EXPECT_EQ(edit->Value(), QStringLiteral("/wurzel/ziel"));
  // Cancelled: nothing queued.
  EXPECT_FALSE(edit->SelectFile());
  EXPECT_EQ(edit->Value(), QStringLiteral("/wurzel/ziel"));
  EXPECT_EQ(edit->ChooserResult(), -1);
  EXPECT_EQ(afterCodes, (QList<int>{0, -1}));
}

// Both save modes ask for the save dialog; records().last() is checked because each loop pass adds
// a record.
TEST_F(FileMatchEdit, SaveModesUseTheSaveDialog) {
  for (TnmqFileMatchFileModus mode : {fmMode_SaveFile, fmMode_SaveFileAs}) {
    edit->nmqFileMatchModus = mode;
    ui->queueFiles({QStringLiteral("/daten/neu.txt")});
    EXPECT_TRUE(edit->SelectFile());
    EXPECT_TRUE(ui->records().last().file.save);
    EXPECT_EQ(edit->Value(), QStringLiteral("/daten/neu.txt"));
  }
}

// Loaded builds the menu. Without OnUserExec the second entry is a separator; with it set, that
// entry is "Datei ausführen ..." (next test).
TEST_F(FileMatchEdit, MenuWithoutUserExecHasFourItemsAndTwoSeparators) {
  edit->Loaded();
  ASSERT_TRUE(edit->PopupMenu());
  EXPECT_EQ(edit->PopupMenu()->objectName(), QStringLiteral("popupMenuFileMatch"));
  EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("Datei öffnen"), QStringLiteral("-"),
                                      QStringLiteral("Zielverzeichnis öffnen"), QStringLiteral("-"),
                                      QStringLiteral("Eintrag löschen"), QStringLiteral("Datei zuordnen")}));
  EXPECT_EQ(edit->PopupMenu()->actions().last()->property("ImageIndex").toInt(), 80);
  // Without a file only "Datei zuordnen" is enabled.
  edit->PopupMenuPopup();
  EXPECT_TRUE(item(QStringLiteral("Datei zuordnen"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("Datei öffnen"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("Eintrag löschen"))->isEnabled());
  EXPECT_FALSE(item(QStringLiteral("Zielverzeichnis öffnen"))->isEnabled());
}

// With OnUserExec set, ExecuteFile hands the value to the owner; OnOpenFile fails the test if it
// is ever raised.
TEST_F(FileMatchEdit, ExecuteOnlyCallsTheOwner) {
  QStringList executed;
  edit->OnUserExec = [&](QObject *, const QString &file) { executed << file; };
  edit->OnOpenFile = [](QObject *, QString &, bool &done) { FAIL() << "the file must not be opened"; done = true; };
  edit->Loaded();
  EXPECT_EQ(menuTexts().value(1), QStringLiteral("Datei ausführen ..."));
  edit->SetValue(QStringLiteral("/daten/run.sh"));
  EXPECT_TRUE(edit->ExecuteFile());
  EXPECT_EQ(executed, QStringList{QStringLiteral("/daten/run.sh")});
}

TEST_F(FileMatchEdit, DeleteEntryClearsUnlessTheOwnerTakesItOver) {
  edit->SetValue(QStringLiteral("/daten/a.txt"));
  // SetFileInfo fills nmqFullName from the value, and that full path is what the delete handler is
  // offered.
  edit->SetFileInfo(edit->Value());
  QStringList offered;
  edit->OnDeleteFile = [&](QObject *, QString &file, bool &done) {
    offered << file;
    done = true;
  };
  // Ctrl+Delete offers the file to OnDeleteFile; because the handler sets done, the value stays as
  // it was.
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(edit->Value(), QStringLiteral("/daten/a.txt"));
  EXPECT_EQ(offered, QStringList{QStringLiteral("/daten/a.txt")});
  // Once the handler is removed, DeleteEntry clears the value, the file information and the text
  // itself.
  edit->OnDeleteFile = nullptr;
  EXPECT_TRUE(edit->DeleteEntry());
  EXPECT_EQ(edit->Value(), QString());
  EXPECT_EQ(edit->nmqFullName, QString());
  EXPECT_EQ(edit->text(), QString());
}

// Handlers that set done take over completely: no chooser is requested, and both calls report
// false.
TEST_F(FileMatchEdit, OwnerEventsTakeOverTheChooser) {
  edit->OnSelectFile = [](QObject *, QString &, bool &done) { done = true; };
  edit->OnOpenFileDlg = [](QObject *, QString &, bool &done) { done = true; };
  EXPECT_FALSE(edit->SelectFile());
  EXPECT_FALSE(edit->OpenFileDialog());
  EXPECT_TRUE(ui->records().isEmpty());
}

}  // namespace
