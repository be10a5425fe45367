// The provider against the embedded engine: field types from the columns,
// and saving inserts, updates and deletes with reconciling of the rows the
// database refuses.
#include "dataset_fixture.h"

namespace {

// One column type: the type as declared in CREATE TABLE, the field class, data type and size the
// opened dataset is expected to give it.
struct TypeCase {
  const char *declared;
  const char *className;
  TFieldType type;
  int size;
};

class FieldTypes : public DataSetFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FieldTypes, FollowTheDeclaredColumnType) {
  // Each case creates its own one-column table and reads it back through the fixture's open
  // helper.
  exec(QStringLiteral("CREATE TABLE typen (c %1)").arg(QString::fromLatin1(GetParam().declared)).toUtf8().constData());
  TClientDataSet *cds = open(QStringLiteral("select c from typen"));
  TField *field = cds->FieldByName(QStringLiteral("C"));
  EXPECT_EQ(field->ClassName(), QString::fromLatin1(GetParam().className));
  EXPECT_EQ(field->DataType(), GetParam().type);
  EXPECT_EQ(field->Size(), GetParam().size);
}

// NUMBER with scale 0 maps by precision: 4 or 10 gives an integer field, 12 or a plain INTEGER a
// large integer; scale 2 or no precision gives a float; VARCHAR2 keeps its length, and RAW(16)
// becomes a string of size 32, two hex digits per byte as the next test reads them.
INSTANTIATE_TEST_SUITE_P(Columns, FieldTypes,
                         ::testing::Values(TypeCase{"NUMBER(10,0)", "TIntegerField", ftInteger, 0},
                                           TypeCase{"NUMBER(4)", "TIntegerField", ftInteger, 0},
                                           TypeCase{"NUMBER(12,0)", "TLargeintField", ftLargeint, 0},
                                           TypeCase{"INTEGER", "TLargeintField", ftLargeint, 0},
                                           TypeCase{"NUMBER(12,2)", "TFloatField", ftFloat, 0},
                                           TypeCase{"NUMBER", "TFloatField", ftFloat, 0},
                                           TypeCase{"VARCHAR2(40)", "TStringField", ftString, 40},
                                           TypeCase{"DATE", "TDateTimeField", ftDateTime, 0},
                                           TypeCase{"CLOB", "TMemoField", ftMemo, 0},
                                           TypeCase{"BLOB", "TBlobField", ftBlob, 0},
                                           TypeCase{"RAW(16)", "TStringField", ftString, 32}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST_F(DataSetFixture, RawColumnsReadAsHexDigits) {
  exec("CREATE TABLE roh (r RAW(4))");
  auto statement = db.prepare(QStringLiteral("INSERT INTO roh VALUES (:r)"));
  // The value is bound by position 0 although the statement names :r; the bytes include a zero and
  // high bytes, and the expected text is their uppercase hex digits.
  statement->bindValue(0, DbValue(QByteArray("\x00\xab\x10\xff", 4)));
  ASSERT_TRUE(statement->execute());
  TClientDataSet *cds = open(QStringLiteral("select r from roh"));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("R"))->AsString(), QStringLiteral("00AB10FF"));
}

// Fixture for saving: builds a standard set of pending changes, renders the table as one string
// and records reconcile calls.
class Save : public DataSetFixture {
 protected:
  // Inserts 5, changes 2 and deletes 4.
  TClientDataSet *threeChanges() {
    TClientDataSet *cds = open();
    cds->Append();
    cds->FieldByName(QStringLiteral("id"))->SetAsInteger(5);
    cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
    // The date goes in as German text and comes back from the database in ISO form, as
    // InsertUpdateAndDeleteReachTheTable checks.
    cds->FieldByName(QStringLiteral("seit"))->SetAsString(QStringLiteral("03.03.2024 12:00:00"));
    cds->Post();
    cds->Locate(QStringLiteral("id"), 2, {});
    cds->Edit();
    cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Berlin"));
    cds->Post();
    cds->Locate(QStringLiteral("id"), 4, {});
    // After this the change log holds three entries, which
    // WithMaxErrorsZeroOneFailureUndoesEverything relies on.
    cds->Delete();
    return cds;
  }

  // Renders every row as id:name:ort in id order, with "-" for a null ort, so one comparison
  // checks the whole table.
  QString table() { return scalar("select group_concat(id || ':' || name || ':' || nvl(ort, '-'), ' ') from (select * from kunden order by id)"); }

