// The lookup run over the selection dialog and the lookup edit, against
// the embedded engine: evaluation of the candidates, the result collected,
// the edit's write rule, search values, display texts and styles.
#include <QApplication>

#include <QAction>
#include <QIcon>

#include "controls/db_grid.h"
#include "controls/file_match_edit.h"
#include "controls/match_edit.h"
#include "controls/program_bitmaps.h"
#include "data/client_dataset.h"
#include "data/data_request.h"
#include "data/datasource.h"
#include "data/field_classes.h"
#include "data/match_control.h"
#include "data/ora_session.h"
#include "data/table_cache.h"
#include "forms/match_dialog.h"
#include "foundation/message_output.h"
#include "platform/dataset/field.h"
#include "platform/screen_cursor.h"
#include "platform/string_list.h"
#include "tests/box_texts.h"
#include "tests/data/connection_test_fixture.h"
#include "tests/raised_text.h"
#include "tests/raising_scroll.h"
#include "tests/warning_lines.h"

namespace {

// Converts to std::string so expectations compare against plain literals and failures print
// readable text.
std::string s(const QString &text) { return text.toStdString(); }

// Each test gets its own in-memory database. KVD_A0101 holds four SKZ 6 rows and kvd_s0104 holds
// the stored definition PERSON. SetUp then points the fixture's match at that table.
class MatchRun : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    // Row c, Ohne Wahl, is the only one with AUSWAHL 0. The apostrophe in O'Brien is doubled
    // inside the SQL literal. The definition's parameters are CRLF-separated key=value lines.
    oracle = memoryDatabase({
        "create table KVD_A0101 (ID varchar2(32), SID number(10), CODE varchar2(10), BEZ varchar2(40), "
        "SKZ number(5), VIP number(2), SUCHB varchar2(40), DELETED number(2), AUSWAHL number(2))",
        "insert into KVD_A0101 values ('a', 1, '100', 'Müller', 6, 1, 'MUELLER', 0, 1)",
        "insert into KVD_A0101 values ('b', 2, '123', 'O''Brien', 6, 0, 'OBRIEN', 0, 1)",
        "insert into KVD_A0101 values ('c', 3, '124', 'Ohne Wahl', 6, 0, 'X', 0, 0)",
        "insert into KVD_A0101 values ('d', 4, '200', 'Otto', 6, 1, 'Y', 0, 1)",
        "create table kvd_s0104 (ID varchar2(32), SID number(10), CODE varchar2(30), mc_params varchar2(2000), "
        "mc_filter varchar2(200), mc_refsql varchar2(2000), mc_pickitems varchar2(2000), CACHE_MODUS number(2))",
        "insert into kvd_s0104 values ('a', 1, 'PERSON', 'RefTableName=KVD_A0101\r\nRefSKZ=6\r\n"
        "FieldList=CODE;BEZ\r\nResultFields=SID\r\nDisplayFields=BEZ\r\nMatchStyle=DropDown', '', '', '', 0)",
    });
    nmqContext()->SetGloParamBool(QStringLiteral("GloReconcileActive"), false);
    define(match);
  }
  // The selection dialog is shared across runs. Freeing it here keeps one test's dialog and its
  // result source out of the next test.
  void TearDown() override { FreeMatchDialog(); }

  // Holds in one place the lookup settings the fixtures reuse, so the fixture's control, the
  // edit's own control and the field's control all search the same table. They search by CODE and
  // BEZ, return SID;BEZ and show BEZ.
  void define(TMatchControl &m) {
    m.SetConnection(oracle.get());
    m.RefTableName = QStringLiteral("KVD_A0101");
    m.RefSKZ = 6;
    m.FieldList = QStringLiteral("CODE;BEZ");
    m.ResultFields = QStringLiteral("SID;BEZ");
    m.DisplayFields = QStringLiteral("BEZ");
    m.SetFilterFB = false;
  }

  // Declared before match, so it is destroyed after the control that holds it through
  // SetConnection.
  std::unique_ptr<TnmqODACConnection> oracle;
  TMatchControl match;
};

}  // namespace

