// TMatchControl: the definition of one lookup ("match"): where the
// candidates come from (a reference table with a generated select, an own
// select, an existing data source or a fixed pick list), the key, display,
// search and result fields, the filters, multi-select, tree mode and the
// columns of the selection dialog; filled from its settings, from a stored
// definition row of kvd_s0104 or from a pick list given in code. It also
// carries the state of the current run (search text, result, the SQL).
//
// The statement and the fetch of a run live in match_control_sql.cpp, the
// run itself (Execute, Match, TakeResult, ReleaseMatchFilters) in
// match_control_run.cpp; the selection dialog it shows is the forms', reached
// through TMatchDialogProcs.
#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/string_list.h"

class QObject;
class TDataSet;
class TField;
class TMatchControl;
class TnmqClientDataSet;
class TnmqCustomConnection;
class TnmqDatasource;
class TnmqStandardFieldParams;

// Called before and after a lookup run with the sender, the field the run
// serves, the definition, the run's result code and an in-out flag that
// cancels the run when set to false.
using TMatchFilterEvent = std::function<void(QObject *sender, TField *field,
                                             TMatchControl *matchControl, int resultCode,
                                             bool &continueRun)>;

enum TColWidthStyle { cws_Automatic, cws_FitColumnsToGrid, cws_CalcOptimal };
enum TMatchSortModus { mtSort_None, mtSort_SearchField, mtSort_SortField };

// The outputs of Match besides its code.
struct TMatchRunOutputs {
  bool FilterSet = false;    // a temporary filter is on RefDataSource
  bool NeedDialog = false;   // the dialog must be shown
  bool TakeDirectly = false;  // the single candidate is taken at once
};

// The selection dialog of a lookup run, which the forms install at start-up
// (installControlDialogs). Until then a run that needs the dialog fails
// with -4.
struct TMatchDialogProcs {
  // Creates the one dialog when there is none, prepares it for the
  // definition and answers its data source.
  std::function<TnmqDatasource *(TMatchControl *)> prepare;
  // Shows the prepared dialog modally; True on OK.
  std::function<bool(const QString &searchText)> show;
  // Frees the dialog (the definitions forget its data source).
  std::function<void()> free;
  // The control is going: the dialog, which outlives the runs, lets go of
  // it so that none of its handlers reaches a freed control.
  std::function<void(TMatchControl *)> forget;
  // Unbinds the dialog's views; binds them again for the definition.
  std::function<void()> detachViews;
  std::function<void(TMatchControl *)> attachViews;
  // The dialog's data source, and its own data set that holds fetched
  // candidates.
  std::function<TnmqDatasource *()> dataSource;
  std::function<TDataSet *()> dataSet;
};
void setMatchDialogProcs(TMatchDialogProcs procs);
const TMatchDialogProcs &matchDialogProcs();

class TMatchControl {
 public:
  TMatchControl();
  ~TMatchControl();
  TMatchControl(const TMatchControl &) = delete;
  TMatchControl &operator=(const TMatchControl &) = delete;

