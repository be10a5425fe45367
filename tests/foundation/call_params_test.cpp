// The call record and its ini text; small library routines.
#include "foundation/call_params.h"

#include <gtest/gtest.h>

#include <QFile>

#include "foundation/library_routines.h"

// Lets gtest print QString values as quoted UTF-8 text in failure messages.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Reads a fixture under the call_params folder of NMQ_FIXTURES. If the open fails, the failure
// names the file, but the test goes on and compares against an empty string.
QString fixture(const QString &name) {
  QFile f(QStringLiteral(NMQ_FIXTURES) + "/call_params/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return QString::fromUtf8(f.readAll());
}

// Fills every text field and gives SID and Result values that differ from the cleared ones.
// Caption has an umlaut, and Params and SqlText hold CRLF breaks, so the ini text and the round
// trip cover encoding and multi-line sections. ClearCallParams first keeps all other fields at
// their cleared values.
TnmqCallParams sampleRecord() {
  TnmqCallParams p;
  ClearCallParams(p);
  p.AdminModus = true;
  p.Caption = "Teilnehmer Übersicht";
  p.Modus = "1";
  p.FormStyle = "4";
  p.ViewMode = "1;012";
  p.SID = 17;
  p.MenuID = "M1";
  p.MenuSID = "5";
  p.MenuFB = "HW";
  p.ObjectCode = "S1722";
  p.ObjectID = "ABC";
  p.ObjectSID = "-1";
  p.Label = "x";
  p.Result = 99;
  p.ResultString = "mrCancel";
  p.Params = "IniFile=syncomat.ini\r\nMode=2";
  p.SqlText = "select *\r\nfrom kvd_s1722";
  return p;
}

}  // namespace

// Fields are set first so the test shows that ClearCallParams resets them, not just constructor
// defaults. SID clears to -1, not 0.
TEST(CallParams, ClearedRecord) {
  TnmqCallParams p;
  p.Caption = "x";
  p.Result = 5;
  p.KeepForm = true;
  ClearCallParams(p);
  EXPECT_EQ(p.SID, -1);
  EXPECT_EQ(p.Result, 0);
  EXPECT_TRUE(p.Caption.isEmpty());
  EXPECT_FALSE(p.KeepForm);
}

TEST(CallParams, IniTextMatchesTheGoldenFile) {
  QString text;
  CallParamsToIni(sampleRecord(), text);
  EXPECT_EQ(text, fixture("record.ini"));
  // The cleared record is compared too, which fixes the text written for default values.
  TnmqCallParams empty;
  ClearCallParams(empty);
  // Cleared before reuse, so the comparison does not depend on whether CallParamsToIni appends or
  // replaces.
  text.clear();
  CallParamsToIni(empty, text);
  EXPECT_EQ(text, fixture("empty_record.ini"));
}

TEST(CallParams, RoundTripThroughIniText) {
  const TnmqCallParams p = sampleRecord();
  QString text;
  CallParamsToIni(p, text);
  TnmqCallParams back;
  CallParamsFromIni(text, back);
  EXPECT_EQ(back.AdminModus, p.AdminModus);
  // Pointers to members let one loop compare the twelve single-line text fields. Params and
  // SqlText are checked below because they come back with extra trailing line breaks.
  for (auto member : {&TnmqCallParams::Caption, &TnmqCallParams::Modus, &TnmqCallParams::FormStyle,
                      &TnmqCallParams::ViewMode, &TnmqCallParams::MenuID, &TnmqCallParams::MenuSID,
                      &TnmqCallParams::MenuFB, &TnmqCallParams::ObjectCode, &TnmqCallParams::ObjectID,
                      &TnmqCallParams::ObjectSID, &TnmqCallParams::Label, &TnmqCallParams::ResultString})
    EXPECT_EQ(back.*member, p.*member);
  EXPECT_EQ(back.SID, 17);
  EXPECT_EQ(back.Result, 99);
  EXPECT_EQ(back.Params, p.Params + "\r\n\r\n");  // the separator reads as part of the section
  EXPECT_EQ(back.SqlText, p.SqlText + "\r\n");

  // A cleared record with only SqlText set: the empty Params reads back as the two CRLFs of the
  // separator, and SqlText that already ends in CRLF gets no extra one.
  TnmqCallParams empty;
  ClearCallParams(empty);
  empty.SqlText = "select 1\r\n";
  text.clear();
  CallParamsToIni(empty, text);
  CallParamsFromIni(text, back);
  EXPECT_EQ(back.Params, "\r\n\r\n");
  EXPECT_EQ(back.SqlText, "select 1\r\n");
  EXPECT_EQ(back.SID, -1);
}

// The text has no Params section, so Params takes the lines of the last section, [Other]. The keys
// in [CallParams] are still read, and AdminModus=2 reads as true.
TEST(CallParams, MissingSectionGivesTheLastSectionsLines) {
  TnmqCallParams back;
  CallParamsFromIni("[CallParams]\r\nSID=3\r\nAdminModus=2\r\n[Other]\r\na=1\r\n", back);
  EXPECT_EQ(back.Params, "a=1\r\n");
  EXPECT_EQ(back.SID, 3);
  EXPECT_TRUE(back.AdminModus);
}

TEST(LibraryRoutines, SmallRoutines) {
  QString list = "a";
  EXPECT_EQ(AppendSeparated(list, "b", ";"), "a;b");
  EXPECT_EQ(AppendSeparated(list, "  ", ";"), "a;b");
  QString empty;
  EXPECT_EQ(AppendSeparated(empty, "b", ";"), "b");
  EXPECT_EQ(DefaultText(" ", "d"), "d");
  EXPECT_EQ(DefaultText("x", "d"), "x");
  EXPECT_FALSE(CheckVariantType(Variant(5), {varString, varUString, varOleStr}));
  EXPECT_TRUE(CheckVariantType(Variant("s"), {varString, varUString, varOleStr}));
  const TDateTime moved = ReplaceTimeOf(EncodeDate(2008, 11, 27) + 0.25, EncodeDate(2000, 1, 1) + 0.5);
  EXPECT_DOUBLE_EQ(moved, EncodeDate(2008, 11, 27) + 0.5);
}