TEST_F(MatchRun, CandidatesDecideBetweenTakingShowingAndFailing) {
  // AUSWAHL joins the searched fields so the cases can tell the selectable rows from the Ohne Wahl
  // row.
  match.FieldList = QStringLiteral("CODE;BEZ;AUSWAHL");
  const struct {
    const char *search;
    bool force, accept;
    int code;
    bool needDialog, takeDirectly, typed;
  } cases[] = {
      {"O'B", false, false, 0, false, true, false},     // one selectable candidate: taken
      {"O'B", true, false, 0, true, false, false},      // forced: the dialog
      {"Ohne", false, false, 0, true, false, false},    // AUSWAHL 0: the dialog
      {"O", false, false, 0, true, false, false},       // several
      {"Nix", false, true, 1, false, false, true},      // none, typed text accepted
      {"Nix", true, true, -9, false, false, false},     // none, forced
      {"Nix", false, false, -9, false, false, false},
  };
  for (const auto &c : cases) {
    match.AcceptNoMatch = c.accept;
    TMatchRunOutputs outputs;
    // Match returns 0 when candidates exist, whether one is taken directly or they are left for
    // the dialog. With no candidates it returns 1 if typed text may be accepted and the run is not
    // forced; otherwise it returns -9.
    EXPECT_EQ(match.Match(nullptr, nullptr, false, c.force, QString::fromUtf8(c.search), outputs), c.code) << c.search;
    EXPECT_EQ(outputs.NeedDialog, c.needDialog) << c.search;
    EXPECT_EQ(outputs.TakeDirectly, c.takeDirectly) << c.search;
    EXPECT_EQ(match.TypedTextAccepted, c.typed) << c.search;
    // Released after each case so the next search starts from all rows.
    match.ReleaseMatchFilters(outputs.FilterSet);
  }
  // Two messages in all over the seven cases, both with the same text.
  EXPECT_EQ(boxTexts(ui.ui()), QStringList({"Es wurden keine Daten gefunden.", "Es wurden keine Daten gefunden."}));
}

TEST_F(MatchRun, ExecuteCollectsTheResultAndCallsTheEvents) {
  QStringList events;
  // The before handler records the code it is called with, 0 in every run here. The after handler
  // records the run's result and vetoes a found row once "veto" is in the list.
  match.OnBeforeMatch = [&](QObject *, TField *, TMatchControl *, int code, bool &) { events << QString::number(code); };
  match.OnAfterMatch = [&](QObject *, TField *, TMatchControl *, int code, bool &go) {
    events << "after " + QString::number(code);
    go = code != 0 || !events.contains(QStringLiteral("veto"));
  };
  // Lower case and the apostrophe still find O'Brien alone. ResultValue joins the ResultFields SID
  // and BEZ with ';'.
  EXPECT_EQ(match.Execute(nullptr, nullptr, false, QStringLiteral("o'b")), 0);
  EXPECT_EQ(s(match.ResultValue), "2;O'Brien");
  EXPECT_EQ(s(match.GetResultValue(QStringLiteral("BEZ"))), "O'Brien");
  // The dialog is not confirmed here: a cancel.
  EXPECT_EQ(match.Execute(nullptr, nullptr, true, QStringLiteral("o'b")), -1);
  events << QStringLiteral("veto");
  // The row is found, but the after handler sets go to false, so Execute answers -3 instead of 0.
  EXPECT_EQ(match.Execute(nullptr, nullptr, false, QStringLiteral("o'b")), -3);
  EXPECT_EQ(events, QStringList({"0", "after 0", "0", "after -1", "veto", "0", "after 0"}));
  // Replacing the before handler with one that stops every run makes Execute answer -2.
  match.OnBeforeMatch = [](QObject *, TField *, TMatchControl *, int, bool &go) { go = false; };
  EXPECT_EQ(match.Execute(nullptr, nullptr, false, QStringLiteral("o'b")), -2);
}

// When typed text is accepted, ResultValue is built from the ResultFields with the text placed
// among them. With SID;BEZ an empty SID comes before the text; with SID;CODE, and with the
// multi-select SID, the result is the text alone.
TEST_F(MatchRun, TypedTextBecomesTheResultAtTheSearchField) {
  match.AcceptNoMatch = true;
  const struct {
    const char *resultFields;
    bool multi;
    const char *expected;
  } cases[] = {{"SID;BEZ", false, ";Neu;X"}, {"SID;CODE", false, "Neu;X"}, {"SID", true, "Neu;X"}};
  for (const auto &c : cases) {
    match.ResultFields = QLatin1String(c.resultFields);
    match.MultiSelActive = c.multi;
    EXPECT_EQ(match.Execute(nullptr, nullptr, false, QStringLiteral("Neu;X")), 0);
    EXPECT_EQ(s(match.ResultValue), c.expected) << c.resultFields;
  }
}

TEST_F(MatchRun, MultiSelectMarksTheCurrentValuesAndCollectsMarkedRows) {
  // The candidate SQL carries a Multi_Sel_KZ column of zeros. CurrentValue 1;4 marks the rows with
  // those SIDs, and TakeResult collects the marked rows' SIDs back as 1;4 without any dialog
  // confirming them.
  match.ResultFields = QStringLiteral("SID");
  match.SetMultiSelable(true);
  match.MultiSelActive = true;
  match.RefSQL.SetText(QStringLiteral("select kat.SID, kat.BEZ, 0 as Multi_Sel_KZ from KVD_A0101 kat where kat.SKZ = 6"));
  match.MultiSelFieldName = QStringLiteral("Multi_Sel_KZ");
  match.CurrentValue = QStringLiteral("1;4");
  TMatchRunOutputs outputs;
  ASSERT_EQ(match.Match(nullptr, nullptr, false, false, QString(), outputs), 0);
  EXPECT_TRUE(outputs.NeedDialog);
  EXPECT_EQ(match.TakeResult(nullptr, nullptr, QString()), 0);
  EXPECT_EQ(s(match.ResultValue), "1;4");
}