  // Reconcile calls as "kind:message".
  QStringList reconciled;
  // Builds a reconcile handler that appends "kind:message" to reconciled and answers with the
  // fixed action; it captures this, so it must not outlive the fixture.
  TReconcileErrorEvent recorder(TReconcileAction answer) {
    return [this, answer](TDataSet *, const EReconcileError &e, TUpdateKind kind, TReconcileAction &action) {
      reconciled.append(QString::number(kind) + QLatin1Char(':') + e.Message());
      action = answer;
    };
  }
};

// ApplyUpdates returns the number of refused rows; with none, the log empties, row 2 has moved,
// row 4 is gone, row 5 has a null ort, and the save leaves no transaction open.
TEST_F(Save, InsertUpdateAndDeleteReachTheTable) {
  TClientDataSet *cds = threeChanges();
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(table(), QStringLiteral("1:Meier:Köln 2:Müller:Berlin 3:Schmidt:köln 5:Neu:-"));
  EXPECT_EQ(scalar("select seit from kunden where id = 5"), QStringLiteral("2024-03-03 12:00:00"));
  EXPECT_FALSE(db.inTransaction());
}

TEST_F(Save, AnInsertLeavesNullColumnsToTheirDefaultsUnlessFlagged) {
  exec("CREATE TABLE vorgabe (id NUMBER(5) PRIMARY KEY, a NUMBER(3) DEFAULT 0, b NUMBER(3) DEFAULT 0)");
  TClientDataSet *cds = open(QStringLiteral("select * from vorgabe"));
  // Only a is flagged pfInsertNull, so the insert writes NULL into a but leaves b out, letting its
  // default of 0 apply: the result is "- 0".
  cds->FieldByName(QStringLiteral("a"))->SetProviderFlags({pfInUpdate, pfInWhere, pfInsertNull});
  cds->Append();
  cds->FieldByName(QStringLiteral("id"))->SetAsInteger(1);
  cds->Post();
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(scalar("select nvl(to_char(a), '-') || ' ' || nvl(to_char(b), '-') from vorgabe"), QStringLiteral("- 0"));
}

TEST_F(Save, AnUpdateWritesOnlyTheChangedColumns) {
  TClientDataSet *cds = open();
  // The save still succeeds and keeps the other change to ort, so an update neither writes nor
  // depends on a column the client did not change.
  exec("UPDATE kunden SET ort = 'Andernorts' WHERE id = 1");  // someone else's change
  cds->Edit();
  cds->FieldByName(QStringLiteral("betrag"))->SetAsFloat(99.5);
  cds->Post();
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(scalar("select ort || ' ' || betrag from kunden where id = 1"), QStringLiteral("Andernorts 99.5"));
}

// The renamed insert breaks the unique name held by row 1; it is reconciled once with kind 1 and
// the insert's message, while the update of row 2 and the delete of row 4 commit.
TEST_F(Save, AUniqueViolationIsReconciledOnceWhileTheOtherRowsCommit) {
  TClientDataSet *cds = threeChanges();
  cds->Locate(QStringLiteral("id"), 5, {});
  cds->Edit();
  cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Meier"));  // taken by row 1
  cds->Post();
  cds->OnReconcileError = recorder(raSkip);
  EXPECT_EQ(cds->ApplyUpdates(-1), 1);
  ASSERT_EQ(reconciled.size(), 1);
  EXPECT_TRUE(reconciled[0].startsWith(QStringLiteral("1:ORA-00001"))) << reconciled[0].toStdString();
  EXPECT_EQ(table(), QStringLiteral("1:Meier:Köln 2:Müller:Berlin 3:Schmidt:köln"));
  // A skipped row keeps its place in the log with its original status, so a corrected value is
  // saved by the next ApplyUpdates.
  EXPECT_EQ(cds->ChangeCount(), 1) << "the refused insert stays in the log";
  cds->Locate(QStringLiteral("id"), 5, {});
  EXPECT_EQ(cds->UpdateStatus(), usInserted);
  // Corrected, the next save takes it.
  cds->Edit();
  cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neumann"));
  cds->Post();
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(scalar("select name from kunden where id = 5"), QStringLiteral("Neumann"));
}

