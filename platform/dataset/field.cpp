// TField and the platform field classes: conversions of the active record's
// values, display texts, and the field list and definitions.
#include "platform/dataset/field.h"

#include "platform/dataset/cell_convert.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/record_store.h"
#include "platform/float_format.h"

#include <cmath>

namespace {

// Every value access on a field that belongs to no dataset raises here, with the field's name in
// the message.
[[noreturn]] void noDataSet(const TField *field) {
  throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(field->FieldName()));
}

}  // namespace

TField::TField(QObject *owner) : QObject(owner) {}

TField::~TField() {
  // A field destroyed while attached is taken out of its dataset first.
  if (dataSet_) dataSet_->DetachField(this);
}

// The name comes from Qt's meta-object, so it is that of the nearest class declaring Q_OBJECT.
QString TField::ClassName() const { return QString::fromLatin1(metaObject()->className()); }

void TField::SetDataSet(TDataSet *dataSet) {
  if (dataSet == dataSet_) return;
  // Moving a field into or out of an open dataset raises, as does a name already used in the
  // target; the old dataset is left before the new one is joined.
  if ((dataSet && dataSet->Active()) || (dataSet_ && dataSet_->Active()))
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
  if (dataSet && !fieldName_.isEmpty() && dataSet->FindField(fieldName_))
    throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(fieldName_));
  if (dataSet_) dataSet_->DetachField(this);
  if (dataSet) dataSet->AttachField(this);
}

void TField::SetFieldName(const QString &name) {
  // Only a rename to a different name is checked, with case ignored: "Name" to "NAME" passes,
  // although FindField would find this field itself.
  if (dataSet_ && name.compare(fieldName_, Qt::CaseInsensitive) != 0 && dataSet_->FindField(name))
    throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
  fieldName_ = name;
}

// The answer is -1 without a dataset, and also when the field is not listed in Fields.
int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }

bool TField::IsBlob() const {
  // Memo and OLE kinds count as blobs here, but ftBytes, ftVarBytes and ftString do not.
  switch (dataType_) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
      return true;
    default:
      return false;
  }
}

bool TField::CanModify() const {
  // Only fkData fields can be modified: calculated, lookup, internal-calc and aggregate fields
  // answer false even in an editable dataset.
  return !readOnly_ && fieldKind_ == fkData && dataSet_ && dataSet_->CanModify();
}

// ---- Values ----------------------------------------------------------------

bool TField::IsNull() const {
  if (!dataSet_) noDataSet(this);
  return dataSet_->CellIsNull(this);
}

void TField::Clear() {
  if (!dataSet_) noDataSet(this);
  // An empty Cell is the NULL value.
  dataSet_->WriteCell(this, Cell());
}

QByteArray TField::AsBytes() const {
  if (!dataSet_) noDataSet(this);
  const Cell cell = dataSet_->ReadCell(this);
  // A byte cell comes back as it is; any other value comes back as the UTF-8 of its text form.
  if (cell.kind == Cell::Bytes) return cell.bytes;
  return CellToString(cell, dataType_).toUtf8();
}

void TField::SetAsString(const QString &value) {
  if (!dataSet_) noDataSet(this);
  dataSet_->WriteCell(this, TextToCell(value, dataType_));
}

// The typed setters all go through SetAsVariant, so conversion to the field's type happens in
// VariantToCell alone.
void TField::SetAsLargeInt(qint64 value) { SetAsVariant(Variant(value)); }

void TField::SetAsFloat(double value) { SetAsVariant(Variant(value)); }

void TField::SetAsDateTime(TDateTime value) { SetAsVariant(Variant(value)); }

void TField::SetAsBoolean(bool value) { SetAsVariant(Variant(value)); }

void TField::SetAsVariant(const Variant &value) {
  if (!dataSet_) noDataSet(this);
  dataSet_->WriteCell(this, VariantToCell(value, dataType_));
}

void TField::SetAsBytes(const QByteArray &value) {
  if (!dataSet_) noDataSet(this);
  // Binary field types store the bytes as given; other types take them as UTF-8 text and parse it
  // for the field's type.
  if (IsBinaryFieldType(dataType_))
    dataSet_->WriteCell(this, Cell::OfBytes(value));
  else
    dataSet_->WriteCell(this, TextToCell(QString::fromUtf8(value), dataType_));
}