TEST_F(MatchRun, MultiSelectMarksStayOutOfTheSharedCachedCandidates) {
  // With cache mode 1 the candidates come from a dataset shared through the cache manager, which
  // is created here and freed at the end.
  CreateCacheMan(oracle.get());
  match.CacheMode = 1;
  match.ResultFields = QStringLiteral("SID");
  match.SetMultiSelable(true);
  match.MultiSelActive = true;
  match.MultiSelFieldName = QStringLiteral("DELETED");  // a real column of the rows
  // With current values and without, the marking must leave the shared rows alone: no pending
  // changes and DELETED still 0 in each row. TakeResult still returns exactly the current value.
  for (const char *current : {"1;4", ""}) {
    SCOPED_TRACE(current);
    match.CurrentValue = QString::fromLatin1(current);
    TMatchRunOutputs outputs;
    ASSERT_EQ(match.Match(nullptr, nullptr, false, false, QString(), outputs), 0);
    ASSERT_TRUE(match.CachedDataSetAttached());
    auto *shared = qobject_cast<TClientDataSet *>(match.GetResultDataSource()->DataSet());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->ChangeCount(), 0);
    for (shared->First(); !shared->Eof(); shared->Next())
      EXPECT_EQ(shared->FieldByName(QStringLiteral("DELETED"))->AsInteger(), 0);
    EXPECT_EQ(match.TakeResult(nullptr, nullptr, QString()), 0);
    EXPECT_EQ(match.ResultValue, QString::fromLatin1(current));
    match.ReleaseMatchFilters(outputs.FilterSet);
  }
  FreeCacheMan();
}

TEST_F(MatchRun, ARunThatRaisesLeavesNoFilterDisabledControlsOrWaitCursorBehind) {
  TMatchControl pick;
  pick.InitPickList(QStringLiteral("1;Otto\r\n2;Ohm\r\n3;Olga"), QStringLiteral("Namen"), QStringLiteral("Code"),
                    QStringLiteral("Bezeichnung"), false, false);
  pick.SetMultiSelable(true);
  pick.MultiSelActive = true;
  pick.CheckMatchDataSet();
  TDataSet *rows = pick.PickListDataSource()->DataSet();
  hourGlassReset();
  raiseWhileControlsDisabled(rows);  // the marking loop raises
  EXPECT_THROW(pick.Execute(nullptr, nullptr, false, QStringLiteral("O")), std::runtime_error);
  // Execute undoes its own state on the way out of the exception: the controls are enabled again,
  // the search filter is removed so all three rows count, and the screen cursor is back to the
  // default.
  EXPECT_FALSE(rows->ControlsDisabled());
  EXPECT_EQ(rows->RecordCount(), 3);  // the search filter is gone
  EXPECT_EQ(screenCursor(), crDefault);

  // A result field the rows lack gives an empty value.
  rows->AfterScroll = nullptr;
  // With CurrentValue 1 the run succeeds without a dialog. TakeResult is then asked for a column
  // the pick rows lack.
  pick.CurrentValue = QStringLiteral("1");
  TMatchRunOutputs outputs;
  ASSERT_EQ(pick.Match(nullptr, nullptr, false, false, QString(), outputs), 0);
  pick.ResultFields = QStringLiteral("FEHLT");
  // raisedText gives "(nothing raised)" when the call completes. So a missing result field yields
  // an empty ResultValue instead of an exception, and the controls stay enabled.
  EXPECT_EQ(raisedText([&] { pick.TakeResult(nullptr, nullptr, QString()); }), "(nothing raised)");
  EXPECT_EQ(pick.ResultValue, QString());
  EXPECT_FALSE(rows->ControlsDisabled());
}

TEST_F(MatchRun, FreedDialogLeavesNoResultDataSourceBehind) {
  TMatchRunOutputs outputs;
  ASSERT_EQ(match.Match(nullptr, nullptr, false, false, QStringLiteral("O"), outputs), 0);
  // After a run the control's result source is the shared dialog's source, and Assign copies the
  // control together with that link.
  ASSERT_EQ(match.ResultDataSource(), GetMatchDataSource());
  TMatchControl copy;
  copy.Assign(&match);
  match.IncludeInactive = copy.IncludeInactive = true;
  // Freeing the dialog clears the link in the original and in the copy. The copy's
  // GetResultDataSource then hands out an empty source of its own, where ResultDataSource gives
  // null.
  FreeMatchDialog();
  EXPECT_EQ(match.ResultDataSource(), nullptr);
  EXPECT_EQ(copy.ResultDataSource(), nullptr);
  EXPECT_FALSE(match.HasActiveInactiveColumn());
  EXPECT_NE(copy.GetResultDataSource(), nullptr);  // an empty one of its own
}

