// The enumerations, option sets and exceptions that the dataset family
// shares: field types, dataset states, update kinds and statuses, reconcile
// actions, provider flags, locate and filter options.
#pragma once

#include <QString>
#include <QtGlobal>
#include <initializer_list>

#include "platform/exceptions.h"

// A misuse of a dataset or a field, or a database error while opening or
// applying: "Field 'X' not found", "Dataset not in edit or insert mode", ...
NMQ_DECLARE_EXCEPTION(EDatabaseError, Exception)

// The class library's field types, in its order (the numeric values are the
// positions, as FieldTypeNames lists them).
enum TFieldType : int {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo
};

// The class library's name of a field type ("String", "Integer", "Memo" ...).
QString FieldTypeName(TFieldType type);

// Whole numbers: smallint, integer, word, auto-increment and largeint (every
// INTEGER of the embedded engine, NUMBER over ten digits, int and bit
// through ODBC); Boolean is none.
constexpr bool IsIntegerFieldType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}
// Numbers with a fraction: float, currency and both BCD kinds.
constexpr bool IsFloatFieldType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TUpdateKind { ukModify, ukInsert, ukDelete };

// The state of a row against its last saved form.
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// A small set over an enumeration of at most 32 values: the class
// library's "set of" types.
template <typename E>
class TSmallSet {
 public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
  constexpr bool IsEmpty() const { return bits_ == 0; }
  constexpr TSmallSet &Include(E e) { bits_ |= bit(e); return *this; }
  constexpr TSmallSet &Exclude(E e) { bits_ &= ~bit(e); return *this; }
  constexpr TSmallSet operator+(TSmallSet o) const { TSmallSet r; r.bits_ = bits_ | o.bits_; return r; }
  constexpr TSmallSet operator-(TSmallSet o) const { TSmallSet r; r.bits_ = bits_ & ~o.bits_; return r; }
  constexpr bool operator==(const TSmallSet &) const = default;

 private:
  static constexpr quint32 bit(E e) { return quint32(1) << int(e); }
  quint32 bits_ = 0;
};

enum TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TSmallSet<TProviderFlag>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSmallSet<TLocateOption>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSmallSet<TFilterOption>;

// How the provider finds the row of an update or delete.
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

enum TProviderOption { poAllowCommandText, poRetainServerOrder, poPropogateChanges, poReadOnly };
using TProviderOptions = TSmallSet<TProviderOption>;

// Events that a dataset sends to its data sources and their links.
enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode
};

// A position in a dataset that survives scrolling, filtering and sorting:
// the row's identity. 0 is no bookmark.
using TBookmark = quint32;

// The error that the provider reports for a row it could not apply. The
// message is the database's text ("ORA-00001: ..."); ErrorCode its native
// number, 0 when there is none.
class EReconcileError : public EDatabaseError {
 public:
  EReconcileError(const QString &message, int errorCode = 0, const QString &context = QString())
      : EDatabaseError(message), errorCode_(errorCode), context_(context) {}
  const char *ClassName() const override { return "EReconcileError"; }
  int ErrorCode() const { return errorCode_; }
  // Further detail shown under the message, empty when there is none.
  const QString &Context() const { return context_; }

 private:
  int errorCode_;
  QString context_;
};