QString TField::Text() const {
  // OnGetText replaces GetText entirely; Text passes displayText false and DisplayText passes
  // true.
  QString text;
  if (OnGetText)
    OnGetText(const_cast<TField *>(this), text, false);
  else
    GetText(text, false);
  return text;
}

QString TField::DisplayText() const {
  QString text;
  if (OnGetText)
    OnGetText(const_cast<TField *>(this), text, true);
  else
    GetText(text, true);
  return text;
}

void TField::SetText(const QString &text) {
  // OnSetText replaces SetAsString, so a handler that does not write the field leaves it
  // unchanged.
  if (OnSetText)
    OnSetText(this, text);
  else
    SetAsString(text);
}

Variant TField::OldValue() const {
  if (!dataSet_) noDataSet(this);
  return dataSet_->OldValueOf(this);
}

Variant TField::NewValue() const {
  if (!dataSet_) noDataSet(this);
  return dataSet_->NewValueOf(this);
}

void TField::SetNewValue(const Variant &value) {
  if (!dataSet_) noDataSet(this);
  dataSet_->SetNewValueOf(this, value);
}

Variant TField::CurValue() const {
  if (!dataSet_) noDataSet(this);
  return dataSet_->CurValueOf(this);
}

// ---- Conversions -------------------------------------------------------------

QString TField::GetAsString() const {
  if (!dataSet_) noDataSet(this);
  return CellToString(dataSet_->ReadCell(this), dataType_);
}

int TField::GetAsInteger() const {
  // The range test runs on the 64-bit value: 3000000000 raises EConvertError, while -5 passes.
  const qint64 v = GetAsLargeInt();
  if (v < INT_MIN || v > INT_MAX)
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(v));
  return int(v);
}

qint64 TField::GetAsLargeInt() const {
  if (!dataSet_) noDataSet(this);
  const Cell cell = dataSet_->ReadCell(this);
  switch (cell.kind) {
    // NULL and blank text read as 0 rather than raising. A float is rounded with halves away from
    // zero: 2.5 gives 3 and -2.5 gives -3.
    case Cell::Null: return 0;
    case Cell::Int: return cell.i;
    case Cell::Float: return qint64(std::llround(cell.f));
    case Cell::Text: return cell.text.trimmed().isEmpty() ? 0 : TextToInteger(cell.text);
    // Bytes are read as Latin-1 text and parsed like text.
    case Cell::Bytes: return TextToInteger(QString::fromLatin1(cell.bytes));
  }
  return 0;
}

double TField::GetAsFloat() const {
  if (!dataSet_) noDataSet(this);
  const Cell cell = dataSet_->ReadCell(this);
  switch (cell.kind) {
    // These are the same rules as GetAsLargeInt without the rounding: NULL and blank text give
    // 0.0.
    case Cell::Null: return 0.0;
    case Cell::Int: return double(cell.i);
    case Cell::Float: return cell.f;
    case Cell::Text: return cell.text.trimmed().isEmpty() ? 0.0 : TextToFloat(cell.text);
    case Cell::Bytes: return TextToFloat(QString::fromLatin1(cell.bytes));
  }
  return 0.0;
}

TDateTime TField::GetAsDateTime() const {
  if (!dataSet_) noDataSet(this);
  const Cell cell = dataSet_->ReadCell(this);
  switch (cell.kind) {
    // NULL gives 0.0 and blank text the default TDateTime; an integer is taken as the same numeric
    // date-time value.
    case Cell::Null: return 0.0;
    case Cell::Int: return double(cell.i);
    case Cell::Float: return cell.f;
    case Cell::Text: return cell.text.trimmed().isEmpty() ? TDateTime() : TextToDateTime(cell.text);
    case Cell::Bytes: return TextToDateTime(QString::fromLatin1(cell.bytes));
  }
  return 0.0;
}

bool TField::GetAsBoolean() const {
  if (!dataSet_) noDataSet(this);
  const Cell cell = dataSet_->ReadCell(this);
  switch (cell.kind) {
    // NULL is false and any non-zero number is true. Text is converted as for an ftBoolean field,
    // and only a result that is a non-zero integer cell counts as true.
    case Cell::Null: return false;
    case Cell::Int: return cell.i != 0;
    case Cell::Float: return cell.f != 0.0;
    case Cell::Text:
    case Cell::Bytes: {
      const Cell b = TextToCell(CellToString(cell, dataType_), ftBoolean);
      return b.kind == Cell::Int && b.i != 0;
    }
  }
  return false;
}