TEST_F(MatchRun, PickListSearchesLocallyWithTheTextQuoted) {
  TMatchControl pick;
  pick.InitPickList(QStringLiteral("1;O'Brien\r\n2;Otto\r\n3;Ohm"), QStringLiteral("Namen"), QStringLiteral("Code"),
                    QStringLiteral("Bezeichnung"), false, false);
  TMatchRunOutputs outputs;
  // The pick list is filtered in memory. "o'b" leaves only O'Brien, so it is taken directly, and
  // the filter stays set until ReleaseMatchFilters, after which all three items count again.
  ASSERT_EQ(pick.Match(nullptr, nullptr, false, false, QStringLiteral("o'b"), outputs), 0);
  EXPECT_TRUE(outputs.TakeDirectly);
  EXPECT_TRUE(outputs.FilterSet);
  ASSERT_EQ(pick.TakeResult(nullptr, nullptr, QString()), 0);
  EXPECT_EQ(s(pick.ResultValue), "1");
  pick.ReleaseMatchFilters(outputs.FilterSet);
  EXPECT_EQ(pick.PickListDataSource()->DataSet()->RecordCount(), 3);
  // O*m is also taken directly among O'Brien, Otto and Ohm.
  ASSERT_EQ(pick.Match(nullptr, nullptr, false, false, QStringLiteral("O*m"), outputs), 0);
  EXPECT_TRUE(outputs.TakeDirectly);
  pick.ReleaseMatchFilters(outputs.FilterSet);
}

// The dialog is the forms' and installed at start-up; a run without it
// fails with its code instead of reaching for a dialog that is not there.
TEST_F(MatchRun, WithoutTheSelectionDialogARunFails) {
  // Kept so the installed procs can be put back after the check. With an empty set, a forced
  // Execute answers -4 and shows no dialog.
  const TMatchDialogProcs installed = matchDialogProcs();
  setMatchDialogProcs({});
  TMatchControl pick;
  pick.InitPickList(QStringLiteral("1;Otto\r\n2;Ohm"), QStringLiteral("Namen"), QStringLiteral("Code"),
                    QStringLiteral("Bezeichnung"), false, false);
  EXPECT_EQ(pick.Execute(nullptr, nullptr, true, QString()), -4);
  setMatchDialogProcs(installed);
  // With the procs back, an unforced search for Ohm is taken directly and gives its code 2.
  EXPECT_EQ(pick.Execute(nullptr, nullptr, false, QStringLiteral("Ohm")), 0);
  EXPECT_EQ(s(pick.ResultValue), "2");
}

// ---- The lookup edit ------------------------------------------------------------------------------

namespace {

// The edit's own control gets the shared definition but returns SID alone, the value written to
// the bound field.
class MatchEditTest : public MatchRun {
 protected:
  void SetUp() override {
    MatchRun::SetUp();
    define(*edit.MatchControl());
    edit.MatchControl()->ResultFields = QStringLiteral("SID");
  }

  // A client dataset with one record and the named fields.
  void bind(const QString &fieldName, TFieldType type = ftString) {
    // Rebuilds the dataset on each call so exactly one record with just that field is bound.
    // String fields get size 20 and other types 0.
    cds.Close();
    cds.FieldDefs().Clear();
    cds.FieldDefs().Add(fieldName, type, type == ftString ? 20 : 0);
    cds.CreateDataSet();
    cds.Append();
    cds.Post();
    ds.SetDataSet(&cds);
    ds.nmqStandardFieldParams()->Enabled = false;
    edit.SetDataSource(&ds);
    edit.SetDatafield(fieldName);
  }

  // Declared before the edit so the dataset and the source outlive the edit bound to them.
  TnmqClientDataSet cds;
  TnmqDatasource ds;
  TnmqMatchEdit edit;
};

}  // namespace

