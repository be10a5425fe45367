// The form parameter objects: design defaults, the text conversions of the
// call record, copying, and applying a call record's texts.
#include "forms/form_params.h"

#include <gtest/gtest.h>

#include "forms/call_record_apply.h"
#include "forms/form_modes.h"
#include "foundation/call_params.h"

// Lets gtest print QString values in failure messages as quoted text.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Converts to QStringList so that a list can be compared with EXPECT_EQ against a literal.
QStringList lines(const TStringList &list) { return list.toQStringList(); }

// Clears first, so that no earlier line, such as a design line, remains before the new items are
// added.
void setLines(TStringList &list, const QStringList &items) {
  list.Clear();
  list.AddStrings(items);
}

}  // namespace

TEST(FormParams, NewObjectsHoldTheDesignDefaults) {
  const TnmqStdFormParamsObj p;
  EXPECT_EQ(p.Modus, stdfmod_Edit);
  EXPECT_EQ(p.Formstyle, stdffs_Container);
  EXPECT_TRUE(p.Title.isEmpty() && p.Winname.isEmpty() && p.Formname.isEmpty() && p.Inifile.isEmpty());
  EXPECT_FALSE(p.Localmessage || p.InsertPending || p.Deleting || p.ReadOnly);
  EXPECT_EQ(p.ResultCode, 0);
  // The four counts are summed, so one zero proves that all four lists start empty.
  EXPECT_EQ(p.Params().Count() + p.SqlFilter().Count() + p.SqlFilterBasic().Count() + p.SqlFilterEdit().Count(), 0);
  EXPECT_EQ(p.IconsSmall, nullptr);

  const TnmqStdFormDBGridParamsObj g;
  // Design defaults start in the both view and enable the list, both and form modes, but not
  // stdfvm_None.
  EXPECT_EQ(g.StartViewMode, stdfvm_Both);
  EXPECT_EQ(g.EnabledViewModes, TStdFormViewmodes({stdfvm_List, stdfvm_Both, stdfvm_Form}));
  EXPECT_FALSE(g.EnabledViewModes.Contains(stdfvm_None));
  EXPECT_EQ(g.BezField, "BEZ");
  EXPECT_TRUE(g.UseEditDataset);
  EXPECT_FALSE(g.ShowLeftDetail || g.ShowGridLeft || g.LoadAllEditRecords || g.UseTreelist);
  EXPECT_EQ(g.SqlGrid().Count(), 0);
}

TEST(FormModes, ModusFormstyleAndViewModeFromText) {
  struct Case { const char *text; TStdFormModus modus; TStdFormFormstyle style; TStdFormViewmode view; };
  // Modus accepts "0" to "3", form style "0" to "4" and view mode "0" to "2" as exact texts. Any
  // other text, whether empty, padded, zero-prefixed, negative or out of range, behaves like "0":
  // Show, Container and List.
  const Case cases[] = {
      {"0", stdfmod_Show, stdffs_Container, stdfvm_List},
      {"1", stdfmod_Edit, stdffs_Normal, stdfvm_Both},
      {"2", stdfmod_New, stdffs_Stayontop, stdfvm_Form},
      {"3", stdfmod_Dupli, stdffs_MDIChild, stdfvm_List},
      {"4", stdfmod_Show, stdffs_Modal, stdfvm_List},
      {"5", stdfmod_Show, stdffs_Container, stdfvm_List},
      {"", stdfmod_Show, stdffs_Container, stdfvm_List},
      {"x", stdfmod_Show, stdffs_Container, stdfvm_List},
      {" 1", stdfmod_Show, stdffs_Container, stdfvm_List},   // exact: no trimming
      {"1 ", stdfmod_Show, stdffs_Container, stdfvm_List},
      {"01", stdfmod_Show, stdffs_Container, stdfvm_List},
      {"-1", stdfmod_Show, stdffs_Container, stdfvm_List},
      {"\xd9\xa1", stdfmod_Show, stdffs_Container, stdfvm_List},  // another script's digit one
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(ModusFromText(text), c.modus) << c.text;
    EXPECT_EQ(FormstyleFromText(text), c.style) << c.text;
    EXPECT_EQ(ViewModeFromText(text), c.view) << c.text;
  }
}

