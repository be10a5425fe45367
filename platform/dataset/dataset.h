// TDataSet: the in-memory dataset that every dataset of the platform builds
// on. It holds its rows compactly (one packed buffer per row, see
// record_store.h), shows them through a cursor in a view that a filter and
// a sort order select, keeps the fields, the states and the events, and
// optionally a change log of the rows since the last save.
//
// States: dsInactive (closed) -> Open -> dsBrowse; Edit -> dsEdit;
// Append/Insert -> dsInsert; Post or Cancel -> dsBrowse; Close -> dsInactive.
// Operations that need an open dataset raise EDatabaseError "Cannot perform
// this operation on a closed dataset"; Post outside edit or insert raises
// "Dataset not in edit or insert mode". Navigation posts a pending edit
// first (CheckBrowseMode).
//
// Subclasses fill the rows in InternalOpen (TClientDataSet through its
// provider or its field definitions, TDriverQuery from a statement) and
// may override the Do* hooks, which run the events; an override calls the
// base to keep the event.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/dataset/dataset_types.h"
#include "platform/dataset/field.h"
#include "platform/variant.h"

class TDataSet;
class TDataSource;
class RecordStore;
class RowWriter;
struct Cell;
struct DataSetCursor;

using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;

enum TDataAction { daFail, daAbort, daRetry };
using TDataSetErrorEvent =
    std::function<void(TDataSet *dataSet, const EDatabaseError &e, TDataAction &action)>;

// The values searched by Locate, Lookup and FindKey: one per key field.
// A single value converts implicitly, so Locate("ID", "4711", {}) works.
class TKeyValues {
 public:
  TKeyValues() = default;
  TKeyValues(const Variant &v) : values_{v} {}
  TKeyValues(const QString &v) : values_{Variant(v)} {}
  TKeyValues(const char *v) : values_{Variant(v)} {}
  TKeyValues(int v) : values_{Variant(v)} {}
  TKeyValues(qint64 v) : values_{Variant(v)} {}
  TKeyValues(double v) : values_{Variant(v)} {}
  TKeyValues(bool v) : values_{Variant(v)} {}
  TKeyValues(std::initializer_list<Variant> values) : values_(values) {}
  TKeyValues(std::vector<Variant> values) : values_(std::move(values)) {}

  int Count() const { return int(values_.size()); }
  const Variant &operator[](int i) const { return values_.at(size_t(i)); }
  bool IsSingleText() const { return values_.size() == 1 && values_[0].IsText(); }

 private:
  std::vector<Variant> values_;
};

class TDataSet : public QObject {
  Q_OBJECT

 public:
  explicit TDataSet(QObject *owner = nullptr);
  ~TDataSet() override;

  QString Name() const { return objectName(); }
  // The class name from the meta object ("TClientDataSet").
  QString ClassName() const;