TEST_F(MatchEditTest, ClearedValueWritesMinusOneOnlyIntoKeyFields) {
  const struct {
    const char *field, *expected;
    bool null;
  } cases[] = {{"sid", "-1", false},     {"KD_SID", "-1", false}, {"id", "-1", false},
               {"kunde_id", "-1", false}, {"Mandant", "-1", false}, {"bez", "", true}};
  // For each field name, a stored 7 is cleared by an empty ResultValue. sid, KD_SID, id, kunde_id
  // and Mandant take -1, while bez becomes null.
  for (const auto &c : cases) {
    bind(QLatin1String(c.field));
    cds.Edit();
    cds.FieldByName(QLatin1String(c.field))->SetAsString(QStringLiteral("7"));
    edit.MatchControl()->ResultValue.clear();
    edit.ApplyResult();
    EXPECT_EQ(s(cds.FieldByName(QLatin1String(c.field))->AsString()), c.expected) << c.field;
    EXPECT_EQ(cds.FieldByName(QLatin1String(c.field))->IsNull(), c.null) << c.field;
  }
  bind(QStringLiteral("kd_sid"));
  // Only the first part of a two-part ResultValue reaches the field, and the text is looked up
  // from it: SID 2 is O'Brien.
  edit.MatchControl()->ResultValue = QStringLiteral("2;ignored");
  edit.ApplyResult();
  EXPECT_EQ(s(cds.FieldByName(QStringLiteral("kd_sid"))->AsString()), "2");
  EXPECT_EQ(s(edit.Value()), "2");
  EXPECT_EQ(s(edit.text()), "O'Brien");
}

TEST_F(MatchEditTest, SearchValuesComeFromTypingOrFromTheValue) {
  bind(QStringLiteral("kd_sid"));
  TMatchControl *mc = edit.MatchControl();
  // A value of 0 on an sid field empties CurrentValue, while a real key such as 4 is passed on as
  // CurrentValue.
  edit.SetValue(QStringLiteral("0"));
  edit.SetSearchValues();
  EXPECT_EQ(s(mc->SearchText), "");
  EXPECT_EQ(s(mc->CurrentValue), "");  // "0" on an sid field counts as none: the VIP pre-filter applies
  edit.SetValue(QStringLiteral("4"));
  edit.SetSearchValues();
  EXPECT_EQ(s(mc->CurrentValue), "4");
  // textEdited marks the text as typed, so SetSearchValues takes it as SearchText and drops the
  // current value.
  edit.setText(QString());
  emit edit.textEdited(QStringLiteral("Ot"));
  edit.setText(QStringLiteral("Ot"));
  edit.SetSearchValues();
  EXPECT_EQ(s(mc->SearchText), "Ot");
  EXPECT_EQ(s(mc->CurrentValue), "");
}

TEST_F(MatchEditTest, DisplayTextOfAFreeTextValueRunsNoLookup) {
  bind(QStringLiteral("kd_sid"));
  // A key value is looked up for its display text: 4 gives Otto.
  edit.SetValue(QStringLiteral("4"));
  EXPECT_EQ(s(edit.text()), "Otto");
  // A free-text value accepted without a match is no key of the sid column.
  edit.MatchControl()->ResultFields = QStringLiteral("SID");
  edit.setText(QStringLiteral("shown"));
  // A value such as this one, with spaces and colons, runs no lookup, so the text set just before
  // stays.
  edit.SetValue(QStringLiteral("1 or ::GloUserSID:: ::#x"));
  EXPECT_EQ(s(edit.text()), "shown");
  // With BEZ as the result field, the value is itself the display text.
  edit.MatchControl()->ResultFields = QStringLiteral("BEZ");
  edit.SetValue(QStringLiteral("O'Brien"));
  EXPECT_EQ(s(edit.text()), "O'Brien");
}

TEST_F(MatchEditTest, EmptyTextWithBlankAllowedClearsWithoutALookup) {
  bind(QStringLiteral("kd_sid"));
  edit.SetValue(QStringLiteral("4"));
  QStringList events;
  edit.MatchControl()->OnBeforeMatch = [&](QObject *, TField *, TMatchControl *, int code, bool &) {
    events << "before " + QString::number(code);
  };
  edit.MatchControl()->OnAfterMatch = [&](QObject *, TField *, TMatchControl *, int code, bool &) {
    events << "after " + QString::number(code);
  };
  // Emptying the text and matching without force still fires both events with code 0 but opens no
  // dialog. The value is cleared and the kd_sid field gets -1, as ApplyResult writes into that
  // field.
  edit.setText(QString());
  edit.DoMatch(false);
  EXPECT_EQ(events, QStringList({"before 0", "after 0"}));
  EXPECT_EQ(s(edit.Value()), "");
  EXPECT_EQ(s(cds.FieldByName(QStringLiteral("kd_sid"))->AsString()), "-1");
  EXPECT_EQ(MatchDialog(), nullptr);  // no run
}

