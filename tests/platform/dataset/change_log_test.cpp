// The change log of a client dataset: its Delta with old and new values,
// CancelUpdates, RevertRecord and MergeChangeLog.
#include "dataset_fixture.h"

namespace {

// Fixture that adds a fixed set of logged changes and a way to print a Variant, so that
// "unassigned" and "null" compare as different strings.
class ChangeLog : public DataSetFixture {
 protected:
  // Edits row 2, deletes row 4, appends row 5, and edits the appended row.
  TClientDataSet *changed() {
    // The fixture's rows are ids 1 to 4, with ort Köln, Bonn, köln and Aachen.
    TClientDataSet *cds = open();
    cds->Locate(QStringLiteral("id"), 2, {});
    cds->Edit();
    cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Berlin"));
    cds->Post();
    // A second edit of the same row: the test below expects one modified entry for row 2, with the
    // old value as read (Bonn) and only the last new value (Bremen).
    cds->Edit();
    cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Bremen"));
    cds->Post();
    cds->Locate(QStringLiteral("id"), 4, {});
    cds->Delete();
    cds->Append();
    cds->FieldByName(QStringLiteral("id"))->SetAsInteger(5);
    cds->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Neu"));
    cds->Post();
    // Editing a row that was appended earlier keeps it a single inserted entry in the Delta, not
    // an extra modified one.
    cds->Edit();
    cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Essen"));
    cds->Post();
    return cds;
  }

  // IsEmpty is checked before IsNull, so an unassigned value (a field the Delta row did not
  // change, such as name of row 2) reads "<unassigned>" and a real null reads "<null>".
  static QString text(const Variant &v) {
    if (v.IsEmpty()) return QStringLiteral("<unassigned>");
    if (v.IsNull()) return QStringLiteral("<null>");
    return v.ToString();
  }
};

TEST_F(ChangeLog, DeltaShowsEachChangedRowOnceWithOldAndNewValues) {
  TClientDataSet *cds = changed();
  // Six changing calls in changed(), but the count is per row: modified 2, deleted 4 and inserted
  // 5 make 3.
  EXPECT_EQ(cds->ChangeCount(), 3);
  TDataSet *delta = cds->Delta();
  ASSERT_EQ(delta->RecordCount(), 3);
  TField *id = delta->FieldByName(QStringLiteral("id"));
  TField *ort = delta->FieldByName(QStringLiteral("ort"));
  TField *name = delta->FieldByName(QStringLiteral("name"));
  struct Row {
    TUpdateStatus status;
    int id;
    QString oldOrt, newOrt, newName;
  };
  // The expected order is modified, deleted, inserted, which is also the order in which changed()
  // first touched rows 2, 4 and 5.
  const QList<Row> expected = {
      {usModified, 2, QStringLiteral("Bonn"), QStringLiteral("Bremen"), QStringLiteral("<unassigned>")},
      {usDeleted, 4, QStringLiteral("Aachen"), QStringLiteral("<unassigned>"), QStringLiteral("<unassigned>")},
      {usInserted, 5, QStringLiteral("<unassigned>"), QStringLiteral("Essen"), QStringLiteral("Neu")},
  };
  int r = 0;
  // r advances together with Next, so expected[r] pairs with the current Delta row, and the ASSERT
  // on RecordCount keeps r inside the list.
  for (delta->First(); !delta->Eof(); delta->Next(), ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(delta->UpdateStatus(), expected[r].status);
    EXPECT_EQ(id->AsInteger(), expected[r].id);
    EXPECT_EQ(text(ort->OldValue()), expected[r].oldOrt);
    EXPECT_EQ(text(ort->NewValue()), expected[r].newOrt);
    EXPECT_EQ(text(name->NewValue()), expected[r].newName);
  }
  // The client dataset itself: the values as read once, the current value.
  cds->Locate(QStringLiteral("id"), 2, {});
  // On the dataset itself, OldValue is the value as read from the provider, not the intermediate
  // Berlin.
  EXPECT_EQ(cds->UpdateStatus(), usModified);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->OldValue().ToString(), QStringLiteral("Bonn"));
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->NewValue().ToString(), QStringLiteral("Bremen"));
}

