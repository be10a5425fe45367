// The run protocol: text lines of its entries, the tree of identifiers,
// positions and depths, section entries, the loggers' brackets, misuse.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QRegularExpression>

#include "foundation/ui/debug_window.h"
#include "foundation/message_output.h"
#include "foundation/run_protocol.h"
#include "platform/ui_service.h"

namespace {

// The recorder lives outside the logger, which the protocol owns, so what was received can still
// be read after the protocol and its loggers are gone.
struct Recorder {
  QStringList calls;
  QList<TnmqProtEntry> entries;
  QList<TnmqSectionEntry> sections;
  QStringList lines;
};

// WantsLines decides whether the logger gets the formatted text lines through LogLine in addition
// to the entries.
class RecordingLogger : public TnmqCustomLogger {
 public:
  RecordingLogger(Recorder &r, bool lines) : r_(r) { WantsLines = lines; }
  void Open() override { r_.calls << QStringLiteral("Open"); }
  void Close() override { r_.calls << QStringLiteral("Close"); }
  void Log(const TnmqProtEntry &e) override { r_.entries << e; }
  void LogLine(int level, const QString &line) override { r_.lines << QString::number(level) + '|' + line; }
  void BeginSection(const TnmqSectionEntry &s) override { r_.sections << s; }
  void EndSection(const TnmqSectionEntry &s) override {
    r_.sections << s;
    // Notes the end text together with the logger's Depth at the moment EndSection is called.
    r_.calls << QStringLiteral("End:") + s.Text + '@' + QString::number(Depth);
  }
  void Save() override { r_.calls << QStringLiteral("Save"); }

 private:
  Recorder &r_;
};

class RunProtocolTest : public ::testing::Test {
 protected:
  // Timestamps are off so lines compare exactly. The "Text" logger gets text lines and "Rows" gets
  // only entries, so each test can check both forms of one Log call.
  void SetUp() override {
    CreateWinIO();
    prot.Timestamps = false;
    prot.AddLogger(QStringLiteral("Text"), std::make_unique<RecordingLogger>(text, true));
    prot.AddLogger(QStringLiteral("Rows"), std::make_unique<RecordingLogger>(rows, false));
  }
  // Freeing the debug window here keeps one test's warnings out of the next test's memo.
  void TearDown() override {
    FreeWinIO();
    FreeDebugWindow();
  }
  // With no debug window created there is no memo, which the tests read as "no warning".
  QString memo() const { return debugWindow() ? debugWindow()->Memo1->toPlainText() : QString(); }