TEST_F(MatchEditTest, FilterDialogAnswerStopsOrNarrowsTheRun) {
  edit.MatchControl()->FilterDialog = QStringLiteral("Personen");
  QString asked;
  // The filter dialog is asked with the definition's name and an empty list. Answering NONE ends
  // the run before any selection dialog is made.
  setMatchFilterDialog([&](const QString &name, TStringList *list) {
    asked = name;
    EXPECT_EQ(list->Count(), 0);
    return QStringLiteral("NONE");
  });
  edit.DoMatch(true);
  EXPECT_EQ(s(asked), "Personen");
  EXPECT_EQ(MatchDialog(), nullptr);
  // Any other answer is kept as DialogFilter for the run.
  setMatchFilterDialog([](const QString &, TStringList *) { return QStringLiteral("CODE = '200'"); });
  edit.DoMatch(true);
  EXPECT_EQ(s(edit.MatchControl()->DialogFilter), "CODE = '200'");
  // Reset so later tests run without a filter dialog.
  setMatchFilterDialog(nullptr);
}

TEST_F(MatchEditTest, StoredDropDownStyleIsAppliedOnce) {
  TnmqMatchEdit stored;
  stored.MatchControl()->SetConnection(oracle.get());
  // Before any value is set, the button shows the ellipsis glyph.
  stored.MatchControl()->SetAAMatchDefDDCode(QStringLiteral("PERSON"));
  EXPECT_EQ(s(stored.ButtonGlyph()), "MATCH_ELLIPSEN");
  // The first SetValue takes MatchStyle=DropDown from the stored definition, which switches the
  // glyph to the arrow, and looks up the text of SID 2.
  stored.SetValue(QStringLiteral("2"));
  EXPECT_EQ(stored.MatchStyle(), mtstyl_DrownDown);
  EXPECT_EQ(s(stored.ButtonGlyph()), "MATCH_PFEIL");
  EXPECT_EQ(s(stored.text()), "O'Brien");
  // A style set afterwards survives the next SetValue, so the stored style is applied only once.
  stored.SetMatchStyle(mtstyl_MatchDialog);
  stored.SetValue(QStringLiteral("4"));
  EXPECT_EQ(stored.MatchStyle(), mtstyl_MatchDialog);
  // AcceptNoMatch shows up in the glyph only after UpdateButtonGlyph, which switches to the
  // _ACCEPT variant.
  stored.MatchControl()->AcceptNoMatch = true;
  stored.UpdateButtonGlyph();
  EXPECT_EQ(s(stored.ButtonGlyph()), "MATCH_ELLIPSEN_ACCEPT");
}

// Both sides of a comparison go through ARGB32, since QImage equality also compares the format.
QImage pictureOf(const QIcon &icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(LookupButtonGlyphs, EachIsDrawnApartAndTheButtonShowsItsOwn) {
  const QStringList names = {"MATCH_DATEEDIT", "MATCH_MEMOEDIT", "MATCH_ELLIPSEN", "MATCH_ELLIPSEN_ACCEPT",
                             "MATCH_PFEIL",    "MATCH_PFEIL_ACCEPT", "MATCH_FILEOPEN"};
  QList<QImage> pictures;
  for (const QString &name : names) {
    // Each named bitmap must be 16×16 and differ from every bitmap before it, so no two glyphs
    // share a picture.
    const QImage picture = programBitmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture.size(), QSize(16, 16)) << name.toStdString();
    EXPECT_FALSE(pictures.contains(picture)) << name.toStdString() << " looks like another";
    pictures << picture;
  }
  EXPECT_TRUE(programBitmap(QStringLiteral("MATCH_UNBEKANNT")).isNull());
  TnmqMatchEdit edit;
  // True when the button's icon is the bitmap named by ButtonGlyph, so each style and flag is
  // checked against its own picture.
  const auto shows = [&](TnmqMatchEdit &e) { return pictureOf(e.Button()->icon()) == pictures[names.indexOf(e.ButtonGlyph())]; };
  EXPECT_TRUE(shows(edit)) << s(edit.ButtonGlyph());
  edit.SetMatchStyle(mtstyl_DrownDown);
  EXPECT_TRUE(shows(edit)) << s(edit.ButtonGlyph());
  edit.MatchControl()->AcceptNoMatch = true;
  edit.UpdateButtonGlyph();
  EXPECT_EQ(s(edit.ButtonGlyph()), "MATCH_PFEIL_ACCEPT");
  EXPECT_TRUE(shows(edit));
  TnmqFileMatchEdit file;
  // After Loaded the file edit also shows the bitmap its ButtonGlyph names.
  file.Loaded();
  EXPECT_TRUE(shows(file)) << s(file.ButtonGlyph());
}

