// TnmqDatasource: the framework's data source. Forms and the replication
// engine hold their data through one; it wraps the dataset behind it (a
// TnmqClientDataSet in data mode 0, a direct query in modes 1 to 5) and adds
// typed field access, navigation that reports instead of raising, saved
// positions, new records with the standard columns, soft delete, the
// standard filters and the stack of filter items, running numbers, tree
// records and record copies.
//
// The implementation is split by topic:
//   datasource.cpp                    construction, properties, small operations
//   datasource_fields.cpp             typed field access, checksum
//   datasource_navigation.cpp         navigation, state, index, saved positions
//   datasource_records.cpp            new records, soft delete, delete, refresh
//   datasource_filters.cpp            filter items, FilterSync, PrepareSQL
//   datasource_direct.cpp             direct data modes
//   datasource_running_numbers.cpp    running numbers and tree records
//   datasource_copy.cpp               record copies, DeleteAllRecords
//   datasource_pair.cpp               temporary datasource pairs, resetDataset
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "foundation/nmq_string_list.h"
#include "platform/dataset/data_source.h"
#include "platform/date_time.h"
#include "platform/tobject.h"
#include "platform/variant.h"

class Exception;
class TClientDataSet;
class TDataSet;
class TField;
class TKeyValues;
class TLocalConnection;
class TStringList;
class TnmqCacheControl;
class TnmqClientDataSet;
class TnmqCustomConnection;
class TnmqDatasource;

// ---- Standard-field parameters ---------------------------------------------

// Which standard columns a datasource fills and which standard filters it
// applies. Owned by its datasource.
class TnmqStandardFieldParams {
 public:
  explicit TnmqStandardFieldParams(TnmqDatasource *datasource = nullptr) : datasource_(datasource) {}

  bool Enabled = true;            // master switch of fields and filters
  bool HasFieldID = true;
  bool HasFieldSID = false;
  bool HasFieldDeleted = true;
  bool HasFieldLfdNr = false;
  bool CheckSystemFields = true;  // warn before a hard delete without DELETED
  // Both setters store the value and, while Enabled, re-run the
  // datasource's FilterSync.
  bool ShowDeleted() const { return showDeleted_; }
  void SetShowDeleted(bool on);
  bool ShowInactive() const { return showInactive_; }
  void SetShowInactive(bool on);
  bool ShowSIDInactive = false;
  bool ShowIDInactive = false;
  bool FBFilterActive = false;
  bool MDFilterActive = false;
  bool ZBFilterActive = false;
  QString FB;
  QString FieldNameLfdNr;
  bool LfdNrActive = false;

  TnmqDatasource *Datasource() const { return datasource_; }
  // Copies every setting as a plain value (no re-synchronisation) except
  // ShowSIDInactive and ShowIDInactive; nullptr does nothing.
  void Assign(const TnmqStandardFieldParams *source);

 private:
  TnmqDatasource *datasource_;
  bool showDeleted_ = false;
  bool showInactive_ = false;
};

// When Enabled, a new record gets the ID of MainDataSource's current record
// in its field MainIDFieldName (detail records of a master record).
struct TnmqMainTableParams {
  bool Enabled = false;
  QString MainTablename;
  QString MainIDFieldName;
  QPointer<TnmqDatasource> MainDataSource;
};

// ---- Filter items ----------------------------------------------------------

enum TnmqFilterAction { dsfltr_Add, dsfltr_Del, dsfltr_Clear, dsfltr_Active };
using TnmqFilterChangeEvent =
    std::function<void(TDataSource *sender, const QString &filter, TnmqFilterAction action)>;

// A set of filter kinds 0 to 7; kinds of 8 and more never belong to a set.
class TnmqFilterKinds {
 public:
  constexpr TnmqFilterKinds() = default;
  constexpr TnmqFilterKinds(std::initializer_list<int> kinds) {
    for (int k : kinds)
      if (k >= 0 && k < 8) bits_ |= quint8(1u << k);
  }
  constexpr bool IsEmpty() const { return bits_ == 0; }
  constexpr bool Contains(int kind) const { return kind >= 0 && kind < 8 && (bits_ >> kind) & 1u; }

