// TField and the platform field classes, the field list of a dataset and
// the field definitions it is built from.
//
// A field is a QObject (owner as parent, component name as objectName) that
// stands for one column of its dataset; it holds no value itself. Every
// value access reads or writes the dataset's active record: the current row
// in browse state, the edit buffer in edit or insert state, the row being
// filtered while a filter runs. Cells are never objects.
//
// Conversions follow the class library under the fixed German settings
// (decimal comma, "dd.mm.yyyy hh:nn:ss"). A conversion the value does not
// allow ("abc" as an integer) raises EConvertError "'abc' ist kein gültiger
// Integerwert" and the like; access without an active record raises
// EDatabaseError.
//
// Classes derived outside the platform (the framework's field classes)
// override the protected virtual hooks: GetAsString, GetText,
// GetDefaultWidth, Change, and the setters.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/dataset_types.h"
#include "platform/date_time.h"
#include "platform/variant.h"

class TDataSet;
class TField;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

using TFieldNotifyEvent = std::function<void(TField *sender)>;
// Display or edit text of a field; the handler sets text.
using TFieldGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField *sender, const QString &text)>;

class TField : public QObject {
  Q_OBJECT

 public:
  explicit TField(QObject *owner = nullptr);
  ~TField() override;

  // The class name as the class library reports it ("TStringField"),
  // taken from the meta object so derived classes report their own.
  QString ClassName() const;

  // ---- Placement ------------------------------------------------------
  TDataSet *DataSet() const { return dataSet_; }
  // Attaches the field to a closed dataset's field list (a persistent
  // field) or detaches it (nullptr). Raises EDatabaseError on an open
  // dataset or a duplicate field name.
  void SetDataSet(TDataSet *dataSet);
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString &name);
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
  // Position in the dataset's Fields, -1 when detached.
  int Index() const;
  // Characters of a string field, bytes of a bytes field, 0 otherwise.
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }
  bool IsBlob() const;

  // ---- Presentation ---------------------------------------------------
  // The label shown for the field; the field name when none is set.
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const QString &label) { displayLabel_ = label; }
  QString DisplayName() const { return DisplayLabel(); }
  // Characters to show; GetDefaultWidth() until one is set.
  int DisplayWidth() const { return displayWidth_ >= 0 ? displayWidth_ : GetDefaultWidth(); }
  void SetDisplayWidth(int width) { displayWidth_ = width; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment) { alignment_ = alignment; }

  // ---- Rules ----------------------------------------------------------
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // A required field must not be NULL when its record is posted
  // ("Field 'X' must have a value").
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags flags) { providerFlags_ = flags; }
  // Not read-only, a data field, and its dataset can be modified.
  bool CanModify() const;

  // ---- Lookup fields (FieldKind fkLookup) -----------------------------
  // The value is LookupDataSet->Lookup(LookupKeyFields, the values of this
  // dataset's KeyFields, LookupResultField); read-only.
  TDataSet *LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet *dataSet) { lookupDataSet_ = dataSet; }
  QString KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString &names) { keyFields_ = names; }
  QString LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const QString &names) { lookupKeyFields_ = names; }
  QString LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const QString &name) { lookupResultField_ = name; }

  // ---- Values of the active record ------------------------------------
  bool IsNull() const;
  // Sets NULL (through the same path as a setter: validate, change).
  void Clear();
  QString AsString() const { return GetAsString(); }
  int AsInteger() const { return GetAsInteger(); }
  qint64 AsLargeInt() const { return GetAsLargeInt(); }
  double AsFloat() const { return GetAsFloat(); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  bool AsBoolean() const { return GetAsBoolean(); }
  // The value as a variant of the field's kind; Null for NULL. Blob and
  // bytes fields give their bytes as a text of one character per byte.
  Variant AsVariant() const { return GetAsVariant(); }
  Variant Value() const { return GetAsVariant(); }
  // The bytes of a blob or bytes field; the UTF-8 of any other text.
  QByteArray AsBytes() const;
  // Setting a value puts nothing in edit state: the dataset must be in
  // edit or insert state ("Dataset not in edit or insert mode" otherwise).
  // A read-only field raises "Field 'X' cannot be modified".
  virtual void SetAsString(const QString &value);
  virtual void SetAsInteger(int value) { SetAsLargeInt(value); }
  virtual void SetAsLargeInt(qint64 value);
  virtual void SetAsFloat(double value);
  virtual void SetAsDateTime(TDateTime value);
  virtual void SetAsBoolean(bool value);
  // Empty and Null clear the field; other kinds convert to the field's.
  virtual void SetAsVariant(const Variant &value);
  void SetValue(const Variant &value) { SetAsVariant(value); }
  virtual void SetAsBytes(const QByteArray &value);

  // Edit text (Text) and display text (DisplayText): OnGetText when set,
  // else GetText.
  QString Text() const;
  QString DisplayText() const;
  // OnSetText when set, else SetAsString.
  void SetText(const QString &text);

  // The value when the record was last saved (the change log's original);
  // the current value for an unchanged record. Unassigned (empty) for an
  // inserted record and without an active record.
  Variant OldValue() const;
  // The value as it will be written. On a delta: unassigned (empty) when
  // the field did not change. Elsewhere the current value.
  Variant NewValue() const;
  // Sets the value to be written: the reconcile step's correction.
  void SetNewValue(const Variant &value);
  // The value the database holds, known only while a refused row is
  // reconciled; unassigned otherwise.
  Variant CurValue() const;

  // ---- Events ----------------------------------------------------------
  TFieldNotifyEvent OnChange;     // after a value was set
  TFieldNotifyEvent OnValidate;   // before a value is stored; may raise
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 protected:
  void SetDataType(TFieldType type) { dataType_ = type; }

  // Conversions of the stored value; NULL gives "", 0, 0.0 or False.
  virtual QString GetAsString() const;
  virtual int GetAsInteger() const;
  virtual qint64 GetAsLargeInt() const;
  virtual double GetAsFloat() const;
  virtual TDateTime GetAsDateTime() const;
  virtual bool GetAsBoolean() const;
  virtual Variant GetAsVariant() const;
  // The display text (displayText) or the edit text of the value.
  virtual void GetText(QString &text, bool displayText) const;
  virtual int GetDefaultWidth() const;
  // Called after a value was set: runs OnChange.
  virtual void Change();
  // Called before a value is stored: runs OnValidate.
  virtual void Validate();

  // Text of a date-time value in the field's form (date fields without
  // time, time fields without date).
  virtual QString DateTimeText(TDateTime value) const;

 private:
  friend class TDataSet;
  friend class TFields;

  TDataSet *dataSet_ = nullptr;
  QString fieldName_;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  int size_ = 0;
  int precision_ = 0;
  QString displayLabel_;
  int displayWidth_ = -1;
  bool visible_ = true;
  TAlignment alignment_ = taLeftJustify;
  bool readOnly_ = false;
  bool required_ = false;
  TProviderFlags providerFlags_ = {pfInUpdate, pfInWhere};
  TDataSet *lookupDataSet_ = nullptr;
  QString keyFields_, lookupKeyFields_, lookupResultField_;
  int column_ = -1;  // the dataset's storage column; -1 for calculated and lookup
};