TEST_F(MatchEditTest, PickListValueNotAmongTheItems) {
  TnmqMatchEdit pick;
  pick.MatchControl()->InitPickList(QStringLiteral("1;ist gleich\r\n2;ist ungleich"), QStringLiteral("Vergleich"),
                                    QStringLiteral("Code"), QStringLiteral("Bezeichnung"), false, false);
  // The pick edit looks values up among its items: 2 shows ist ungleich. The value 9 is not among
  // them, so it shows the not-found text, or the value itself once AcceptNoMatch is set. An empty
  // value shows nothing.
  pick.SetValue(QStringLiteral("2"));
  EXPECT_EQ(s(pick.text()), "ist ungleich");
  pick.SetValue(QStringLiteral("9"));
  EXPECT_EQ(s(pick.text()), "value not found in PickDataSet");
  pick.MatchControl()->AcceptNoMatch = true;
  pick.SetValue(QStringLiteral("9"));
  EXPECT_EQ(s(pick.text()), "9");
  pick.SetValue(QString());
  EXPECT_EQ(s(pick.text()), "");
}

TEST_F(MatchEditTest, DropDownShowsTheGridInAPopupAndHandsItBack) {
  bind(QStringLiteral("kd_sid"));
  edit.SetMatchStyle(mtstyl_DrownDown);
  edit.show();
  // In the drop-down style the dialog's grid is moved into a popup frame. The list holds all four
  // rows since no text was typed.
  edit.DoMatch(true);
  ASSERT_TRUE(edit.DroppedDown());
  TfrmMatchDlg *dialog = MatchDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(edit.DropDownFrame()->windowFlags().testFlag(Qt::Popup));
  EXPECT_EQ(dialog->gMatch->parentWidget(), edit.DropDownFrame());
  TDataSet *candidates = GetMatchDataSource()->DataSet();
  EXPECT_EQ(candidates->RecordCount(), 4);  // no search condition in the list
  // Moving to the last candidate and closing with true takes that row: the grid leaves the frame
  // and the field gets the row's SID.
  candidates->Last();
  edit.CloseDropDown(true);
  EXPECT_FALSE(edit.DroppedDown());
  EXPECT_NE(dialog->gMatch->parentWidget(), edit.DropDownFrame());
  EXPECT_EQ(s(cds.FieldByName(QStringLiteral("kd_sid"))->AsString()),
            s(candidates->FieldByName(QStringLiteral("SID"))->AsString()));
  const QString taken = edit.Value();
  edit.DoMatch(true);
  ASSERT_TRUE(edit.DroppedDown());
  // The list is moved to its first row before Escape, so the kept value shows that the row under
  // the cursor was not taken.
  GetMatchDataSource()->DataSet()->First();
  edit.CloseDropDown(false);  // Escape: the value stays
  EXPECT_EQ(edit.Value(), taken);
}

TEST_F(MatchEditTest, KeysRunLookupsOrAreSwallowed) {
  bind(QStringLiteral("kd_sid"));
  int runs = 0;
  // Every lookup is counted and stopped at once, so the keys are checked without any dialog
  // opening.
  edit.MatchControl()->OnBeforeMatch = [&](QObject *, TField *, TMatchControl *, int, bool &go) {
    ++runs;
    go = false;
  };
  auto press = [this](int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&edit, &event);
  };
  // F2 and F4 both start a run.
  press(Qt::Key_F2);
  press(Qt::Key_F4);
  EXPECT_EQ(runs, 2);
  press(Qt::Key_Return);  // nothing typed
  EXPECT_EQ(runs, 2);
  edit.SetMatchStyle(mtstyl_DrownDown);
  press(Qt::Key_F4);  // the list's own key in the drop-down style
  EXPECT_EQ(runs, 2);
  edit.setText(QStringLiteral("abc"));
  // With the editor disabled, Backspace is swallowed and the text stays.
  edit.nmqDisableEditor = true;
  press(Qt::Key_Backspace);
  EXPECT_EQ(s(edit.text()), "abc");
}

TEST_F(MatchEditTest, TypedTextWithSeveralCandidatesTakesTheRowChosenInTheDialog) {
  bind(QStringLiteral("kd_sid"));
  edit.setText(QStringLiteral("O"));
  emit edit.textEdited(QStringLiteral("O"));
  // Several rows start with O, so a dialog opens. The queued answer moves the candidates to SID 4
  // and confirms.
  ui->queueDialog([](QDialog &d) {
    GetMatchDataSource()->locate(QStringLiteral("SID"), Variant(4));
    d.done(mrOk);
    return d.result();
  });
  edit.DoMatch(false);
  EXPECT_EQ(s(edit.Value()), "4");
  EXPECT_EQ(s(cds.FieldByName(QStringLiteral("kd_sid"))->AsString()), "4");
  EXPECT_EQ(s(edit.text()), "Otto");
  // After the run, the edit's control keeps the shared dialog's source as its result source.
  EXPECT_EQ(edit.MatchControl()->ResultDataSource(), GetMatchDataSource());
  // A cancelled dialog leaves value and text.
  edit.setText(QStringLiteral("O"));
  emit edit.textEdited(QStringLiteral("O"));
  // Cancelling takes nothing, and the value and text stay as the confirmed run left them.
  ui->queueDialog([](QDialog &d) {
    d.done(mrCancel);
    return d.result();
  });
  edit.DoMatch(false);
  EXPECT_EQ(s(edit.Value()), "4");
  EXPECT_EQ(s(edit.text()), "Otto");
}