  // ---- Settings --------------------------------------------------------------
  TnmqCustomConnection *Connection() const { return connection_; }
  // A different connection marks the stored definition for reloading.
  void SetConnection(TnmqCustomConnection *connection);
  // Existing candidates (no SQL); a guarded reference.
  TnmqDatasource *RefDataSource() const;
  void SetRefDataSource(TnmqDatasource *datasource);
  QString RefTableName;                    // bare table name
  QString RefKeyField = QStringLiteral("SID");
  int RefSKZ = -1;                         // not -1: only rows of this SKZ
  TStringList RefSQL;                      // own select statement
  QString FieldList;        // ";"-list of the columns selected and shown
  QString DisplayFields;    // ";"-list of the fields forming the shown text
  QString SearchField = QStringLiteral("BEZ");  // ";"-list searched with the typed text
  QString ResultFields;     // ";"-list returned; the first is the edit's value
  QString PickFields;       // ";"-list of a pick list's columns; set: a pick list
  TStringList PickItems;    // pick-list rows, ";"-separated in PickFields order
  bool AcceptNoMatch = false;  // typed text that matches nothing is taken
  bool TreeListable = false;
  bool TreeListActive = false;
  QString ParentField = QStringLiteral("TV_OWN");
  QString Filter;           // extra where condition
  QString FilterDialog;     // stored filter definition asked before the lookup
  bool MultiSelable() const { return multiSelable_; }
  // False also switches MultiSelActive off.
  void SetMultiSelable(bool on);
  bool MultiSelActive = false;
  QString MultiSelFieldName;
  bool NumSearchable = false;
  QString NumSearchFieldName = QStringLiteral("CODE");
  bool ResultHandledByCaller = false;
  bool ForceDialog = false;
  QString MultiSelResultSeparator = QStringLiteral(";");
  QString MultiDisplaySeparator = QStringLiteral(" ");
  QString ColumnWidthList;  // ";"-list of column widths, FieldList order
  TColWidthStyle ColumnWidthStyle = cws_Automatic;
  QString ColumnLabelList;  // ";"-list of column captions, FieldList order
  QString Title;            // the selection dialog's caption
  TMatchSortModus SortModus = mtSort_SearchField;
  QString SortFieldName;
  bool SortDesc = false;
  bool AllSelectable = false;
  bool VIPSearch = true;
  QString AAMatchDefDDCode() const { return aaMatchDefDDCode_; }
  // Marks the stored definition for reloading.
  void SetAAMatchDefDDCode(const QString &code);
  bool SetFilterFB = true;
  bool SetFilterZB = false;
  bool SetFilterMD = false;
  TnmqStandardFieldParams *nmqStandardFieldParams() const { return standardFieldParams_.get(); }

  TMatchFilterEvent OnBeforeMatch;
  TMatchFilterEvent OnAfterMatch;

  // ---- Run state -------------------------------------------------------------
  QString ResultValue;
  QString CurrentValue;
  QString SearchText;
  bool NoSearch = false;
  bool VIPFilterOn = false;
  bool IncludeInactive = false;
  QString DialogFilter;
  // From the stored definition.
  QString DefinitionFilter;
  QString RefTableAlias;
  QString DefinitionMatchStyle;
  QString NoRecordMessage;
  bool ShowDescription = true;
  int CacheMode = 0;
  bool DisplayLookupOn = true;
  bool TypedTextAccepted = false;
  // Derived per run.
  QString ActAlias;      // the alias of the reference table
  QString AliasPrefix;   // ActAlias + "." (empty for a blank alias)
  QString SearchAlias;   // ActAlias, empty with CacheMode above 0
  bool HasDescriptionColumn = false;
  QString MatchSQL;      // the select statement
  QString MatchWhere;    // its where condition (search values bound)
  QStringList MatchParamNames;   // the bound parameters of MatchWhere
  QStringList MatchParamValues;
  QString MatchFilterWhere;  // the where condition in the client-side filter's syntax
  QPointer<QObject> SenderEdit;
  TField *SenderField = nullptr;

  // ---- Marks of a multi-select run -----------------------------------------
  // The candidates marked in the current run, by their key (MarkKeyOf).
  // They live here and never in a column of the candidates, which may be a
  // cached data set that other lookups share, or real columns of the table.
  bool IsMarked(const QString &key) const { return marks_.contains(key); }
  void SetMarked(const QString &key, bool marked);
  void ClearMarks() { marks_.clear(); }
  // The key of the data set's current row: the text of its RefKeyField as
  // the lists show it; empty without that field.
  QString MarkKeyOf(const TDataSet *dataSet) const;
  bool CurrentRowMarked(const TDataSet *dataSet) const;
  // A condition of the client-side filter that keeps the marked rows.
  QString MarkedRowsFilter() const;

  // ---- Operations -------------------------------------------------------------
  // Copies the settings of a TMatchControl (ForceDialog excepted, which
  // belongs to the copied edit's own use); other sources are ignored.
  void Assign(const TMatchControl *source);
  void ClearDefinition(bool clearEvents);
  // Loads the stored definition once.
  void CheckMatchDef();
  void InvalidateMatchDef() { defLoaded_ = false; }
  bool DefinitionLoaded() const { return defLoaded_; }
  void LoadMatchParams(const QString &params, const QString &refSql, const QString &filter,
                       const QString &pickItems);