TEST_F(Save, WithMaxErrorsZeroOneFailureUndoesEverything) {
  TClientDataSet *cds = threeChanges();
  // Deleting row 4 behind the client's back makes its delete find nothing; with MaxErrors 0 that
  // single failure rolls back all three changes, leaves the table as it was and keeps all three in
  // the log.
  exec("DELETE FROM kunden WHERE id = 4");  // the delete will find nothing
  const QString before = table();
  cds->OnReconcileError = recorder(raSkip);
  EXPECT_EQ(cds->ApplyUpdates(0), 1);
  EXPECT_EQ(table(), before);
  EXPECT_EQ(cds->ChangeCount(), 3);
}

// One reconcile answer and its expected result on the client: the ort of row 2, or "gone" when the
// row left, and the changes still pending.
struct ActionCase {
  const char *name;
  TReconcileAction action;
  const char *ortAfter;   // the client's row 2 afterwards, "gone" when it left
  int changesAfter;
};

class ReconcileActions : public Save, public ::testing::WithParamInterface<ActionCase> {};

// Row 2 is changed here and, meanwhile, in the database.
TEST_P(ReconcileActions, AreCarriedOutOnTheClientRow) {
  TClientDataSet *cds = open();
  cds->Locate(QStringLiteral("id"), 2, {});
  cds->Edit();
  cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Berlin"));
  cds->Post();
  exec("UPDATE kunden SET ort = 'Hamburg' WHERE id = 2");
  // The key now names no row: the update finds nothing.
  exec("UPDATE kunden SET id = 20 WHERE id = 2");
  cds->OnReconcileError = [&](TDataSet *delta, const EReconcileError &e, TUpdateKind kind, TReconcileAction &action) {
    EXPECT_EQ(e.Message(), QStringLiteral("Datensatz nicht gefunden oder von einem anderen Benutzer geändert"));
    EXPECT_EQ(kind, ukModify);
    TField *ort = delta->FieldByName(QStringLiteral("ort"));
    EXPECT_EQ(ort->OldValue().ToString(), QStringLiteral("Bonn"));
    EXPECT_EQ(ort->NewValue().ToString(), QStringLiteral("Berlin"));
    EXPECT_TRUE(ort->CurValue().IsEmpty()) << "the database has no row of that key";
    // Only raCorrect writes a new value into the delta; the others answer with the bare action.
    if (GetParam().action == raCorrect) ort->SetNewValue(Variant("Potsdam"));
    action = GetParam().action;
  };
  EXPECT_EQ(cds->ApplyUpdates(-1), 1);
  EXPECT_EQ(cds->ChangeCount(), GetParam().changesAfter);
  const bool found = cds->Locate(QStringLiteral("id"), 2, {});
  EXPECT_EQ(found ? cds->FieldByName(QStringLiteral("ort"))->AsString() : QStringLiteral("gone"),
            QString::fromLatin1(GetParam().ortAfter));
}

// Skip and Abort keep Berlin pending; Cancel reverts to Bonn and drops the change; Correct keeps
// Potsdam pending; Merge, with no database row, behaves like Skip; Refresh, with none, removes the
// client row and its change.
INSTANTIATE_TEST_SUITE_P(Actions, ReconcileActions,
                         ::testing::Values(ActionCase{"Skip", raSkip, "Berlin", 1},
                                           ActionCase{"Abort", raAbort, "Berlin", 1},
                                           ActionCase{"Cancel", raCancel, "Bonn", 0},
                                           ActionCase{"Correct", raCorrect, "Potsdam", 1},
                                           ActionCase{"MergeWithoutARow", raMerge, "Berlin", 1},
                                           ActionCase{"RefreshWithoutARow", raRefresh, "gone", 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Save, MergeAndRefreshTakeTheDatabaseRow) {
  // Each pass resets row 2 to Bonn and 20, opens a fresh dataset and deletes it at the end, so the
  // two actions do not see each other's state.
  for (const TReconcileAction action : {raMerge, raRefresh}) {
    SCOPED_TRACE(int(action));
    exec("UPDATE kunden SET ort = 'Bonn', betrag = 20 WHERE id = 2");
    TClientDataSet *cds = open();
    cds->Locate(QStringLiteral("id"), 2, {});
    cds->Edit();
    cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Berlin"));
    cds->Post();
    // Changing betrag after the client read it makes the database row differ from the client's old
    // values: 77 against 20.
    exec("UPDATE kunden SET betrag = 77 WHERE id = 2");
    // A save hook that refuses the row, so the database row is read back.
    provider->BeforeUpdateRecord = [](TDataSetProvider *, TDataSet *, TDataSet *delta, TUpdateKind, bool &) {
      EXPECT_EQ(delta->FieldByName(QStringLiteral("ort"))->NewValue().ToString(), QStringLiteral("Berlin"));
      throw EDatabaseError(QStringLiteral("ORA-20001: abgelehnt"));
    };
    cds->OnReconcileError = [&](TDataSet *delta, const EReconcileError &, TUpdateKind, TReconcileAction &a) {
      EXPECT_EQ(delta->FieldByName(QStringLiteral("betrag"))->CurValue().ToDouble(), 77.0);
      a = action;
    };
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    provider->BeforeUpdateRecord = nullptr;
    cds->Locate(QStringLiteral("id"), 2, {});
    // Merge keeps the client's Berlin but takes 77 as the old value, leaving the change pending
    // against the current row; Refresh replaces the row with the database's, Bonn and 77, and
    // drops the change.
    if (action == raMerge) {
      EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->AsString(), QStringLiteral("Berlin"));
      EXPECT_EQ(cds->FieldByName(QStringLiteral("betrag"))->OldValue().ToDouble(), 77.0);
      EXPECT_EQ(cds->ChangeCount(), 1);
    } else {
      EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->AsString(), QStringLiteral("Bonn"));
      EXPECT_EQ(cds->FieldByName(QStringLiteral("betrag"))->AsFloat(), 77.0);
      EXPECT_EQ(cds->ChangeCount(), 0);
    }
    delete cds;
  }
}

