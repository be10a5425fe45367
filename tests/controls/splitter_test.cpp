// The position-keeping splitter against a temporary ini file: the sized
// control, restore and save, the order of the stores, and a failing
// profile write in the destructor.
#include "controls/splitter.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>

#include "controls/control_walkers.h"
#include "foundation/custom_profile.h"
#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "platform/ui_service.h"
#include "tests/controls/controls_fixture.h"

namespace {

// A profile kept in memory only.
class MemoryProfile : public TnmqCustomProfile {
 protected:
  // Load and Save do nothing and the version is fixed at 1, so the profile never touches a file.
  void Load() override {}
  double GetVersion() override { return 1; }
  void Save() override {}
};

class SplitterTest : public ControlsTest {
 protected:
  // Each test starts with an empty form.ini in its own temporary directory, which is removed
  // together with that directory.
  void SetUp() override {
    ControlsTest::SetUp();
    iniFile = dir.filePath(QStringLiteral("form.ini"));
    writeIni("");
  }
  // Writing truncates the file. A failed open ends only this helper through ASSERT, not the
  // calling test.
  void writeIni(const QByteArray &text) {
    QFile file(iniFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Reading back through TMemIniFile means expectations are in its text form: CRLF line ends and a
  // blank line between sections.
  QString iniText() const { return TMemIniFile(iniFile).Text(); }
  // A form with a panel docked by align, the splitter beside it and a
  // client panel; the splitter is owned by the form.
  TnmqSplitter *buildForm(QWidget &window, const char *formName, TAlign align = alLeft) {
    window.setObjectName(QString::fromLatin1(formName));
    window.resize(400, 300);
    // This overwrites the panel field on every call, so panel always refers to the most recently
    // built form's panel.
    panel = new QWidget(&window);
    panel->resize(100, 80);
    setAlign(panel, align);
    // The splitter is created between the docked panel and the client panel. In the first test
    // this places the 5-pixel splitter at x 100, right next to the 100-wide panel.
    auto *splitter = new TnmqSplitter(&window);
    splitter->setObjectName(QStringLiteral("splLeft"));
    splitter->SetAlign(align);
    setAlign(new QWidget(&window), alClient);
    return splitter;
  }

  QTemporaryDir dir;
  QString iniFile;
  QWidget *panel = nullptr;
  // The guard records the messages shown through the UI service; the destructor test reads them.
  ScriptedUiGuard ui;
};

TEST_F(SplitterTest, FindsTheControlOnItsAlignedSide) {
  QWidget window;
  TnmqSplitter *splitter = buildForm(window, "frmA");
  EXPECT_EQ(splitter->geometry(), QRect(100, 0, 5, 300));
  EXPECT_EQ(splitter->SizedControl(), panel);
  // A disabled neighbour does not count as the sized control.
  panel->setEnabled(false);
  EXPECT_EQ(splitter->SizedControl(), nullptr);
  panel->setEnabled(true);
  panel->resize(0, 300);
  alignChildren(&window);
  EXPECT_EQ(splitter->geometry().x(), 0);
  EXPECT_EQ(splitter->SizedControl(), panel);  // zero width counts one pixel to the left

  QWidget bottomWindow;
  TnmqSplitter *bottom = buildForm(bottomWindow, "frmB", alBottom);
  EXPECT_EQ(bottom->SizedControl(), panel);
  // A splitter with no alignment has no side to look at, so it finds no sized control.
  bottom->SetAlign(alNone);
  EXPECT_EQ(bottom->SizedControl(), nullptr);
}

TEST_F(SplitterTest, RestoresTheStoredSizeNoLessThanMinSize) {
  // The stored 10 for frmB is below the minimum and comes back as 30, the same minimum the
  // never-restored splitter writes.
  writeIni("[frmA]\r\nsplLeft=140\r\n[frmB]\r\nsplLeft=10\r\n");
  QWidget first, second;
  TnmqSplitter *a = buildForm(first, "frmA");
  a->SetIniFileName(iniFile);
  EXPECT_EQ(panel->width(), 140);
  EXPECT_EQ(a->geometry().x(), 140);
  EXPECT_EQ(a->LastSize(), 140);
  TnmqSplitter *b = buildForm(second, "frmB");
  b->SetIniFileName(iniFile);
  EXPECT_EQ(panel->width(), 30);
}

TEST_F(SplitterTest, TwoFormsKeepSeparateSizesAndAnUnmovedSplitterWritesWhatItRestored) {
  writeIni("[frmA]\r\nsplLeft=140\r\n");
  {
    QWidget first, second;
    buildForm(first, "frmA")->SetIniFileName(iniFile);
    TnmqSplitter *b = buildForm(second, "frmB");
    b->MinSize = 50;
    b->SetIniFileName(iniFile);
    // frmB has no entry, and 100 already exceeds its MinSize of 50, so the width stays.
    EXPECT_EQ(panel->width(), 100);
    second.show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(22, 2), b->mapToGlobal(QPointF(22, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Pressing at x 2 and releasing at x 22 drags the splitter 20 pixels, so 100 becomes 120.
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
    EXPECT_EQ(panel->width(), 120);
    EXPECT_EQ(b->LastSize(), 120);
  }
  // When the block ends, each splitter writes on destruction: frmA, never moved, writes back its
  // restored 140, and frmB writes 120.
  EXPECT_EQ(iniText(), "[frmA]\r\nsplLeft=140\r\n\r\n[frmB]\r\nsplLeft=120\r\n");
}

TEST_F(SplitterTest, NeverRestoredNeverMovedWritesMinSize) {
  std::vector<int> written;
  {
    QWidget window;
    TnmqSplitter *splitter = buildForm(window, "frmA");
    splitter->OnProfileWrite = [&written](const QString &, const QString &, int value) { written.push_back(value); };
  }
  // With no ini file the destructor still raises the write event, with the minimum size 30, but
  // creates no section.
  EXPECT_EQ(written, std::vector<int>{30});
  EXPECT_EQ(iniText(), "");  // no section was ever taken
}

TEST_F(SplitterTest, KeepingOffOrAMissingFileReadsAndWritesNothing) {
  // "#" turns keeping off, and a missing file has the same effect. Neither the read nor the write
  // event fires, the width stays 100, and the missing file is not created.
  for (const QString &name : {QStringLiteral("#"), dir.filePath(QStringLiteral("missing.ini"))}) {
    int calls = 0;
    {
      QWidget window;
      TnmqSplitter *splitter = buildForm(window, "frmA");
      splitter->OnProfileRead = [&calls](const QString &, const QString &, int def) { ++calls; return def + 90; };
      splitter->OnProfileWrite = [&calls](const QString &, const QString &, int) { ++calls; };
      splitter->SetIniFileName(name);
      EXPECT_EQ(panel->width(), 100);
    }
    EXPECT_EQ(calls, 0) << name.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.ini"))));
  }
}

TEST_F(SplitterTest, ReadsIniThenEventThenProfileAndWritesInTheSameOrder) {
  writeIni("[frmA]\r\nsplLeft=140\r\n");
  MemoryProfile profile;
  profile.Open();
  profile.WriteInteger(QStringLiteral("Modul"), QStringLiteral("Kapitel"), QStringLiteral("splLeft"), 170);
  QStringList order;
  QWidget window;
  TnmqSplitter *splitter = buildForm(window, "frmA");
  splitter->ProfileModule = QStringLiteral("Modul");
  splitter->ProfileChapter = QStringLiteral("Kapitel");
  splitter->OnProfileRead = [&order](const QString &chapter, const QString &ident, int def) {
    order << QStringLiteral("read %1 %2 %3").arg(chapter, ident).arg(def);
    return 160;
  };
  splitter->OnProfileWrite = [&order, this](const QString &chapter, const QString &ident, int value) {
    // ini=1 records that the file already holds the 77 when the write event runs, so the file is
    // written before the event.
    order << QStringLiteral("write %1 %2 %3 ini=%4").arg(chapter, ident).arg(value).arg(iniText().contains("=77"));
  };
  splitter->SetIniFileName(iniFile);  // the event overrides the file
  EXPECT_EQ(panel->width(), 160);
  splitter->SetProfile(&profile);  // the active profile overrides both
  EXPECT_EQ(panel->width(), 170);
  profile.Close(true);
  splitter->RestorePosition();
  // With the profile closed, restoring falls back to the event's 160.
  EXPECT_EQ(panel->width(), 160);  // a closed profile is passed over

  profile.Open();
  splitter->WriteValue(77);
  EXPECT_EQ(order, QStringList({"read Kapitel splLeft 100", "read Kapitel splLeft 160", "read Kapitel splLeft 170",
                                "write Kapitel splLeft 77 ini=1"}));
  EXPECT_EQ(profile.ReadInteger(QStringLiteral("Modul"), QStringLiteral("Kapitel"), QStringLiteral("splLeft"), 0), 77);
  // Both are detached before the form is destroyed, so the save it makes then neither adds to
  // order nor writes into the profile.
  splitter->OnProfileWrite = nullptr;
  splitter->SetProfile(nullptr);
}

TEST_F(SplitterTest, FailingProfileWriteRaisesWhenCalledAndIsReportedFromTheDestructor) {
  MemoryProfile profile;
  profile.SetReadOnly(true);
  profile.Open();
  auto window = std::make_unique<QWidget>();
  TnmqSplitter *splitter = buildForm(*window, "frmA");
  splitter->SetProfile(&profile);
  // A read-only profile makes a direct SavePosition throw Exception without showing any message.
  EXPECT_THROW(splitter->SavePosition(), Exception);
  EXPECT_TRUE(ui->records().isEmpty());
  // The save made on destruction fails too, but it is caught and shown as exactly one error
  // message.
  window.reset();  // the destructor must not let the exception out
  ASSERT_EQ(ui->records().size(), 1);
  EXPECT_EQ(ui->records().first().message.kind, mtError);
}

}  // namespace

namespace {

TEST_F(SplitterTest, FormConnectionGivesTheGlobalIniFileToSplittersWithoutOne) {
  writeIni("[frmA]\r\nsplLeft=150\r\n");
  nmqContext()->SetGloParamStr(QStringLiteral("GloIniFile"), iniFile);
  QWidget window, other;
  TnmqSplitter *splitter = buildForm(window, "frmA");
  // Connecting the form hands the GloIniFile parameter to a splitter that has no file of its own,
  // and the stored 150 is restored at once.
  SetFormConnection(&window, nullptr);
  EXPECT_EQ(splitter->IniFileName(), iniFile);
  EXPECT_EQ(panel->width(), 150);
  TnmqSplitter *off = buildForm(other, "frmA");
  off->SetIniFileName(QStringLiteral("#"));
  SetFormConnection(&other, nullptr);
  // An explicit "#" counts as a file of its own and is kept.
  EXPECT_EQ(off->IniFileName(), "#");
}

}  // namespace