TEST(FormModes, ViewModesFromTextCollectsTheDigitsPresent) {
  struct Case { const char *text; TStdFormViewmodes modes; };
  // Every "0", "1" or "2" anywhere in the text adds its mode once, and other characters are
  // ignored. So "x2y2" gives only Form, and "3;9" gives the empty set.
  const Case cases[] = {
      {"", {}},
      {"012", {stdfvm_List, stdfvm_Both, stdfvm_Form}},
      {"20", {stdfvm_List, stdfvm_Form}},
      {"1", {stdfvm_Both}},
      {"x2y2", {stdfvm_Form}},
      {"3;9", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(ViewModesFromText(QString::fromUtf8(c.text)), c.modes) << c.text;
}

TEST(FormParams, ListSettersAndAssignCopyLinesNeverTheList) {
  TnmqStdFormParamsObj a;
  TStringList given;
  setLines(given, {"canEdit=0", "EditLevel=1"});
  a.SetParams(given);
  // SetParams copies the lines, so changing the given list afterwards leaves the object's Params
  // unchanged.
  setLines(given, {"changed"});
  EXPECT_EQ(lines(a.Params()), QStringList({"canEdit=0", "EditLevel=1"}));

  QObject icons;
  a.Title = "T";
  a.Modus = stdfmod_Dupli;
  a.ReadOnly = true;
  a.ResultCode = 99;
  a.ObjectSID = "12";
  // IconsSmall is copied as a pointer, so b is expected to point at the very same QObject.
  a.IconsSmall = &icons;
  setLines(a.SqlFilterEdit(), {"and x = 1"});
  TnmqStdFormParamsObj b;
  b.Assign(&a);
  EXPECT_EQ(b.Title, "T");
  EXPECT_EQ(b.Modus, stdfmod_Dupli);
  EXPECT_TRUE(b.ReadOnly);
  EXPECT_EQ(b.ResultCode, 99);
  EXPECT_EQ(b.ObjectSID, "12");
  EXPECT_EQ(b.IconsSmall, &icons);
  EXPECT_EQ(lines(b.SqlFilterEdit()), QStringList({"and x = 1"}));
  // Lines added to a after Assign do not reach b, because Assign copied the lines and did not
  // share the list.
  a.Params().Add("later");
  EXPECT_EQ(b.Params().Count(), 2);

  TnmqStdFormDBGridParamsObj g;
  g.BezField = "NAME";
  g.EnabledViewModes = {stdfvm_Form};
  setLines(g.SqlGrid(), {"select * from t"});
  TnmqStdFormDBGridParamsObj h;
  h.Assign(&g);
  EXPECT_EQ(h.BezField, "NAME");
  EXPECT_EQ(h.EnabledViewModes, TStdFormViewmodes({stdfvm_Form}));
  EXPECT_EQ(lines(h.SqlGrid()), QStringList({"select * from t"}));
}

// Assign only takes values from an object of its own class: a grid parameter object, a nullptr and
// the reverse direction all leave the target as it was.
TEST(FormParams, AssignFromAnotherClassChangesNothing) {
  TnmqStdFormParamsObj p;
  p.Title = "keep";
  TnmqStdFormDBGridParamsObj g;
  g.BezField = "NAME";
  p.Assign(&g);
  p.Assign(nullptr);
  EXPECT_EQ(p.Title, "keep");
  EXPECT_EQ(p.Modus, stdfmod_Edit);
  g.Assign(&p);
  EXPECT_EQ(g.BezField, "NAME");
}

TEST(CallRecordApply, TakesStyleModeViewsAndTexts) {
  TnmqCallParams record;
  ClearCallParams(record);
  record.FormStyle = "4";
  record.Modus = "2";
  // The view text is split at the semicolon: "2" before it gives the start view Form, and the
  // digits "20" after it give the enabled set {List, Form}.
  record.ViewMode = "2;20";
  // CRLF-separated texts become lines, and the trailing CRLF adds no empty line.
  record.Params = "canNew=0\r\nEditLevel=2\r\n";
  record.SqlFilterBasic = "and a = 1\r\nand b = 2";
  // The SQL text lands in the grid parameters' SqlGrid as a single line.
  record.SqlText = "select * from kvd_s17";
  record.ExternalLinks = "Link=x";
  TnmqStdFormParamsObj p;
  TnmqStdFormDBGridParamsObj g;
  // Design lines are set before applying: Params is replaced by the record's text, while
  // SqlFilterAll survives because the record leaves it blank.
  setLines(p.SqlFilterAll(), {"design all"});
  setLines(p.Params(), {"design=1"});
  applyCallRecordTexts(record, p, g);
  EXPECT_EQ(p.Formstyle, stdffs_Modal);
  EXPECT_EQ(p.Modus, stdfmod_New);
  EXPECT_EQ(g.StartViewMode, stdfvm_Form);
  EXPECT_EQ(g.EnabledViewModes, TStdFormViewmodes({stdfvm_List, stdfvm_Form}));
  EXPECT_EQ(lines(p.Params()), QStringList({"canNew=0", "EditLevel=2"}));
  EXPECT_EQ(lines(p.SqlFilterBasic()), QStringList({"and a = 1", "and b = 2"}));
  EXPECT_EQ(lines(p.SqlFilterAll()), QStringList({"design all"}));  // blank text keeps the design
  EXPECT_EQ(lines(g.SqlGrid()), QStringList({"select * from kvd_s17"}));
  EXPECT_EQ(g.ExternalLinks, "Link=x");
}

TEST(CallRecordApply, EmptyAndUnknownTexts) {
  struct Case { const char *modus, *style, *view; TStdFormModus m; TStdFormFormstyle s; TStdFormViewmode v; TStdFormViewmodes vs; };
  const Case cases[] = {
      {"", "", "", stdfmod_Edit, stdffs_Container, stdfvm_List, {}},   // empty mode: edit
      {"x", "5", "7;9", stdfmod_Show, stdffs_Container, stdfvm_List, {}},  // unknown mode: show
      {"0", "1", "1", stdfmod_Show, stdffs_Normal, stdfvm_Both, {}},
      {"3", "3", ";012", stdfmod_Dupli, stdffs_MDIChild, stdfvm_List, {stdfvm_List, stdfvm_Both, stdfvm_Form}},
  };
  for (const Case &c : cases) {
    TnmqCallParams record;
    ClearCallParams(record);
    record.Modus = c.modus;
    record.FormStyle = c.style;
    record.ViewMode = c.view;
    TnmqStdFormParamsObj p;
    TnmqStdFormDBGridParamsObj g;
    applyCallRecordTexts(record, p, g);
    EXPECT_EQ(p.Modus, c.m) << c.modus;
    EXPECT_EQ(p.Formstyle, c.s) << c.style;
    EXPECT_EQ(g.StartViewMode, c.v) << c.view;
    EXPECT_EQ(g.EnabledViewModes, c.vs) << c.view;
  }
}