  ScriptedUiGuard ui;
  Recorder text, rows;
  TnmqProtokoll prot;
};

// Levels 2 to 5 get their prefixes and the other levels none. Without a template, the text is
// followed by the infos and counts: the empty third info leaves a double space, and the counts 3,
// 0, 5, -1 come out as "3 5 ".
TEST_F(RunProtocolTest, LinesCarryPrefixInfosCountsAndTemplates) {
  struct Case {
    int level, kind;
    const char *tmpl, *line;
  } cases[] = {
      {0, 0, "", "0|Import a b  d 3 5 "},
      {1, 0, "", "1|Import a b  d 3 5 "},
      {2, 0, "", "2|Warnung: Import a b  d 3 5 "},
      {3, 0, "", "3|Warnung (intern): Import a b  d 3 5 "},
      {4, 0, "", "4|Fehler: Import a b  d 3 5 "},
      {5, 0, "", "5|Schwerer Fehler: Import a b  d 3 5 "},
      {6, 0, "", "6|Import a b  d 3 5 "},
      {1, 0, "%s/%s: %d", "1|Import a/b:  "},  // detected format string; %d meets info 3
      {1, 0, "%s ::COUNT1::", "1|Import %s 3"},                      // "::" makes it a token template
      {1, 2, "%s ::info2:: ::Count2::/::COUNT3::", "1|Import %s b 0/5"},
      {1, 1, "%d Zeilen, %d", "1|Import a Zeilen, b "},              // arguments of another type
      {1, 1, "%d%d%d%d%d%d%d%d%d", "1|Import abd305-1%d "},  // one specifier too many
      {1, 0, "Fertig", "1|Import Fertig"},
  };
  prot.Open(QStringLiteral("Lauf"));
  for (const Case &c : cases) {
    text.lines.clear();
    prot.ActProtOptions()->MessageTemplate = QLatin1String(c.tmpl);
    prot.ActProtOptions()->TemplateKind = c.kind;
    prot.Log(c.level, QStringLiteral("IMP"), QStringLiteral("Import"), nullptr, {}, QStringLiteral("a"),
             QStringLiteral("b"), QString(), QStringLiteral("d"), 3, 0, 5, -1);
    ASSERT_EQ(text.lines.size(), 1);
    EXPECT_EQ(text.lines[0], QLatin1String(c.line)) << c.tmpl;
  }
  // None of the levels 0 to 6 may produce a warning.
  EXPECT_EQ(memo(), QString());
}

// Levels 7 and -1 reach the entries unchanged, give a line without a prefix and each add one
// warning line to the memo. Level 4 with empty text gives just "4|", without its prefix.
TEST_F(RunProtocolTest, InvalidLevelsReachRowsUnchangedAndWarnOnTheLine) {
  prot.Open(QStringLiteral("Lauf"));
  prot.Log(7, QStringLiteral("X"), QStringLiteral("sieben"));
  prot.Log(-1, QStringLiteral("X"), QStringLiteral("minus"));
  prot.Log(4, QStringLiteral("X"), QString());
  EXPECT_EQ(text.lines, QStringList({"7|sieben     ", "-1|minus     ", "4|"}));
  ASSERT_EQ(rows.entries.size(), 3);
  EXPECT_EQ(rows.entries[0].Level, 7);
  EXPECT_EQ(rows.entries[1].Level, -1);
  EXPECT_EQ(memo(), QStringLiteral("Level nicht gueltig : 7\nLevel nicht gueltig : -1"));
}

TEST_F(RunProtocolTest, LinesBeginWithTheTimestampWhenOn) {
  prot.Timestamps = true;
  prot.Open(QStringLiteral("Lauf"));
  prot.Log(2, QString(), QStringLiteral("T"));
  ASSERT_EQ(text.lines.size(), 1);
  // The timestamp, as day.month.year and hours:minutes:seconds, comes before the level prefix.
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^2\|\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d Warnung: T     $)"))
                  .match(text.lines[0])
                  .hasMatch())
      << text.lines[0].toStdString();
}

// Entries of the inner section take the ID of the outer section's last entry before it opened
// (e[1]) as their parent, while outer entries have "-1". Position counts on inside each section,
// so a3 is 3 after the inner section closes.
TEST_F(RunProtocolTest, NestedSectionsPointToTheOuterSectionsLastEntry) {
  prot.Open(QStringLiteral("Aussen"));
  prot.Log(1, QStringLiteral("A1"), QStringLiteral("a1"));
  prot.Log(1, QStringLiteral("A2"), QStringLiteral("a2"));
  prot.Open(QStringLiteral("Innen"));
  prot.Log(1, QStringLiteral("I1"), QStringLiteral("i1"), nullptr, {}, {}, {}, {}, {}, 0, 0, 0, 0,
           QStringLiteral("Bem"));
  prot.Log(1, QStringLiteral("I2"), QStringLiteral("i2"));
  prot.Close();
  prot.Log(1, QStringLiteral("A3"), QStringLiteral("a3"));
  prot.Close();

  const QList<TnmqProtEntry> &e = rows.entries;
  ASSERT_EQ(e.size(), 5);
  const QRegularExpression guid(QStringLiteral("^[0-9A-Fa-f]{32}$"));
  for (const TnmqProtEntry &x : e) EXPECT_TRUE(guid.match(x.ID).hasMatch()) << x.ID.toStdString();
  struct Want {
    const char *section;
    QString parent;
    int depth, position;
  } want[] = {{"Aussen", "-1", 0, 1}, {"Aussen", "-1", 0, 2}, {"Innen", e[1].ID, 1, 1},
              {"Innen", e[1].ID, 1, 2}, {"Aussen", "-1", 0, 3}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e[i].Section, QLatin1String(want[i].section)) << i;
    EXPECT_EQ(e[i].OuterSection, QStringLiteral("Aussen")) << i;
    EXPECT_EQ(e[i].ParentID, want[i].parent) << i;
    EXPECT_EQ(e[i].Depth, want[i].depth) << i;
    EXPECT_EQ(e[i].Position, want[i].position) << i;
  }
  EXPECT_EQ(e[2].Remark, QStringLiteral("Bem"));
  EXPECT_NE(e[0].ID, e[1].ID);
  // Loggers are opened and closed only once, for the outermost section.
  EXPECT_EQ(rows.calls, QStringList({"Open", "Close"}));
  // After the last Close, no outer section name is left and there are no current options.
  EXPECT_EQ(prot.OuterSection(), QString());
  EXPECT_EQ(prot.ActProtOptions(), nullptr);
}