// ---- The platform field classes ----------------------------------------

class TStringField : public TField {
  Q_OBJECT
 public:
  explicit TStringField(QObject *owner = nullptr);
};

class TWideStringField : public TStringField {
  Q_OBJECT
 public:
  explicit TWideStringField(QObject *owner = nullptr);
};

class TGuidField : public TStringField {
  Q_OBJECT
 public:
  explicit TGuidField(QObject *owner = nullptr);
};

class TNumericField : public TField {
  Q_OBJECT
 public:
  explicit TNumericField(QObject *owner = nullptr);
  // The FormatFloat format of the display text (platform/float_format.h);
  // empty: the value's plain text. The edit text never follows it.
  QString DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString &format) { displayFormat_ = format; }

 protected:
  void GetText(QString &text, bool displayText) const override;

 private:
  QString displayFormat_;
};

class TIntegerField : public TNumericField {
  Q_OBJECT
 public:
  explicit TIntegerField(QObject *owner = nullptr);
};

class TSmallintField : public TIntegerField {
  Q_OBJECT
 public:
  explicit TSmallintField(QObject *owner = nullptr);
};

class TWordField : public TIntegerField {
  Q_OBJECT
 public:
  explicit TWordField(QObject *owner = nullptr);
};

class TAutoIncField : public TIntegerField {
  Q_OBJECT
 public:
  explicit TAutoIncField(QObject *owner = nullptr);
};

class TLargeintField : public TNumericField {
  Q_OBJECT
 public:
  explicit TLargeintField(QObject *owner = nullptr);
};

class TFloatField : public TNumericField {
  Q_OBJECT
 public:
  explicit TFloatField(QObject *owner = nullptr);
};

class TCurrencyField : public TFloatField {
  Q_OBJECT
 public:
  explicit TCurrencyField(QObject *owner = nullptr);
};

class TBCDField : public TNumericField {
  Q_OBJECT
 public:
  explicit TBCDField(QObject *owner = nullptr);
};