 private:
  quint8 bits_ = 0;
};

// One filter condition. Level 0 belongs into the client-side filter, any
// other level into the SQL. Kinds: 1 standard filter, 2 program filter,
// 4 to 6 user filters (5 the grid's filter row, joined by OR).
class TnmqFilterItem : public TObject {
 public:
  TnmqFilterItem();
  ~TnmqFilterItem() override;

  quint8 Level = 0;
  quint8 Kind = 0;
  std::unique_ptr<TStringList> FieldNames;  // kept for the caller
  std::unique_ptr<TStringList> Values;      // kept for the caller
  QString Condition;
  int Number = 0;
  QString TextA, TextB;
  QString Caption;
  QString TextC;
  bool Active = true;
  int SuspendCount = 0;  // > 0: suspended by that many setFilter calls
  QString ID;
};

// Entry text = the item's condition, entry object = the item (owned).
// Case-sensitive, unsorted: list order is the order of adding.
class TnmqFilterItemList : public TnmqStringList {
 public:
  TnmqFilterItemList() {
    OwnsObjects = true;
    CaseSensitive = true;
  }
  TnmqFilterItem *Items(int index) const { return static_cast<TnmqFilterItem *>(Objects(index)); }
};

// ---- The datasource ----------------------------------------------------------

class TnmqDatasource : public TDataSource {
  Q_OBJECT

 public:
  explicit TnmqDatasource(QObject *owner = nullptr);
  // Frees the filter items, the parameter objects, the number-range dataset
  // and, when the datasource created it, the dataset.
  ~TnmqDatasource() override;

  // ---- Properties --------------------------------------------------------
  // The stored name; without one, the first FROM table of the client
  // dataset's command text (mode 0) or of the direct-mode SQL.
  QString TableName() const { return GetTableName(); }
  void SetTableName(const QString &name) { tableName_ = name; }
  QString GetTableName() const;
  TnmqStandardFieldParams *nmqStandardFieldParams() const { return standardFieldParams_.get(); }
  TnmqMainTableParams *nmqMainTableParams() const { return mainTableParams_.get(); }
  TnmqCacheControl *nmqCacheControl() const { return cacheControl_; }
  // Also hands the control to a TnmqClientDataSet behind the datasource.
  void SetnmqCacheControl(TnmqCacheControl *control);
  TnmqFilterChangeEvent nmqFilterChangeEvent;

  // ---- Virtual slots -------------------------------------------------------
  // A new record (inserted before the current one with insert) with the
  // standard columns and, when active, the running number. False when the
  // dataset refused the new record or filling the columns failed.
  virtual bool appendNmq(bool insert = false);
  virtual bool insertNmq() { return appendNmq(true); }
  // The request's SQL with the standard filters, the SQL filter items and
  // the SQL parameters applied. Replaces the standard filter items.
  virtual QString PrepareSQL(const QString &sql);
  // A request's SQL as it goes out (comments and dialect markers already
  // removed by the caller): the SQL parameters applied and the macros
  // expanded first, so that an unresolved function's dropped line takes only
  // the caller's text with it, then PrepareSQL. Filter items that hold
  // macros are expanded after joining, their lines never dropped.
  QString prepareRequestSql(const QString &sql);
  // In a direct mode the query writes its settings to the debug output.
  virtual void LogDatasetInfo();