TEST_F(Save, TheUpdateHookChangesFlagsAndValuesOrTakesTheRow) {
  TClientDataSet *cds = threeChanges();
  QStringList kinds;
  // The hook is called once per row, in the order insert, modify, delete (kinds 1, 0, 2), with the
  // fixture's query as source.
  provider->BeforeUpdateRecord = [&](TDataSetProvider *, TDataSet *source, TDataSet *delta, TUpdateKind kind,
                                     bool &applied) {
    EXPECT_EQ(source, query);
    kinds.append(QString::number(kind));
    if (kind == ukInsert) {
      delta->Edit();
      delta->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("vom Hook"));
      // Marking betrag read-only in the hook leaves it out of the insert, so the client's value of
      // 1 never arrives and the column is null.
      delta->FieldByName(QStringLiteral("betrag"))->SetReadOnly(true);
    }
    // Setting applied skips the provider's own delete: row 4 stays in the table, yet the change
    // leaves the log.
    if (kind == ukDelete) applied = true;  // the hook saved it itself
  };
  cds->Locate(QStringLiteral("id"), 5, {});
  cds->Edit();
  cds->FieldByName(QStringLiteral("betrag"))->SetAsFloat(1);
  cds->Post();
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(kinds.join(u','), QStringLiteral("1,0,2"));
  EXPECT_EQ(scalar("select ort || '/' || nvl(betrag, -1) from kunden where id = 5"), QStringLiteral("vom Hook/-1"));
  EXPECT_EQ(scalar("select count(*) from kunden where id = 4"), QStringLiteral("1"));
  EXPECT_EQ(cds->ChangeCount(), 0);
}

TEST_F(Save, InsideAnOpenTransactionItsOwnerDecides) {
  TClientDataSet *cds = threeChanges();
  ASSERT_TRUE(db.beginTransaction());
  // ApplyUpdates does not commit an outer transaction it did not start; the owner's rollback
  // restores the table as it was before the three changes.
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_TRUE(db.inTransaction()) << "the owner commits";
  ASSERT_TRUE(db.rollback());
  EXPECT_EQ(table(), QStringLiteral("1:Meier:Köln 2:Müller:Bonn 3:Schmidt:köln 4:Schulz:Aachen"));

  // A refused save under MaxErrors 0 undoes its own rows only.
  cds->CancelUpdates();
  ASSERT_TRUE(db.beginTransaction());
  exec("INSERT INTO kunden (id, name) VALUES (9, 'Vorher')");
  TClientDataSet *second = threeChanges();
  // Row 9 is inserted by the owner before the save and row 4 removed so the save's delete fails;
  // under MaxErrors 0 the save undoes only its own rows, leaving row 9 for the owner's commit.
  exec("DELETE FROM kunden WHERE id = 4");
  EXPECT_EQ(second->ApplyUpdates(0), 1);
  EXPECT_TRUE(db.inTransaction());
  ASSERT_TRUE(db.commit());
  EXPECT_EQ(table(), QStringLiteral("1:Meier:Köln 2:Müller:Bonn 3:Schmidt:köln 9:Vorher:-"));
}