// On Close, an inner section with an EndText sends a section entry that has its own new identifier
// and points, like the section's entries, to the outer section's last entry.
TEST_F(RunProtocolTest, EndTextSendsASectionEntryWithANewIdentifier) {
  prot.Open(QStringLiteral("Aussen"));
  prot.Log(1, QString(), QStringLiteral("a"));
  prot.Open(QStringLiteral("Innen"));
  prot.ActProtOptions()->EndText = QStringLiteral("Ende innen");
  prot.Log(1, QString(), QStringLiteral("i"));
  prot.Close();
  ASSERT_EQ(rows.sections.size(), 1);
  const TnmqSectionEntry &end = rows.sections[0];
  EXPECT_EQ(end.Section, QStringLiteral("Innen"));
  EXPECT_EQ(end.OuterSection, QStringLiteral("Aussen"));
  EXPECT_EQ(end.Depth, 1);
  EXPECT_EQ(end.ParentID, rows.entries[0].ID);
  EXPECT_NE(end.ID, rows.entries[1].ID);
  EXPECT_EQ(end.ID.size(), 32);
  // No End call is made for "Aussen", which has no EndText and isn't closed here.
  EXPECT_EQ(rows.calls, QStringList({"Open", "End:Ende innen@1"}));
}

// Log before any Open, and Close with nothing open, only write warnings to the memo; nothing
// reaches the loggers.
TEST_F(RunProtocolTest, MisuseOnlyWarns) {
  prot.Log(1, QStringLiteral("X"), QStringLiteral("x"));
  prot.Close();
  EXPECT_TRUE(rows.entries.isEmpty());
  EXPECT_TRUE(text.lines.isEmpty());
  EXPECT_EQ(memo(), QStringLiteral("TnmqProtokoll.Log : Open wurde nicht aufgerufen\n"
                                   "TnmqProtokoll.Close : kein Protokoll mehr offen"));
}

// Destroying the protocol while two sections are open closes each logger once. FlushAll has Save
// called on each of the two loggers.
TEST(RunProtocolLifetime, FreeingClosesWhatIsOpenAndFlushSavesEveryLogger) {
  Recorder a, b;
  {
    TnmqProtokoll prot;
    prot.AddLogger(QStringLiteral("A"), std::make_unique<RecordingLogger>(a, false));
    prot.AddLogger(QStringLiteral("B"), std::make_unique<RecordingLogger>(b, true));
    prot.Open(QStringLiteral("1"));
    prot.Open(QStringLiteral("2"));
    prot.FlushAll();
    EXPECT_TRUE(prot.IsOpen());
  }
  EXPECT_EQ(a.calls, QStringList({"Open", "Save", "Close"}));
  EXPECT_EQ(b.calls, QStringList({"Open", "Save", "Close"}));
}

}  // namespace