TEST_F(MatchEditTest, TheFieldsDefinitionServesWithKeyFieldAndInactiveShowsTheValue) {
  bind(QStringLiteral("kd_sid"));
  auto *field = dynamic_cast<TnmqMatchControlField *>(cds.FieldByName(QStringLiteral("kd_sid")));
  ASSERT_NE(field, nullptr);
  // The field's own control gets the definition, and the edit's DisplayFields are cleared, so the
  // text Otto below comes through the field's control.
  define(*field->MatchControl());
  field->MatchControl()->ResultFields = QStringLiteral("SID");
  edit.MatchControl()->DisplayFields.clear();
  edit.MatchDefinition = mtDef_KeyField;
  EXPECT_EQ(edit.GetActMatchControl(), field->MatchControl());
  edit.SetValue(QStringLiteral("4"));
  EXPECT_EQ(s(edit.text()), "Otto");
  // mtDef_Inactive falls back to the edit's own control and shows the raw value 2 as text, and
  // DoMatch then runs nothing.
  edit.MatchDefinition = mtDef_Inactive;
  EXPECT_EQ(edit.GetActMatchControl(), edit.MatchControl());
  edit.SetValue(QStringLiteral("2"));
  EXPECT_EQ(s(edit.text()), "2");
  edit.DoMatch(true);  // runs nothing
  EXPECT_EQ(MatchDialog(), nullptr);
}

TEST_F(MatchEditTest, BoundToALookupFieldItsDefinitionServesAndTheLookupWritesTheKeyField) {
  TClientDataSet places;  // the rows the lookup field reads its text from
  places.FieldDefs().Add(QStringLiteral("SID"), ftInteger, 0);
  places.FieldDefs().Add(QStringLiteral("BEZ"), ftString, 40);
  places.CreateDataSet();
  for (const auto &[sid, bez] : {std::pair<int, const char *>{2, "O'Brien"}, {4, "Otto"}}) {
    places.Append();
    places.FieldByName(QStringLiteral("SID"))->SetAsInteger(sid);
    places.FieldByName(QStringLiteral("BEZ"))->SetAsString(QString::fromLatin1(bez));
    places.Post();
  }
  TnmqClientDataSet rows;
  // KD_SID holds the key. KD_BEZ is a lookup field that reads BEZ from places, in the row whose
  // SID equals KD_SID.
  auto *key = new TnmqIntegerField(&rows);
  key->SetFieldName(QStringLiteral("KD_SID"));
  key->SetDataSet(&rows);
  auto *name = new TnmqStringField(&rows);
  name->SetFieldName(QStringLiteral("KD_BEZ"));
  name->SetFieldKind(fkLookup);
  name->SetSize(40);
  name->SetKeyFields(QStringLiteral("KD_SID"));
  name->SetLookupKeyFields(QStringLiteral("SID"));
  name->SetLookupResultField(QStringLiteral("BEZ"));
  name->SetLookupDataSet(&places);
  name->SetDataSet(&rows);
  TnmqDatasource source;
  source.SetDataSet(&rows);
  source.nmqStandardFieldParams()->Enabled = false;
  // Loads one row with KD_SID 2, whose lookup text is O'Brien.
  ASSERT_EQ(data_request(oracle.get(), &source, QStringLiteral("select 2 as KD_SID from dual")), 0);
  ASSERT_EQ(s(name->AsString()), "O'Brien");
  define(*name->MatchControl());
  name->MatchControl()->ResultFields = QStringLiteral("SID");

  TnmqMatchEdit onLookup;
  // Bound to the lookup field, the edit takes that field's control as its definition and KD_SID as
  // the field its value is written to.
  onLookup.MatchDefinition = mtDef_Field;
  onLookup.SetDataSource(&source);
  onLookup.SetDatafield(QStringLiteral("KD_BEZ"));
  EXPECT_EQ(onLookup.GetActMatchControl(), name->MatchControl());
  EXPECT_EQ(onLookup.LookupField(), name);
  EXPECT_EQ(onLookup.GetValueField(), key);
  ui->queueDialog([](QDialog &d) {
    GetMatchDataSource()->locate(QStringLiteral("SID"), Variant(4));
    d.done(mrOk);
    return d.result();
  });
  // The confirmed SID 4 goes into KD_SID, and the lookup text, the edit's value and its text
  // follow it.
  onLookup.DoMatch(true);
  EXPECT_EQ(key->AsInteger(), 4);
  EXPECT_EQ(s(name->AsString()), "Otto");
  EXPECT_EQ(s(onLookup.Value()), "4");
  EXPECT_EQ(s(onLookup.text()), "Otto");
}