TEST_F(Save, LongTextsAndBinaryBytesTravelWhole) {
  TClientDataSet *cds = open();
  QString memo;
  // The memo grows past 4000 characters of non-ASCII text and CRLF line ends; the bytes hold
  // zeros, a high byte and a long run of zeros before "Ende", and both must round-trip exactly.
  for (int i = 0; memo.size() <= 4000; ++i) memo += QStringLiteral("Zeile %1 mit Ümläuten ✓\r\n").arg(i);
  QByteArray bytes("\x00\x01\x00\xff\x00", 5);
  bytes += QByteArray(70000, '\0');
  bytes += "Ende";
  cds->Edit();
  cds->FieldByName(QStringLiteral("notiz"))->SetAsString(memo);
  cds->FieldByName(QStringLiteral("bild"))->SetAsBytes(bytes);
  cds->Post();
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  TClientDataSet *again = open();
  EXPECT_EQ(again->FieldByName(QStringLiteral("notiz"))->AsString(), memo);
  EXPECT_EQ(again->FieldByName(QStringLiteral("bild"))->AsBytes(), bytes);
  EXPECT_EQ(static_cast<TBlobField *>(again->FieldByName(QStringLiteral("bild")))->BlobSize(), bytes.size());
  // A memo field shows "(MEMO)" as its display text instead of its content.
  EXPECT_EQ(again->FieldByName(QStringLiteral("notiz"))->DisplayText(), QStringLiteral("(MEMO)"));
}

TEST_F(Save, KeysComeFromTheQueryAndAreRequiredForUpdates) {
  // A plain query finds the key in the data dictionary; a table without one
  // cannot be saved until a field is flagged as key.
  exec("CREATE TABLE notizen (nr NUMBER(10,0), text VARCHAR2(40))");
  exec("INSERT INTO notizen (nr, text) VALUES (1, 'alt')");
  auto *plain = new TDriverQuery(&owner);
  plain->SetConnection(&db);
  // The provider now works through a fresh query with no key information of its own, so the keys
  // below come from the database's data dictionary.
  provider->SetDataSet(plain);

  TClientDataSet *keyed = open();
  keyed->Edit();
  keyed->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Trier"));
  keyed->Post();
  EXPECT_EQ(keyed->ApplyUpdates(-1), 0);
  EXPECT_EQ(scalar("select ort from kunden where id = 1"), QStringLiteral("Trier"));

  TClientDataSet *cds = open(QStringLiteral("select * from notizen"));
  cds->Edit();
  cds->FieldByName(QStringLiteral("text"))->SetAsString(QStringLiteral("neu"));
  cds->Post();
  cds->OnReconcileError = recorder(raSkip);
  // notizen has no primary key, so the update is refused with kind 0 and the message naming the
  // table; after skipping, the change stays in the log.
  EXPECT_EQ(cds->ApplyUpdates(-1), 1);
  ASSERT_EQ(reconciled.size(), 1);
  EXPECT_EQ(reconciled[0], QStringLiteral("0:Keine Schlüsselfelder für das Speichern in notizen bekannt"));
  // Flagging nr as key is enough for the pending change to be saved on the next call.
  cds->FieldByName(QStringLiteral("nr"))->SetProviderFlags({pfInUpdate, pfInWhere, pfInKey});
  EXPECT_EQ(cds->ApplyUpdates(-1), 0);
  EXPECT_EQ(scalar("select text from notizen where nr = 1"), QStringLiteral("neu"));
}

TEST_F(DataSetFixture, ParametersOfTheClientReachTheQuery) {
  auto *cds = new TClientDataSet(&owner);
  cds->SetRemoteServer(&server);
  cds->SetProviderName(QStringLiteral("P0"));
  cds->SetCommandText(QStringLiteral("select * from kunden where ort = :ort"));
  // The client's parameter is passed to the provider's query by name; OnGetData sees the one
  // matching row before it is sent, and the provider closes its query afterwards.
  cds->Params().CreateParam(ftString, QStringLiteral("ort")).SetAsString(QStringLiteral("Bonn"));
  int delivered = -1;
  provider->OnGetData = [&](TDataSetProvider *, TDataSet *data) { delivered = data->RecordCount(); };
  cds->Open();
  EXPECT_EQ(cds->RecordCount(), 1);
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(cds->DeliveredRecordCount(), 1);
  EXPECT_FALSE(query->Active()) << "the provider closes its query";
}

}  // namespace