  // ---- Typed field access ------------------------------------------------
  // Getters report a failure (missing field, closed dataset) through
  // ReportException and give Null, 0, "" or 0.
  Variant asVariant(const QString &name);
  int AsInteger(const QString &name);
  QString asString(const QString &name);
  double asFloat(const QString &name);
  TDateTime asDateTime(const QString &name);
  // Setters: True when the field was set. Without force an unchanged field
  // is left alone (False, no Edit). A failure is reported and gives False.
  bool asVariant(const QString &name, const Variant &value, bool force = false);
  bool asInteger(const QString &name, int value, bool force = false);
  bool asString(const QString &name, const QString &value, bool force = false);
  // The value 0 clears the field (NULL).
  bool asDate(const QString &name, TDateTime value, bool force = false);
  bool asDateTime(const QString &name, TDateTime value, bool force = false);

  // True when not active, or the field is NULL or blank. A missing field
  // raises.
  bool isEmptyField(const QString &name);
  TField *FindField(const QString &name) const;
  // Every name of the ";"-separated list is a field.
  bool FieldsExist(const QString &names) const;
  bool locate(const QString &name, const Variant &value);
  bool BlobIsEmpty(const QString &name);
  bool BlobClear(const QString &name);
  // MD5 of the field texts, last field first; the checksum field counts as
  // "CHECKSUM". Empty without fields.
  QString getChecksum();
  bool setChecksum();
  int SaveFieldStates();
  const std::vector<bool> &FieldStates() const { return fieldStates_; }
  // Records whose field text begins with value, ignoring case.
  int CountMatches(const QString &name, const QString &value);
  void addStringParam(const QString &name, bool clear);
  void addIntegerParam(const QString &name, bool clear);

  // ---- Navigation and state ------------------------------------------------
  // Failures are reported with the place "TnmqDatasource." + operation and
  // give False (ControlsDisabled: True; recno: 0).
  bool edit();
  bool next();
  bool prior();
  bool first();
  bool last();
  bool disableControls();
  bool enableControls();
  bool ControlsDisabled();
  int recno();
  bool post();
  bool eof() const;
  bool bof() const;
  // Opens (direct modes: fetch), then FilterSync; answers its result.
  bool open();
  // Empties the dataset, forgets the last request's and the direct SQL,
  // closes.
  bool close();
  bool isReadOnly() const;
  bool ControlsLocked() const;
  void lockDataset();
  void unlockDataset();
  bool HasData() const;
  // -1 when not active.
  int RecordCount();
  bool HasChanges();
  bool insert();
  bool append();
  // Deletes the current record, asking first with confirm. Answers False
  // when the dataset's Delete failed (reported), True otherwise.
  bool Delete(bool confirm = true);
  bool DeleteAllRecords();
  // Requests the last request's SQL again. Raises for a non-client dataset.
  void refresh();
  bool findkey(const TKeyValues &keyValues);
  bool findkeyValue(const Variant &value);
  bool emptyDataset();
  // Empties the dataset (fields kept), clears the stored TableName and
  // deletes all filter items.
  void ResetState();
  void setIndex(const QString &fieldNames);
  void setIndexFields(const QString &fieldNames);
  void resetIndex();
  // Hangs other's dataset under this datasource until restoreDataset.
  void setDataset(TnmqDatasource *other);
  void restoreDataset();
  void SetRemoteServer(TnmqCustomConnection *server, const QString &providerName = QString());
  TLocalConnection *GetRemoteServer() const;
  QString GetnmqKeyField();

  // ---- Last request, kept on the client dataset ----------------------------
  QString GetInternLastInfo() const;
  void SetInternLastInfo(const QString &text);
  QString GetInternLastSQL() const;
  void SetInternLastSQL(const QString &text);
  QString GetInternLastInfo2() const;
  void SetInternLastInfo2(const QString &text);
  QString GetInternLastInfo3() const;
  void SetInternLastInfo3(const QString &text);
  bool GetUseServerCursor() const;
  void SetUseServerCursor(bool on);

  // ---- Saved positions -------------------------------------------------------
  void saveID(const QString &name);
  bool resetID();
  int SavedIDCount() const { return savedIdCount_; }
  void saveRecno();
  bool resetRecno();