  // ---- Opening and closing ---------------------------------------------
  // Open runs BeforeOpen, fills the rows (InternalOpen), creates the
  // default fields when there are no persistent ones, positions on the
  // first row and runs AfterOpen and AfterScroll. A failure leaves the
  // dataset closed and raises.
  void Open();
  // Close cancels a pending edit, runs BeforeClose, drops the rows (and
  // the change log) and the default fields, and runs AfterClose.
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return state_; }
  // Re-reads the rows where the subclass can (Close and Open, keeping the
  // record number where it still exists).
  virtual void Refresh();

  // ---- Fields ------------------------------------------------------------
  TFields &Fields() { return fields_; }
  const TFields &Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  // Raises EDatabaseError "Field 'X' not found".
  TField *FieldByName(const QString &name) const;
  TField *FindField(const QString &name) const { return fields_.FindField(name); }
  TFieldDefs &FieldDefs() { return fieldDefs_; }
  const TFieldDefs &FieldDefs() const { return fieldDefs_; }
  // True while the fields were made from the definitions at open (and
  // are destroyed at close).
  bool DefaultFields() const { return defaultFields_; }
  Variant FieldValues(const QString &name) const { return FieldByName(name)->AsVariant(); }
  void SetFieldValues(const QString &name, const Variant &value) { FieldByName(name)->SetAsVariant(value); }
  QStringList FieldNames() const;

  // ---- Navigation ----------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by distance rows; answers the rows actually moved.
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // Rows in the view (after the filter); 0 when closed.
  int RecordCount() const;
  // 1-based position in the view; 0 without a current row. Setting moves
  // there (scroll events run).
  int RecNo() const;
  void SetRecNo(int recNo);
  bool IsEmpty() const { return RecordCount() == 0 && state_ != dsInsert; }
  // A one-directional dataset holds only the rows from the current one on:
  // rows the cursor has passed are dropped when more are fetched.
  bool IsUniDirectional() const { return uniDirectional_; }
  // The stored bytes of a data field's text or bytes in the active record
  // without building its value (RowReader::Stored): valid until the
  // dataset moves or changes. False for NULL, for a field that is no data
  // field or holds a number, and while the record is edited.
  bool StoredValue(const TField *field, const char *&data, qsizetype &size, bool &wide) const;

  // Searches the view from the first row for the row whose key fields
  // (";"-separated) hold the key values, and makes it current (scroll
  // events run). loCaseInsensitive compares texts without case,
  // loPartialKey lets a text value match the beginning of the field's text.
  // Numbers compare as numbers, NULL matches Null or an empty value.
  // False and no move when there is none.
  virtual bool Locate(const QString &keyFields, const TKeyValues &keyValues, TLocateOptions options);
  // The result field(s) of the first row with those key values, without
  // moving; Null when none matches. Several result fields (";"-separated)
  // give their texts joined by ";".
  virtual Variant Lookup(const QString &keyFields, const TKeyValues &keyValues, const QString &resultFields);

  // ---- Reading rows without moving ------------------------------------------
  // A field's value and display text (or edit text) in the view row at
  // position (0-based), without moving the cursor and without events: the
  // grids read their rows this way. The current row while it is being
  // edited reads its edit buffer; calculated fields answer the current
  // record's values. Null or empty outside the view.
  Variant ViewRowValue(int position, const TField *field) const;
  QString ViewRowText(int position, const TField *field, bool displayText = true) const;
  bool ViewRowIsNull(int position, const TField *field) const;

  // ---- Bookmarks -----------------------------------------------------------
  // The current row's identity (0 without one).
  TBookmark GetBookmark() const;
  // Makes the row current; raises EDatabaseError "Record not found" when it
  // is gone or filtered out.
  void GotoBookmark(TBookmark bookmark);
  void FreeBookmark(TBookmark) {}
  bool BookmarkValid(TBookmark bookmark) const;
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(TBookmark bookmark) { GotoBookmark(bookmark); }
  // < 0, 0, > 0 by the bookmarks' positions in the view.
  int CompareBookmarks(TBookmark a, TBookmark b) const;

  // ---- Editing ---------------------------------------------------------
  void Append();
  void Insert();
  void Edit();
  // Writes the edit buffer into the row (a required NULL field raises
  // "Field 'X' must have a value"); the row then takes its place in the
  // view by the sort order and the filter.
  void Post();
  void Cancel();
  // Removes the current row (the change log keeps it as deleted).
  void Delete();
  // Posts a pending edit or insert; nothing in browse state.
  void CheckBrowseMode();
  // A field value changed since Edit, Append or Insert.
  bool Modified() const { return modified_; }
  bool CanModify() const { return Active() && !readOnly_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // The current row's state against the last save.
  virtual TUpdateStatus UpdateStatus() const;

  // ---- Controls --------------------------------------------------------
  // Nested: data sources hear nothing until the last EnableControls, which
  // sends one data-set change.
  void DisableControls() { ++disableCount_; }
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ---- Client-side filter ------------------------------------------------
  // Filter is an expression over field names (see filter_expression.h);
  // while Filtered is set only rows for which it and OnFilterRecord hold
  // are in the view. Setting a filter that does not parse raises
  // EDatabaseError "Illegal filter expression" and leaves the previous one.
  QString Filter() const { return filterText_; }
  void SetFilter(const QString &filter);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions options);

  // ---- Data sources ------------------------------------------------------
  // The data sources attached to this dataset (TDataSource::SetDataSet).
  const std::vector<TDataSource *> &DataSources() const { return dataSources_; }

  // ---- Events -------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnPostError;

 protected:
  // Fills FieldDefs and the rows of the store. Raises on failure.
  virtual void InternalOpen() = 0;
  // Drops what InternalOpen built beyond the rows (the base drops those).
  virtual void InternalClose() {}
  // The storage of a new row before OnNewRecord; the base leaves NULLs.
  virtual void InternalInitRecord() {}
  // Rows read as the cursor moves: a subclass that has more rows than it
  // loaded adds the next ones (LoadRow) and answers true; false at the end.
  virtual bool FetchMoreRows() { return false; }

  // The class to create for a field type; DefaultFieldClass by default.
  virtual TFieldClass GetFieldClass(TFieldType type) const;

  // The event hooks. Each runs its event.
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoOnNewRecord();
  virtual void DoOnCalcFields();

  // ---- For subclasses ------------------------------------------------------
  RecordStore &Store() { return *store_; }
  const RecordStore &Store() const { return *store_; }
  // Builds the store's columns from FieldDefs (InternalOpen calls it
  // after filling the definitions, before adding rows).
  void PrepareStore();
  // Whether edits keep the rows' originals and deletions (the change log).
  bool LogChangesEnabled() const { return logChanges_; }
  void SetLogChangesEnabled(bool on) { logChanges_ = on; }
  void SetUniDirectional(bool on) { uniDirectional_ = on; }
  // The sort order of the view: ";"-separated field names, ascending.
  // Raises "Field 'X' not found" for an unknown name.
  void SetSortFields(const QString &names);
  QString SortFields() const { return sortFields_; }
  // Rebuilds the view after the rows changed under it, keeping the current
  // row where it remains.
  void RebuildView();
  // Raises EDatabaseError "Cannot perform this operation on a closed dataset".
  void CheckActive() const;
  // Raises "Cannot modify a read-only dataset".
  void CheckCanModify() const;
  // The row identity of the current record, 0 without one.
  quint32 CurrentRow() const;
  // Sends a data event to the attached data sources (held back while
  // controls are disabled, except state changes).
  void DataEvent(TDataEvent event, TField *field = nullptr);
  // Makes a row current without scroll events (after a rebuild).
  void SetCurrentRowQuiet(quint32 row);
  // Runs the filter on a row: the filter expression and OnFilterRecord.
  bool RowPassesFilter(quint32 row);

  // The values behind TField's OldValue, NewValue, SetNewValue and
  // CurValue; a delta answers them from its log.
  virtual Variant OldValueOf(const TField *field) const;
  virtual Variant NewValueOf(const TField *field) const;
  virtual void SetNewValueOf(TField *field, const Variant &value);
  virtual Variant CurValueOf(const TField *field) const;
  // The cell of a field in a given row of the store (data fields only).
  Cell RowCell(const char *row, const TField *field) const;
  // Adds a row while opening (not logged; the row was made by Writer());
  // answers its identity.
  quint32 LoadRow(char *row);
  // A writer for rows of this dataset's columns.
  RowWriter &Writer();
  // The store column of each field definition (-1 when no field shows
  // it), and the field type of a store column.
  const std::vector<int> &DefColumns() const;
  TFieldType ColumnType(int column) const;
  // The data field of a store column.
  TField *ColumnField(int column) const;
  // Drops every row and the change log; an open dataset stays open.
  void ClearRows();
  // The rows of the view in order, and the position of the current one.
  const std::vector<quint32> &ViewRows() const;

 private:
  friend class TField;
  friend class TDataSource;
  friend class TClientDataSet;
  friend class TDeltaDataSet;
  friend class TDataSetProvider;
  friend class TDriverQuery;

  void CreateDefaultFields();
  void BindFields();
  void SetState(TDataSetState state);
  void MoveTo(int position, bool events);
  void BeginEditBuffer(bool fromCurrent);
  void PostEditBuffer();
  void CancelEditBuffer();
  void AttachDataSource(TDataSource *source);
  void DetachDataSource(TDataSource *source);
  void AttachField(TField *field);
  void DetachField(TField *field);
  // Field values of the active record (TField).
  Cell ReadCell(const TField *field) const;
  // ReadCell(field).IsNull() without building the value.
  bool CellIsNull(const TField *field) const;
  void WriteCell(TField *field, Cell cell);
  const char *ActiveRow() const;
  bool FindRow(const QString &keyFields, const TKeyValues &keyValues, TLocateOptions options,
               quint32 &row) const;
  void DestroyDefaultFields();
  void ComputeCalcFields();
  void AfterRecordChange();
  // Fetches more rows into the view (dropping passed ones first when
  // one-directional); false when there are none.
  bool PullRows();
  void DropPassedRows();
  void DropPassedLongRow();

  TFields fields_;
  TFieldDefs fieldDefs_;
  std::unique_ptr<RecordStore> store_;
  std::unique_ptr<DataSetCursor> cursor_;
  std::vector<TDataSource *> dataSources_;
  TDataSetState state_ = dsInactive;
  bool eof_ = true, bof_ = true;
  bool modified_ = false;
  bool readOnly_ = false;
  bool defaultFields_ = false;
  bool logChanges_ = false;
  bool uniDirectional_ = false;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  QString filterText_;
  QString sortFields_;
  int disableCount_ = 0;
  bool changePending_ = false;
};

// Keeps a dataset's controls disabled while it lives: they hear nothing of
// the moves and changes made meanwhile, and catch up when it goes.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(TDataSet *dataSet) : dataSet_(dataSet) { dataSet_->DisableControls(); }
  ~TControlsDisabled() { dataSet_->EnableControls(); }
  TControlsDisabled(const TControlsDisabled &) = delete;
  TControlsDisabled &operator=(const TControlsDisabled &) = delete;

 private:
  TDataSet *dataSet_;
};