TEST_F(ChangeLog, CancelUpdatesBringsEveryRowBack) {
  TClientDataSet *cds = changed();
  // All three changes are discarded: deleted row 4 comes back, appended row 5 goes, and row 2
  // returns to Bonn.
  cds->CancelUpdates();
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(ids(cds), (QList<int>{1, 2, 3, 4}));
  cds->Locate(QStringLiteral("id"), 2, {});
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->AsString(), QStringLiteral("Bonn"));
}

TEST_F(ChangeLog, RevertRecordUndoesOnlyTheCurrentRow) {
  TClientDataSet *cds = changed();
  cds->Locate(QStringLiteral("id"), 5, {});
  // Reverting the inserted row removes it, and row 4 is still deleted, so only 1, 2 and 3 remain.
  cds->RevertRecord();
  EXPECT_EQ(ids(cds), (QList<int>{1, 2, 3}));
  cds->Locate(QStringLiteral("id"), 2, {});
  cds->RevertRecord();
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->AsString(), QStringLiteral("Bonn"));
  // After reverting row 2, the only entry left in the log is the deletion of row 4.
  EXPECT_EQ(cds->ChangeCount(), 1) << "the deletion stays";
}

TEST_F(ChangeLog, MergeChangeLogMakesTheCurrentRowsTheOriginals) {
  TClientDataSet *cds = changed();
  // The merge empties the log and makes the current rows, 1, 2, 3 and 5, the new originals.
  cds->MergeChangeLog();
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(ids(cds), (QList<int>{1, 2, 3, 5}));
  cds->Locate(QStringLiteral("id"), 2, {});
  EXPECT_EQ(cds->UpdateStatus(), usUnmodified);
  EXPECT_EQ(cds->FieldByName(QStringLiteral("ort"))->OldValue().ToString(), QStringLiteral("Bremen"));
  // With an empty log, CancelUpdates has nothing to undo, so row 4 stays gone and row 5 stays.
  cds->CancelUpdates();
  EXPECT_EQ(ids(cds), (QList<int>{1, 2, 3, 5}));
}

TEST_F(ChangeLog, RowsThatEndAsTheyBeganLeaveNoTrace) {
  TClientDataSet *cds = open();
  cds->Append();
  cds->FieldByName(QStringLiteral("id"))->SetAsInteger(6);
  cds->Post();
  // Appending id 6 and deleting it again cancels out, leaving no log entry.
  cds->Delete();  // an inserted row that is deleted again
  cds->First();
  cds->Edit();
  cds->Post();  // an edit that changed nothing
  // With logging switched off, the following edit to Trier is not recorded.
  cds->SetLogChanges(false);
  cds->Edit();
  cds->FieldByName(QStringLiteral("ort"))->SetAsString(QStringLiteral("Trier"));
  cds->Post();
  // Neither the insert-delete pair, nor the empty edit, nor the unlogged edit counts.
  EXPECT_EQ(cds->ChangeCount(), 0);
  EXPECT_EQ(cds->Delta()->RecordCount(), 0);
}

TEST_F(ChangeLog, EmptyDataSetAndCreateDataSetWorkWithoutAProvider) {
  // No remote server or provider is set, so the dataset only exists in memory.
  TClientDataSet mem;
  mem.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
  mem.FieldDefs().Add(QStringLiteral("N"), ftInteger);
  // CreateDataSet builds an empty, open dataset from the two FieldDefs.
  mem.CreateDataSet();
  for (int i = 0; i < 3; ++i) {
    mem.Append();
    mem.FieldByName(QStringLiteral("N"))->SetAsInteger(i);
    mem.Post();
  }
  EXPECT_EQ(mem.RecordCount(), 3);
  // Rows appended to an in-memory dataset are logged like any others: three appends, three
  // changes.
  EXPECT_EQ(mem.ChangeCount(), 3);
  // EmptyDataSet drops the rows and the change log together, and the dataset stays active.
  mem.EmptyDataSet();
  EXPECT_TRUE(mem.Active());
  EXPECT_EQ(mem.RecordCount(), 0);
  EXPECT_EQ(mem.ChangeCount(), 0);
  // With an empty log, ApplyUpdates returns 0 without needing a provider, but once a change is
  // logged it throws.
  EXPECT_EQ(mem.ApplyUpdates(-1), 0) << "nothing to send";
  mem.Append();
  mem.FieldByName(QStringLiteral("N"))->SetAsInteger(7);
  mem.Post();
  EXPECT_THROW(mem.ApplyUpdates(-1), EDatabaseError) << "no provider to send it to";
}

}  // namespace