  // ---- New records and soft delete -------------------------------------------
  // Fills the standard columns of the new record. False when a step failed
  // (the number range included: SID then stays NULL).
  bool appendNmqFields();
  bool duplicate();
  bool duplicateNmq();
  bool setDeleted() { return SetDelInactive(true); }
  bool setInactive() { return SetDelInactive(false); }
  bool SetDelInactive(bool deleted);
  bool setDeletedAll(bool advanceAlways) { return SetDelInactiveAll(true, advanceAlways); }
  bool SetDelInactiveAll(bool deleted, bool advanceAlways);

  // ---- Record copies -------------------------------------------------------
  bool CopyRecord(TDataSet *destination, bool append);
  bool AppendRecordCopy(TDataSet *destination) { return CopyRecord(destination, true); }
  bool CopyRecordsTo(TDataSet *destination);

  // ---- Filter items ----------------------------------------------------------
  // "sync" means: afterwards FilterSync and the change callback.
  // True when it failed.
  bool AddFilter(const QString &condition, bool sync, const QString &caption = QString(),
                 quint8 level = 0, quint8 kind = 2, const QString &value = QString(),
                 const QString &fieldName = QString(), const TStringList *fieldNames = nullptr,
                 const TStringList *values = nullptr, const QString &id = QString(), int number = 0,
                 const QString &textA = QString(), const QString &textB = QString(),
                 int reserved = 0);
  // Suspends the client-side items and adds condition; True when set.
  bool setFilter(const QString &condition, bool detachMaster = false, int reserved = 0);
  void resetFilter();
  bool HasActiveFilter() const;
  bool ClearFilters(bool sync);
  bool ClearFiltersOfKind(TnmqFilterKinds kinds, bool sync);
  bool ClearFiltersOfLevel(quint8 level, bool sync);
  bool DelFilterByID(const QString &id, bool sync);
  QString GetFilterText(TnmqFilterKinds kinds, const QString &separator) const;
  // Builds and sets the client-side filter; True when setting it failed.
  bool FilterSync();
  const TnmqFilterItemList &FilterList() const { return filterList_; }
  // The deleted condition of the standard-field settings for alias.
  QString GetDeletedFilter(const QString &alias) const;
  bool SqlFilterChanged() const { return sqlFilterChanged_; }
  TStringList *SqlParams() const { return sqlParams_.get(); }

  // ---- Direct data modes ---------------------------------------------------
  quint8 DataMode() const { return dataMode_; }
  void SetDataMode(quint8 mode);
  void setSQL(const QString &sql);
  void setParam(int index, const Variant &value);
  void setDatasetOption(const QString &name, const QString &value);
  void fetch();
  QString GetStatementTag();
  QString DirectSQL() const { return directSql_; }
  QString PreparedSQL() const { return preparedSql_; }
  bool PrepareSwitch() const { return prepareSwitch_; }
  void SetPrepareSwitch(bool on) { prepareSwitch_ = on; }
  TnmqCustomConnection *Connection() const { return connection_; }

  // ---- Running numbers and tree records --------------------------------------
  bool LfdNrActive() const;
  // Both answer -5 when a record's post is refused; a post that raises
  // raises on. Either way, and when a record is lost on the way (-3), the
  // numbers written before are taken back.
  int MoveFromTo(const QString &keyField, const QString &movedKey, bool towardsEnd,
                 const QString &targetKey);
  int Reorg(int start);
  // mode: 0 child, 1 sibling, 2 root; codeMode 1: CODE from the position.
  void appendnmqTree(int mode, int codeMode);
  // As appendnmqTree with controls disabled, without TV_IMG, and a
  // sibling's position code built from the parent's code.
  void appendnmqTree2(int mode, int codeMode);
  int FindMaxTVPos(int level, int owner);
  bool TvImgIsZero();
  bool TvImgClear();
  bool TvImgSet();