Variant TField::GetAsVariant() const {
  if (!dataSet_) noDataSet(this);
  return CellToVariant(dataSet_->ReadCell(this), dataType_);
}

void TField::GetText(QString &text, bool displayText) const {
  // The blob placeholder is only for display: Text of a memo still answers its content.
  if (displayText && IsBlob()) {
    // "(Memo)" when empty, "(MEMO)" with a value, as grids show blobs.
    QString name = FieldTypeName(dataType_);
    if (!IsNull()) name = name.toUpper();
    text = QLatin1Char('(') + name + QLatin1Char(')');
    return;
  }
  // A NULL date field shows as empty text; a date field with a value goes through DateTimeText.
  if (IsDateFieldType(dataType_)) {
    text = IsNull() ? QString() : DateTimeText(GetAsDateTime());
    return;
  }
  text = GetAsString();
}

int TField::GetDefaultWidth() const {
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftGuid:
      // A string of size 0 gets 20. The other widths are fixed per type, and types not listed get
      // 10.
      return size_ > 0 ? size_ : 20;
    case ftBoolean: return 5;
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftInteger: case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: case ftTimeStamp: return 18;
    default: return 10;
  }
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::Validate() {
  if (OnValidate) OnValidate(this);
}

// The value is formatted through CellToString with the field's own type, the path GetAsString
// takes.
QString TField::DateTimeText(TDateTime value) const { return CellToString(Cell::OfFloat(value), dataType_); }

// ---- The platform field classes ----------------------------------------------

TStringField::TStringField(QObject *owner) : TField(owner) { SetDataType(ftString); }
TWideStringField::TWideStringField(QObject *owner) : TStringField(owner) { SetDataType(ftWideString); }
TGuidField::TGuidField(QObject *owner) : TStringField(owner) {
  SetDataType(ftGuid);
  SetSize(38);
}
TNumericField::TNumericField(QObject *owner) : TField(owner) { SetAlignment(taRightJustify); }

void TNumericField::GetText(QString &text, bool displayText) const {
  // A display format applies only to the display text of a non-null value, which it formats as a
  // float. Text and NULL values use the base rules.
  if (displayText && !displayFormat_.isEmpty() && !IsNull())
    text = FormatFloat(displayFormat_, GetAsFloat());
  else
    TField::GetText(text, displayText);
}
TIntegerField::TIntegerField(QObject *owner) : TNumericField(owner) { SetDataType(ftInteger); }
TSmallintField::TSmallintField(QObject *owner) : TIntegerField(owner) { SetDataType(ftSmallint); }
TWordField::TWordField(QObject *owner) : TIntegerField(owner) { SetDataType(ftWord); }
TAutoIncField::TAutoIncField(QObject *owner) : TIntegerField(owner) { SetDataType(ftAutoInc); }
TLargeintField::TLargeintField(QObject *owner) : TNumericField(owner) { SetDataType(ftLargeint); }
TFloatField::TFloatField(QObject *owner) : TNumericField(owner) { SetDataType(ftFloat); }
// Derived constructors call SetDataType after their base, so the most derived type wins:
// TCurrencyField ends as ftCurrency, although TFloatField set ftFloat.
TCurrencyField::TCurrencyField(QObject *owner) : TFloatField(owner) { SetDataType(ftCurrency); }
TBCDField::TBCDField(QObject *owner) : TNumericField(owner) { SetDataType(ftBCD); }
TFMTBCDField::TFMTBCDField(QObject *owner) : TNumericField(owner) { SetDataType(ftFMTBcd); }
TBooleanField::TBooleanField(QObject *owner) : TField(owner) { SetDataType(ftBoolean); }
TDateTimeField::TDateTimeField(QObject *owner) : TField(owner) { SetDataType(ftDateTime); }
TDateField::TDateField(QObject *owner) : TDateTimeField(owner) { SetDataType(ftDate); }
TTimeField::TTimeField(QObject *owner) : TDateTimeField(owner) { SetDataType(ftTime); }
TSQLTimeStampField::TSQLTimeStampField(QObject *owner) : TField(owner) { SetDataType(ftTimeStamp); }
// TBinaryField sets no data type itself; its subclasses do.
TBinaryField::TBinaryField(QObject *owner) : TField(owner) {}
TBytesField::TBytesField(QObject *owner) : TBinaryField(owner) { SetDataType(ftBytes); }
TVarBytesField::TVarBytesField(QObject *owner) : TBytesField(owner) { SetDataType(ftVarBytes); }
TBlobField::TBlobField(QObject *owner) : TField(owner) { SetDataType(ftBlob); }
TMemoField::TMemoField(QObject *owner) : TBlobField(owner) { SetDataType(ftMemo); }
TGraphicField::TGraphicField(QObject *owner) : TBlobField(owner) { SetDataType(ftGraphic); }