class TFMTBCDField : public TNumericField {
  Q_OBJECT
 public:
  explicit TFMTBCDField(QObject *owner = nullptr);
};

class TBooleanField : public TField {
  Q_OBJECT
 public:
  explicit TBooleanField(QObject *owner = nullptr);
};

class TDateTimeField : public TField {
  Q_OBJECT
 public:
  explicit TDateTimeField(QObject *owner = nullptr);
};

class TDateField : public TDateTimeField {
  Q_OBJECT
 public:
  explicit TDateField(QObject *owner = nullptr);
};

class TTimeField : public TDateTimeField {
  Q_OBJECT
 public:
  explicit TTimeField(QObject *owner = nullptr);
};

class TSQLTimeStampField : public TField {
  Q_OBJECT
 public:
  explicit TSQLTimeStampField(QObject *owner = nullptr);
};

class TBinaryField : public TField {
  Q_OBJECT
 public:
  explicit TBinaryField(QObject *owner = nullptr);
};

class TBytesField : public TBinaryField {
  Q_OBJECT
 public:
  explicit TBytesField(QObject *owner = nullptr);
};

class TVarBytesField : public TBytesField {
  Q_OBJECT
 public:
  explicit TVarBytesField(QObject *owner = nullptr);
};

// Blob fields: ftBlob, ftOraBlob (BlobType tells), and the text kinds in
// TMemoField. BlobSize is the stored length: bytes of a blob, characters
// of a memo.
class TBlobField : public TField {
  Q_OBJECT
 public:
  explicit TBlobField(QObject *owner = nullptr);
  TFieldType BlobType() const { return DataType(); }
  // Sets the blob type (ftBlob, ftOraBlob, ftMemo, ftOraClob, ...).
  void SetBlobType(TFieldType type) { SetDataType(type); }
  int BlobSize() const;
};

class TMemoField : public TBlobField {
  Q_OBJECT
 public:
  explicit TMemoField(QObject *owner = nullptr);
};

class TGraphicField : public TBlobField {
  Q_OBJECT
 public:
  explicit TGraphicField(QObject *owner = nullptr);
};

// A field class as the class library passes it around: a way to create a
// field of that class. NewField<T> is the creator of class T.
using TFieldClass = TField *(*)(QObject *owner);
template <class T>
TField *NewField(QObject *owner) {
  return new T(owner);
}

// The platform's field class for a field type (TStringField for ftString
// and ftFixedChar, TMemoField for ftMemo and ftOraClob, ...); nullptr for a
// type without one.
TFieldClass DefaultFieldClass(TFieldType type);

// ---- The field list of a dataset -------------------------------------

// The fields of one dataset in their order. The list does not own the
// fields: their owner (a QObject parent, normally the dataset's owner or
// the dataset itself for default fields) does.
class TFields {
 public:
  int Count() const { return int(fields_.size()); }
  TField *Fields(int index) const;  // raises EDatabaseError out of range
  TField *operator[](int index) const { return Fields(index); }
  // Case-insensitive search; nullptr when there is none.
  TField *FindField(const QString &name) const;
  int IndexOf(const TField *field) const;

  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }

 private:
  friend class TDataSet;
  friend class TField;
  void Add(TField *field);
  void Remove(TField *field);
  void Clear() { fields_.clear(); }

  std::vector<TField *> fields_;
};

// ---- Field definitions ------------------------------------------------

// One column as the data source describes it, before fields exist.
class TFieldDef {
 public:
  TFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false)
      : Name(name), DataType(type), Size(size), Required(required) {}
  QString Name;
  TFieldType DataType;
  int Size;          // characters of a string, bytes of a bytes column
  bool Required;
  int Precision = 0;  // digits of a number, 0 unknown
  bool ReadOnly = false;
};

class TFieldDefs {
 public:
  int Count() const { return int(defs_.size()); }
  TFieldDef &Items(int index) { return defs_.at(size_t(index)); }
  const TFieldDef &Items(int index) const { return defs_.at(size_t(index)); }
  TFieldDef &operator[](int index) { return Items(index); }
  // Appends a definition; a name already present (case-insensitive)
  // raises EDatabaseError "Duplicate field name 'X'".
  TFieldDef &Add(const QString &name, TFieldType type, int size = 0, bool required = false);
  int IndexOf(const QString &name) const;  // case-insensitive, -1 when absent
  // The definition of that name; raises EDatabaseError "Field 'X' not found".
  TFieldDef &Find(const QString &name);
  void Clear() { defs_.clear(); }

  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

 private:
  std::vector<TFieldDef> defs_;
};