 private:
  TClientDataSet *clientDataSet() const;
  TnmqClientDataSet *nmqClientDataSet() const;
  bool isActive() const;
  void report(const Exception &e, const QString &place) const;
  [[noreturn]] void raiseClientOnly(const QString &operation) const;
  QString internLast(QString (TnmqClientDataSet::*get)() const) const;
  void setInternLast(void (TnmqClientDataSet::*set)(const QString &), const QString &text);
  bool setDateValue(const QString &place, const QString &name, TDateTime value, bool force);
  void fillStandardColumns();
  bool fillSid();
  void fillMainId();
  void updateClientDeletedFilter();
  QString clientFilterText() const;
  bool applyClientFilter(const QString &text);
  void addStandardFilters(const QString &sql, const QString &alias);
  bool sqlItemsHoldMacros() const;
  void deleteItemsOfKinds(TnmqFilterKinds kinds);
  void deleteItemsOfLevel(quint8 level);
  void syncAndNotify(const QString &filter, TnmqFilterAction action, bool sync);
  void addParam(const QString &name, int type, bool clear);
  // Modes 1 and 2: the counted rows when the dataset cannot tell.
  int directRecordCount(int datasetCount);

  QPointer<TDataSource> savedMasterSource_;
  QString clientDeletedFilter_;
  TnmqFilterItemList filterList_;
  bool sqlFilterChanged_ = false;
  QString savedIndexFieldNames_, savedIndexName_;
  std::unique_ptr<TnmqClientDataSet> numberRangeDataSet_;
  QString tableName_;
  QString keyField_;
  std::unique_ptr<TnmqStandardFieldParams> standardFieldParams_;
  std::unique_ptr<TnmqMainTableParams> mainTableParams_;
  TnmqCacheControl *cacheControl_ = nullptr;
  QPointer<TDataSet> savedDataSet_;
  bool hasSavedDataSet_ = false;
  bool ownsDataSet_ = false;
  quint8 dataMode_ = 0;
  QString directSql_, preparedSql_;
  bool prepareSwitch_ = true;
  TnmqCustomConnection *connection_ = nullptr;
  int statementNumber_ = 0;
  int rowCountCache_ = -1;
  std::vector<QString> savedIdNames_, savedIdValues_;
  int savedIdCount_ = 0;
  int savedRecno_ = -1;
  std::vector<bool> fieldStates_;
  std::unique_ptr<TStringList> sqlParams_;
};

// A walk over the datasource's rows that bound controls do not follow: its
// controls are disabled and its record number saved on construction, and
// the record number restored and the controls enabled again however the
// walk ends. A walk left by an exception passes that one on, and drops one
// of the way back to the record. The datasource must have a dataset.
class TnmqRowsWalk {
 public:
  explicit TnmqRowsWalk(TnmqDatasource *datasource);
  ~TnmqRowsWalk() noexcept(false);
  TnmqRowsWalk(const TnmqRowsWalk &) = delete;
  TnmqRowsWalk &operator=(const TnmqRowsWalk &) = delete;

 private:
  TnmqDatasource *datasource_;
  int pending_;
};

// ---- Temporary datasource pairs ------------------------------------------------

// A datasource "dsDsInit" without owner and a TnmqClientDataSet "cdsDsInit"
// owned by it, bound together, the dataset on connection with
// providerName. noStandardFilters switches the standard filters off.
// Always True.
bool CreateRemoteDataset(TnmqCustomConnection *connection, TnmqDatasource *&datasource,
                         const QString &providerName = QStringLiteral("p0"),
                         bool noStandardFilters = false);
// FreeDatasourceWithDataset on the datasource and its dataset, when set.
void FreeRemoteDataset(TnmqDatasource *&datasource);
// Frees the dataset, then the datasource; both become nullptr. True.
bool FreeDatasourceWithDataset(TnmqDatasource *&datasource, TDataSet *&dataSet);

// With controls disabled: empties an open client dataset, cancels an open
// direct query's pending edit, drops the filter (and a client dataset's
// index); clearFields also clears the fields. nullptr does nothing.
void resetDataset(TDataSet *dataSet, bool clearFields);