  // Makes the definition a fixed pick list: itemLines hold one row per line
  // ("key;text"), keyFields name the key column(s), displayField the text
  // column (blank: the key fields). With showKeyColumn the key is listed
  // after the text. Answers True.
  bool InitPickList(const QString &itemLines, const QString &title, const QString &keyFields,
                    const QString &displayField, bool acceptNoMatch, bool showKeyColumn);
  bool IsPickList() const { return !PickFields.trimmed().isEmpty(); }
  // Builds the pick-list data set when it is stale (raises for blank
  // PickFields).
  void CheckMatchDataSet();
  bool PickListStale() const;
  TnmqDatasource *PickListDataSource() const { return pickDataSource_.get(); }

  bool IsNumSearch() const;
  QString FirstResultField() const;
  QString GetResultValue(const QString &resultField) const;
  // The data source of the last result; a definition-owned empty one when
  // there is none.
  TnmqDatasource *GetResultDataSource();
  // The result data source when there is one (guarded: the dialog's data
  // source clears itself here when the dialog is freed).
  TnmqDatasource *ResultDataSource() const;
  void SetResultDataSource(TnmqDatasource *datasource);
  QString DisplayTextOf(TDataSet *dataSet) const;
  int GetSummeColWidth() const;
  bool hasBeschreibung() const { return HasDescriptionColumn && ShowDescription; }
  bool HasActiveInactiveColumn() const;
  bool UsesRefTable() const;
  void ConnectionFromField(TField *field);
  static TMatchSortModus SortModusFromText(const QString &text);
  static QString SortModusToText(TMatchSortModus modus);

  // ---- Statement of a run ----------------------------------------------------
  void CalcActAlias();
  void AddCachedSelectField(const QString &name);
  bool IsVIPSearch() const;
  // 0, -6, -12 or -14.
  int BuildMatchSQL();
  // BuildMatchSQL and the fetch into the result data source: 0, its code,
  // -15 or -16.
  int ExecuteMatchSQL();
  bool CachedDataSetAttached() const { return cachedAttached_; }
  void SetCachedDataSetAttached(bool on) { cachedAttached_ = on; }

  // ---- The run (match_control_run.cpp) ---------------------------------------------
  int Execute(QObject *edit, TField *field, bool force, const QString &searchText);
  int Match(QObject *edit, TField *field, bool noSearch, bool force, const QString &searchText,
            TMatchRunOutputs &outputs);
  int TakeResult(QObject *edit, TField *field, const QString &searchText);
  void ReleaseMatchFilters(bool filterSet);

  // Calls OnBeforeMatch / OnAfterMatch with the run's sender and field;
  // answers the continue flag (preset True).
  bool CallBeforeMatch(int code);
  bool CallAfterMatch(int code);
  // A failure of the run: internal warning, OnBeforeMatch with the code.
  int FailRun(int code, const QString &warning);

 private:
  // Match's steps: the candidates into ds from RefDataSource or the SQL
  // (0 or a failure code), and the decision between taking, showing and
  // failing (0, 1 or -9).
  int fetchCandidates(TnmqDatasource *ds, TField *field, TMatchRunOutputs &outputs);
  int evaluateCandidates(TDataSet *candidates, bool force, TMatchRunOutputs &outputs);
  // Marks the candidates whose first result field is a word of CurrentValue.
  void markCurrentValues(TDataSet *candidates);
  // The resultField values of the marked rows, joined with the separator.
  QString markedValues(TDataSet *dataSet, const QString &resultField) const;
  bool tableHas(const QString &column) const;
  void addCondition(const QString &condition);
  void addSearchCondition(const QString &fields, const QString &search);

  TnmqCustomConnection *connection_ = nullptr;
  bool multiSelable_ = false;
  QString aaMatchDefDDCode_;
  std::unique_ptr<TnmqStandardFieldParams> standardFieldParams_;
  QPointer<QObject> refDataSource_;
  QPointer<QObject> resultDataSource_;
  bool defLoaded_ = false;
  bool pickStale_ = true;
  QString pickBuiltText_;
  bool cachedAttached_ = false;
  std::unique_ptr<TnmqDatasource> definitionDataSource_;
  std::unique_ptr<TnmqDatasource> pickDataSource_;
  std::unique_ptr<TnmqClientDataSet> pickDataSet_;
  std::unique_ptr<TnmqDatasource> ownResultDataSource_;
  std::unique_ptr<TnmqClientDataSet> ownResultDataSet_;
  QSet<QString> marks_;
};