int TBlobField::BlobSize() const {
  // The size is 0 without a dataset or for NULL. Text types count the UTF-16 code units of the
  // text, and others count bytes; the qualified TField::GetAsString bypasses any override.
  if (!DataSet() || IsNull()) return 0;
  return IsTextFieldType(DataType()) ? int(TField::GetAsString().size()) : int(AsBytes().size());
}

// ftUnknown, ftCursor, ftADT, ftArray, ftReference, ftDataSet, ftVariant, ftInterface and
// ftIDispatch have no class here and answer nullptr, so callers must check.
TFieldClass DefaultFieldClass(TFieldType type) {
  switch (type) {
    case ftString: case ftFixedChar: return &NewField<TStringField>;
    case ftWideString: case ftFixedWideChar: return &NewField<TWideStringField>;
    case ftGuid: return &NewField<TGuidField>;
    case ftSmallint: return &NewField<TSmallintField>;
    case ftInteger: return &NewField<TIntegerField>;
    case ftWord: return &NewField<TWordField>;
    case ftAutoInc: return &NewField<TAutoIncField>;
    case ftLargeint: return &NewField<TLargeintField>;
    case ftBoolean: return &NewField<TBooleanField>;
    case ftFloat: return &NewField<TFloatField>;
    case ftCurrency: return &NewField<TCurrencyField>;
    case ftBCD: return &NewField<TBCDField>;
    case ftFMTBcd: return &NewField<TFMTBCDField>;
    case ftDate: return &NewField<TDateField>;
    case ftTime: return &NewField<TTimeField>;
    case ftDateTime: return &NewField<TDateTimeField>;
    case ftTimeStamp: return &NewField<TSQLTimeStampField>;
    case ftBytes: return &NewField<TBytesField>;
    case ftVarBytes: return &NewField<TVarBytesField>;
    // These binary kinds share TBlobField. The memo kinds share TMemoField, and ftGraphic has its
    // own class.
    case ftBlob: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
      return &NewField<TBlobField>;
    case ftMemo: case ftOraClob: case ftWideMemo: return &NewField<TMemoField>;
    case ftGraphic: return &NewField<TGraphicField>;
    default: return nullptr;
  }
}

// ---- TFields ---------------------------------------------------------------------

TField *TFields::Fields(int index) const {
  // An index outside 0..Count()-1 raises rather than reading past the list.
  if (index < 0 || index >= Count()) throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fields_[size_t(index)];
}

// The first matching field in list order wins.
TField *TFields::FindField(const QString &name) const {
  // Qt folds case a code unit at a time: names of another length never match.
  for (TField *field : fields_)
    if (field->FieldName().size() == name.size() && field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
      return field;
  return nullptr;
}

int TFields::IndexOf(const TField *field) const {
  // Fields are matched by pointer, not by name.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == field) return int(i);
  return -1;
}

// Add and Remove make no name check, and Remove of a field that is not listed does nothing.
void TFields::Add(TField *field) { fields_.push_back(field); }

void TFields::Remove(TField *field) {
  const int i = IndexOf(field);
  if (i >= 0) fields_.erase(fields_.begin() + i);
}

// ---- TFieldDefs ----------------------------------------------------------------

TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required) {
  // Names are unique with case ignored. The returned reference stays valid only until the next
  // Add, which may reallocate the vector.
  if (IndexOf(name) >= 0) throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
  defs_.emplace_back(name, type, size, required);
  return defs_.back();
}

int TFieldDefs::IndexOf(const QString &name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (defs_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

TFieldDef &TFieldDefs::Find(const QString &name) {
  const int i = IndexOf(name);
  // Unlike IndexOf, a missing name raises.
  if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
  return defs_[size_t(i)];
}
