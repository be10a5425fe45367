// Navigation, states and their events, search, bookmarks, sort orders and
// data sources of a client dataset filled from the embedded engine.
#include "dataset_fixture.h"

#include "platform/dataset/data_source.h"

#include <functional>

namespace {

// One navigation case: a name for the test, the moves to make after opening, and the expected
// RecNo, Bof and Eof.
struct MoveCase {
  const char *name;
  std::function<void(TDataSet *)> moves;
  int recNo;
  bool bof, eof;
};

class Navigation : public DataSetFixture, public ::testing::WithParamInterface<MoveCase> {};

// Each case starts from a freshly opened dataset with the four rows, ordered by id.
TEST_P(Navigation, EndsOnTheExpectedRow) {
  TClientDataSet *cds = open();
  GetParam().moves(cds);
  EXPECT_EQ(cds->RecNo(), GetParam().recNo);
  EXPECT_EQ(cds->Bof(), GetParam().bof);
  EXPECT_EQ(cds->Eof(), GetParam().eof);
}

// Examples from the cases: Last alone already sets Eof; Prior on row 1 stays on row 1 with Bof
// set; MoveBy(10) from row 1 can only move 3 and returns 3; MoveBy(-2) from row 4 ends on row 2;
// SetRecNo(9) is out of range and leaves row 1; deleting row 4 moves to the new last row 3.
INSTANTIATE_TEST_SUITE_P(
    Moves, Navigation,
    ::testing::Values(
        MoveCase{"Opened", [](TDataSet *) {}, 1, true, false},
        MoveCase{"Next", [](TDataSet *d) { d->Next(); }, 2, false, false},
        MoveCase{"NextPastTheEnd", [](TDataSet *d) { d->Last(); d->Next(); }, 4, false, true},
        MoveCase{"Last", [](TDataSet *d) { d->Last(); }, 4, false, true},
        MoveCase{"PriorBeforeTheStart", [](TDataSet *d) { d->Prior(); }, 1, true, false},
        MoveCase{"PriorAfterLast", [](TDataSet *d) { d->Last(); d->Prior(); }, 3, false, false},
        MoveCase{"MoveByBeyondTheEnd", [](TDataSet *d) { EXPECT_EQ(d->MoveBy(10), 3); }, 4, false, true},
        MoveCase{"MoveByBack", [](TDataSet *d) { d->Last(); EXPECT_EQ(d->MoveBy(-2), -2); }, 2, false, false},
        MoveCase{"SetRecNo", [](TDataSet *d) { d->SetRecNo(3); }, 3, false, false},
        MoveCase{"SetRecNoOutOfRangeStays", [](TDataSet *d) { d->SetRecNo(9); }, 1, true, false},
        MoveCase{"DeleteLastRow", [](TDataSet *d) { d->Last(); d->Delete(); }, 3, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataSetFixture, AnEmptyResultIsBofAndEof) {
  // The condition 1 = 2 matches no row, so the result is empty but still has the table's columns.
  TClientDataSet *cds = open(QStringLiteral("select * from kunden where 1 = 2"));
  EXPECT_TRUE(cds->IsEmpty());
  EXPECT_TRUE(cds->Bof());
  EXPECT_TRUE(cds->Eof());
  EXPECT_EQ(cds->RecordCount(), 0);
  // kunden has seven columns, and they are all defined even without rows.
  EXPECT_EQ(cds->FieldCount(), 7);
  // With no current row, a field reads as null.
  EXPECT_TRUE(cds->FieldByName(QStringLiteral("name"))->IsNull());
}

TEST_F(DataSetFixture, StatesFollowEditInsertPostCancelAndDelete) {
  TClientDataSet *cds = open();
  QStringList events;
  // Each call returns a handler that appends its own name; events is captured by reference and
  // outlives every handler.
  const auto log = [&](const char *name) { return [&events, name](TDataSet *) { events.append(QString::fromLatin1(name)); }; };
  cds->BeforeEdit = log("BeforeEdit");
  cds->AfterEdit = log("AfterEdit");
  cds->BeforeInsert = log("BeforeInsert");
  // OnNewRecord supplies a default ort; the test expects such values not to set Modified.
  cds->OnNewRecord = [&](TDataSet *d) {
    events.append(QStringLiteral("OnNewRecord"));
    d->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Berlin"));
  };
  cds->AfterInsert = log("AfterInsert");
  cds->BeforePost = log("BeforePost");
  cds->AfterPost = log("AfterPost");
  cds->BeforeCancel = log("BeforeCancel");
  cds->AfterCancel = log("AfterCancel");
  cds->BeforeDelete = log("BeforeDelete");
  cds->AfterDelete = log("AfterDelete");
  // From the expected list below, AfterScroll follows Append and Delete but not Edit or Post.
  cds->AfterScroll = log("AfterScroll");

  cds->Edit();
  EXPECT_EQ(cds->State(), dsEdit);
  EXPECT_FALSE(cds->Modified());
  cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Maier"));
  EXPECT_TRUE(cds->Modified());
  cds->Post();
  EXPECT_EQ(cds->State(), dsBrowse);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Maier"));

  cds->Append();
  EXPECT_EQ(cds->State(), dsInsert);
  EXPECT_FALSE(cds->Modified()) << "values set by OnNewRecord do not count";
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->AsString(), QStringLiteral("Berlin"));
  cds->Cancel();
  // The cancelled append adds no row.
  EXPECT_EQ(cds->RecordCount(), 4);

  cds->Append();
  cds->FieldByName(QStringLiteral("id"))->SetAsInteger(5);
  // CheckBrowseMode posts the modified insert, and the new row becomes row 5.
  cds->CheckBrowseMode();  // a modified insert is posted
  EXPECT_EQ(cds->RecordCount(), 5);
  EXPECT_EQ(cds->RecNo(), 5);

  cds->Delete();
  EXPECT_EQ(cds->RecordCount(), 4);
  // The full order of events for the edit, the cancelled append, the posted append and the delete.
  EXPECT_EQ(events.join(u','),
            QStringLiteral("BeforeEdit,AfterEdit,BeforePost,AfterPost,"
                           "BeforeInsert,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel,"
                           "BeforeInsert,OnNewRecord,AfterInsert,AfterScroll,BeforePost,AfterPost,"
                           "BeforeDelete,AfterDelete,AfterScroll"));
}

TEST_F(DataSetFixture, MisuseRaisesTheClassLibraryTexts) {
  TClientDataSet *cds = open();
  // Returns the message of an EDatabaseError thrown by f, or "<no error>" if nothing is thrown.
  const auto message = [](const std::function<void()> &f) {
    try {
      f();
    } catch (const EDatabaseError &e) {
      return e.Message();
    }
    return QStringLiteral("<no error>");
  };
  EXPECT_EQ(message([&] { cds->FieldByName(QStringLiteral("gibtsnicht")); }), QStringLiteral("Field 'gibtsnicht' not found"));
  // Setting a field outside edit or insert mode fails, as does Post.
  EXPECT_EQ(message([&] { cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x")); }),
            QStringLiteral("Dataset not in edit or insert mode"));
  EXPECT_EQ(message([&] { cds->Post(); }), QStringLiteral("Dataset not in edit or insert mode"));
  // Making id required means an append that sets only name fails on Post.
  cds->FieldByName(QStringLiteral("id"))->SetRequired(true);
  cds->Append();
  cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
  // The message uses the stored field name ID, even though the lookup was written as id.
  EXPECT_EQ(message([&] { cds->Post(); }), QStringLiteral("Field 'ID' must have a value"));
  // A failed Post leaves the dataset in insert mode, so Cancel is still needed.
  EXPECT_EQ(cds->State(), dsInsert);
  cds->Cancel();
  cds->Close();
  // After Close, navigation raises the closed-dataset text.
  EXPECT_EQ(message([&] { cds->First(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
}

TEST_F(DataSetFixture, ConversionsFollowTheGermanSettings) {
  TClientDataSet *cds = open();
  // Row 2: betrag 20 and seit 2024-02-01 08:30:00.
  cds->SetRecNo(2);
  TField *betrag = cds->FieldByName(QStringLiteral("betrag"));
  TField *seit = cds->FieldByName(QStringLiteral("seit"));
  // A whole amount is shown without decimals, and the date as dd.mm.yyyy hh:mm:ss.
  EXPECT_EQ(betrag->AsString(), QStringLiteral("20"));
  EXPECT_EQ(seit->AsString(), QStringLiteral("01.02.2024 08:30:00"));
  // id, a NUMBER(10,0) column, reads as an integer Variant.
  EXPECT_EQ(cds->FieldByName(QStringLiteral("id"))->AsVariant().VarType(), varInteger);
  cds->Edit();
  // The comma is the decimal separator: "1234,5" is 1234.5 and formats back the same way.
  betrag->SetAsString(QStringLiteral("1234,5"));
  EXPECT_DOUBLE_EQ(betrag->AsFloat(), 1234.5);
  EXPECT_EQ(betrag->AsString(), QStringLiteral("1234,5"));
  seit->SetAsString(QStringLiteral("24.12.2024"));
  EXPECT_EQ(seit->AsDateTime().ToQDate(), QDate(2024, 12, 24));
  EXPECT_THROW(cds->FieldByName(QStringLiteral("id"))->SetAsString(QStringLiteral("abc")), EConvertError);
  // An empty string makes the field null.
  betrag->SetAsString(QString());
  EXPECT_TRUE(betrag->IsNull());
  cds->Cancel();
  // Cancel restores the value as read, 20.
  EXPECT_DOUBLE_EQ(betrag->AsFloat(), 20.0);
}

// One Locate case: the field list, the key values, the options, and the id expected to become
// current.
struct LocateCase {
  const char *name;
  const char *fields;
  TKeyValues values;
  TLocateOptions options;
  int foundId;  // 0: not found
};

class Locate : public DataSetFixture, public ::testing::WithParamInterface<LocateCase> {};

// Starting on row 2 lets a failed search be seen to stay there; scrolls counts AfterScroll calls.
TEST_P(Locate, FindsTheFirstMatchingRowOrStays) {
  TClientDataSet *cds = open();
  cds->SetRecNo(2);
  const LocateCase &c = GetParam();
  int scrolls = 0;
  cds->AfterScroll = [&](TDataSet *) { ++scrolls; };
  const bool found = cds->Locate(QString::fromLatin1(c.fields), c.values, c.options);
  EXPECT_EQ(found, c.foundId != 0);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("id"))->AsInteger(), c.foundId ? c.foundId : 2);
  // A successful Locate scrolls exactly once; a failed one does not scroll at all.
  EXPECT_EQ(scrolls, found ? 1 : 0);
}

// Examples: without options, "köln" finds row 3 and not row 1; partial "Sch" finds the first
// match, row 3 Schmidt; the text "4" finds integer id 4; Null finds row 3's null betrag;
// "ort;name" compares two fields at once; "x" for id is simply not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, Locate,
    ::testing::Values(LocateCase{"Exact", "name", QStringLiteral("Schulz"), {}, 4},
                      LocateCase{"CaseMatters", "ort", QStringLiteral("köln"), {}, 3},
                      LocateCase{"CaseInsensitive", "ort", QStringLiteral("KÖLN"), {loCaseInsensitive}, 1},
                      LocateCase{"Partial", "name", QStringLiteral("Sch"), {loPartialKey}, 3},
                      LocateCase{"PartialNeedsTheOption", "name", QStringLiteral("Sch"), {}, 0},
                      LocateCase{"NumberAsText", "id", QStringLiteral("4"), {}, 4},
                      LocateCase{"NegativeFloat", "betrag", -5.0, {}, 4},
                      LocateCase{"NullMatchesNull", "betrag", Variant::Null(), {}, 3},
                      LocateCase{"TwoFields", "ort;name", TKeyValues{Variant("köln"), Variant("Schmidt")}, {}, 3},
                      LocateCase{"TwoFieldsNoMatch", "ort;name", TKeyValues{Variant("Köln"), Variant("Schmidt")}, {}, 0},
                      LocateCase{"DateText", "seit", QStringLiteral("15.01.2024"), {}, 1},
                      LocateCase{"NotANumber", "id", QStringLiteral("x"), {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataSetFixture, LookupAnswersWithoutMoving) {
  TClientDataSet *cds = open();
  cds->SetRecNo(3);
  // Several result fields come back joined by ";", a key that is not found gives Null, and the
  // current row stays at 3.
  EXPECT_EQ(cds->Lookup(QStringLiteral("id"), 2, QStringLiteral("name")).ToString(), QStringLiteral("Müller"));
  EXPECT_EQ(cds->Lookup(QStringLiteral("id"), 2, QStringLiteral("name;ort")).ToString(), QStringLiteral("Müller;Bonn"));
  EXPECT_TRUE(cds->Lookup(QStringLiteral("id"), 99, QStringLiteral("name")).IsNull());
  EXPECT_EQ(cds->RecNo(), 3);
}

TEST_F(DataSetFixture, LookupFieldsReadTheirLookupDataSet) {
  // orte holds one row, which maps Bonn to NRW.
  exec("CREATE TABLE orte (ort VARCHAR2(40), land VARCHAR2(40))");
  exec("INSERT INTO orte VALUES ('Bonn', 'NRW')");
  TClientDataSet *orte = open(QStringLiteral("select * from orte"));
  auto *cds = new TClientDataSet(&owner);
  cds->SetRemoteServer(&server);
  cds->SetProviderName(QStringLiteral("p0"));
  cds->SetCommandText(QStringLiteral("select id, ort from kunden order by id"));
  // Declaring persistent fields before Open means the dataset does not create default ones.
  for (const char *name : {"ID", "ORT"}) {
    auto *field = new TStringField(cds);
    field->SetFieldName(QString::fromLatin1(name));
    field->SetDataSet(cds);
  }
  // LAND takes this row's ORT, finds the orte row with the same ORT and returns its LAND.
  auto *land = new TStringField(cds);
  land->SetFieldName(QStringLiteral("LAND"));
  land->SetFieldKind(fkLookup);
  land->SetLookupDataSet(orte);
  land->SetKeyFields(QStringLiteral("ORT"));
  land->SetLookupKeyFields(QStringLiteral("ORT"));
  land->SetLookupResultField(QStringLiteral("LAND"));
  land->SetDataSet(cds);
  cds->Open();
  EXPECT_FALSE(cds->DefaultFields());
  cds->SetRecNo(2);
  // Row 2 is Bonn, so LAND is NRW; row 1's Köln has no match, so LAND is null; a lookup field
  // cannot be modified.
  EXPECT_EQ(land->AsString(), QStringLiteral("NRW"));
  cds->First();
  EXPECT_TRUE(land->IsNull());
  EXPECT_FALSE(land->CanModify());
}

TEST_F(DataSetFixture, BookmarksSurviveSortingAndFailAfterDelete) {
  TClientDataSet *cds = open();
  cds->SetRecNo(2);
  const TBookmark mueller = cds->GetBookmark();
  // Sorting by ort gives Aachen, Bonn, Köln, köln, with the upper-case K before the lower-case k.
  cds->SetIndexFieldNames(QStringLiteral("ort"));
  EXPECT_EQ(ids(cds), (QList<int>{4, 2, 1, 3})) << "Aachen, Bonn, Köln, köln";
  cds->First();
  cds->GotoBookmark(mueller);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Müller"));
  // Deleting the bookmarked row makes the bookmark invalid, and going to it then throws.
  cds->Delete();
  EXPECT_FALSE(cds->BookmarkValid(mueller));
  EXPECT_THROW(cds->GotoBookmark(mueller), EDatabaseError);
  // Sorted by betrag: row 3 (NULL) comes first, then -5 and 10.5; row 2 is already deleted.
  cds->SetIndexFieldNames(QStringLiteral("betrag"));
  EXPECT_EQ(ids(cds), (QList<int>{3, 4, 1})) << "NULL first, then by number";
  // The new row with betrag 0 belongs between -5 and 10.5, so it shows as row 3 of the sorted view
  // after Post.
  cds->Append();
  cds->FieldByName(QStringLiteral("id"))->SetAsInteger(9);
  cds->FieldByName(QStringLiteral("betrag"))->SetAsFloat(0);
  cds->Post();
  EXPECT_EQ(ids(cds), (QList<int>{3, 4, 9, 1})) << "a posted row takes its place in the order";
  EXPECT_EQ(cds->RecNo(), 3);
}

TEST_F(DataSetFixture, InsertGoesBeforeTheCurrentRow) {
  TClientDataSet *cds = open();
  cds->SetRecNo(2);
  // Insert puts the new row before the current row 2 in the unsorted view.
  cds->Insert();
  cds->FieldByName(QStringLiteral("id"))->SetAsInteger(7);
  cds->Post();
  EXPECT_EQ(ids(cds), (QList<int>{1, 7, 2, 3, 4}));
}

TEST_F(DataSetFixture, DataSourcesHearNothingWhileControlsAreDisabled) {
  TClientDataSet *cds = open();
  TDataSource source;
  source.SetDataSet(cds);
  int changes = 0, states = 0;
  source.OnDataChange = [&](TDataSource *, TField *) { ++changes; };
  source.OnStateChange = [&](TDataSource *) { ++states; };
  // One scroll gives one data change.
  cds->Next();
  EXPECT_EQ(changes, 1);
  // DisableControls nests, so two calls need two EnableControls.
  cds->DisableControls();
  cds->DisableControls();
  cds->Next();
  // The Next and the Edit made while disabled send no data change, but the switch into edit mode
  // still counts as one state change.
  cds->Edit();
  EXPECT_TRUE(cds->ControlsDisabled());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(states, 1) << "state changes still reach the source";
  cds->EnableControls();
  EXPECT_EQ(changes, 1);
  cds->EnableControls();
  // The pending data change arrives once, only when the outer EnableControls is called.
  EXPECT_EQ(changes, 2) << "one change when the last EnableControls comes";
  EXPECT_EQ(source.State(), dsEdit);
  // A disabled source reports dsInactive even though the dataset is still in edit mode.
  source.SetEnabled(false);
  EXPECT_EQ(source.State(), dsInactive);
  // Deleting the dataset clears the source's DataSet pointer.
  delete cds;
  EXPECT_EQ(source.DataSet(), nullptr);
}

}  // namespace

namespace {

TEST_F(DataSetFixture, CalculatedFieldsFollowTheCurrentRow) {
  auto *cds = new TClientDataSet(&owner);
  cds->SetRemoteServer(&server);
  cds->SetProviderName(QStringLiteral("p0"));
  cds->SetCommandText(QStringLiteral("select id, name from kunden order by id"));
  // Persistent fields for the two selected columns, plus the calculated LABEL.
  for (const char *name : {"ID", "NAME"}) {
    auto *field = new TStringField(cds);
    field->SetFieldName(QString::fromLatin1(name));
    field->SetDataSet(cds);
  }
  auto *label = new TStringField(cds);
  label->SetFieldName(QStringLiteral("LABEL"));
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(cds);
  // Builds LABEL from ID and NAME; the checks below expect it to be recomputed on Open, on
  // scrolling and after Post.
  cds->OnCalcFields = [](TDataSet *d) {
    d->FieldByName(QStringLiteral("LABEL"))
        ->SetAsString(d->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('-') +
                      d->FieldByName(QStringLiteral("NAME"))->AsString());
  };
  cds->Open();
  EXPECT_EQ(label->AsString(), QStringLiteral("1-Meier"));
  cds->Last();
  EXPECT_EQ(label->AsString(), QStringLiteral("4-Schulz"));
  cds->Edit();
  cds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Schulze"));
  cds->Post();
  EXPECT_EQ(label->AsString(), QStringLiteral("4-Schulze"));
}

TEST_F(DataSetFixture, PostErrorsReachOnPostError) {
  TClientDataSet *cds = open();
  cds->FieldByName(QStringLiteral("id"))->SetRequired(true);
  int calls = 0;
  cds->OnPostError = [&](TDataSet *d, const EDatabaseError &e, TDataAction &action) {
    EXPECT_EQ(e.Message(), QStringLiteral("Field 'ID' must have a value"));
    // The first call supplies the missing id and asks for a retry, so the first Post succeeds and
    // adds row 5.
    if (++calls == 1) {
      d->FieldByName(QStringLiteral("id"))->SetAsInteger(8);
      action = daRetry;
    } else {
      // The second call aborts: Post throws EAbort and the row stays in insert mode.
      action = daAbort;
    }
  };
  cds->Append();
  cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
  cds->Post();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cds->RecordCount(), 5);
  cds->Append();
  cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Noch einer"));
  EXPECT_THROW(cds->Post(), EAbort);
  EXPECT_EQ(cds->State(), dsInsert);
  cds->Cancel();
  // The posted row 8 is still in the change log, so Refresh is refused.
  EXPECT_THROW(cds->Refresh(), EDatabaseError) << "logged changes are in the way";
}

}  // namespace
