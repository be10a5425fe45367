// The framework's field classes: one for each platform field class, which
// the client dataset creates for its fields. Most only carry the framework's
// class name; the string, integer and memo fields keep change callbacks,
// string, wide string and memo fields give their text with CR LF line
// breaks, the lookup-capable fields keep the name of their lookup table and
// the string and integer fields own a lookup definition, date fields hide
// the open upper date and negative dates in their display text, and memo
// fields display their beginning.
#pragma once

#include <memory>
#include <vector>

#include "data/match_control.h"
#include "data/method_pointer.h"
#include "platform/dataset/field.h"
#include "platform/variant.h"

// Receives a field (the sender) and its new value.
using TFieldCallBack = TMethodPointer<QObject *, const Variant &>;

// The change callbacks of one field. Entries are never removed: a deleted
// one is cleared and skipped, so the count of used entries only grows.
class TnmqFieldCallBacks {
 public:
  void Add(const TFieldCallBack &callBack);
  // Clears every entry with the callback's code.
  void Del(const TFieldCallBack &callBack);
  // Calls every entry with a code, in order.
  void Call(QObject *sender, const Variant &value) const;
  int Count() const { return count_; }

 private:
  std::vector<TFieldCallBack> entries_;
  int count_ = 0;
};

// What the client dataset's field registry asks of a field with change
// callbacks.
class TnmqCallBackField {
 public:
  virtual ~TnmqCallBackField() = default;
  // Appends the callback; on a client dataset the field registers itself
  // there, so that the callbacks also run after every scroll and delete.
  void AddCallBack(const TFieldCallBack &callBack);
  // Clears every entry with the callback's code; the count stays.
  void DelCallBack(const TFieldCallBack &callBack);
  // Calls every used entry with the field and its value.
  void DoCallBacks();
  int CallBackCount() const { return callBacks_.Count(); }

 protected:
  virtual TField *CallBackField() = 0;
  virtual Variant CallBackValue() const = 0;

 private:
  TnmqFieldCallBacks callBacks_;
};

// The name of the table a lookup field reads (the client dataset builds
// its lookup dataset from it before the first open).
class TnmqLookupTableField {
 public:
  virtual ~TnmqLookupTableField() = default;
  QString LookupTableName() const { return lookupTableName_; }
  void SetLookupTableName(const QString &name) { lookupTableName_ = name; }

 private:
  QString lookupTableName_;
};

// A lookup definition owned by the field; its two events are the field's.
class TnmqMatchControlField : public TnmqLookupTableField {
 public:
  TnmqMatchControlField() : matchControl_(std::make_unique<TMatchControl>()) {}
  TMatchControl *MatchControl() const { return matchControl_.get(); }
  TMatchFilterEvent OnBeforeMatch() const { return matchControl_->OnBeforeMatch; }
  void SetOnBeforeMatch(const TMatchFilterEvent &event) { matchControl_->OnBeforeMatch = event; }
  TMatchFilterEvent OnAfterMatch() const { return matchControl_->OnAfterMatch; }
  void SetOnAfterMatch(const TMatchFilterEvent &event) { matchControl_->OnAfterMatch = event; }

 private:
  std::unique_ptr<TMatchControl> matchControl_;
};

class TnmqStringField : public TStringField, public TnmqMatchControlField,
                        public TnmqCallBackField {
  Q_OBJECT
 public:
  explicit TnmqStringField(QObject *owner = nullptr);
  // Kept with the field; nothing here reads it.
  bool LookupPickStyle() const { return lookupPickStyle_; }
  void SetLookupPickStyle(bool on) { lookupPickStyle_ = on; }

 protected:
  QString GetAsString() const override;
  void Change() override;
  TField *CallBackField() override { return this; }
  Variant CallBackValue() const override { return Variant(AsString()); }

 private:
  bool lookupPickStyle_ = false;
};

class TnmqWideStringField : public TWideStringField {
  Q_OBJECT
 public:
  explicit TnmqWideStringField(QObject *owner = nullptr);

 protected:
  QString GetAsString() const override;
};

class TnmqIntegerField : public TIntegerField, public TnmqMatchControlField,
                         public TnmqCallBackField {
  Q_OBJECT
 public:
  // Left-justified, unlike the platform's numbers.
  explicit TnmqIntegerField(QObject *owner = nullptr);

 protected:
  void Change() override;
  TField *CallBackField() override { return this; }
  Variant CallBackValue() const override { return Variant(AsInteger()); }
};

class TnmqMemoField : public TMemoField, public TnmqCallBackField {
  Q_OBJECT
 public:
  explicit TnmqMemoField(QObject *owner = nullptr);

 protected:
  QString GetAsString() const override;
  // The display text of a memo is its stored beginning, at most
  // DisplayWidth characters.
  void GetText(QString &text, bool displayText) const override;
  int GetDefaultWidth() const override { return 100; }
  void Change() override;
  TField *CallBackField() override { return this; }
  Variant CallBackValue() const override { return Variant(AsString()); }
};

// Date and date-time fields display nothing for a negative date and for the
// open upper date 01.01.9999; their edit text stays the platform's.
class TnmqDateField : public TDateField, public TnmqLookupTableField {
  Q_OBJECT
 public:
  explicit TnmqDateField(QObject *owner = nullptr);

 protected:
  void GetText(QString &text, bool displayText) const override;
};

class TnmqTimeField : public TTimeField, public TnmqLookupTableField {
  Q_OBJECT
 public:
  explicit TnmqTimeField(QObject *owner = nullptr);
};

class TnmqDateTimeField : public TDateTimeField, public TnmqLookupTableField {
  Q_OBJECT
 public:
  explicit TnmqDateTimeField(QObject *owner = nullptr);

 protected:
  void GetText(QString &text, bool displayText) const override;
};

// The classes that add nothing but their name.

class TnmqSmallintField : public TSmallintField {
  Q_OBJECT
 public:
  explicit TnmqSmallintField(QObject *owner = nullptr) : TSmallintField(owner) {}
};

class TnmqWordField : public TWordField {
  Q_OBJECT
 public:
  explicit TnmqWordField(QObject *owner = nullptr) : TWordField(owner) {}
};

class TnmqLargeIntField : public TLargeintField {
  Q_OBJECT
 public:
  explicit TnmqLargeIntField(QObject *owner = nullptr) : TLargeintField(owner) {}
};

class TnmqBooleanField : public TBooleanField {
  Q_OBJECT
 public:
  explicit TnmqBooleanField(QObject *owner = nullptr) : TBooleanField(owner) {}
};

class TnmqFloatField : public TFloatField {
  Q_OBJECT
 public:
  explicit TnmqFloatField(QObject *owner = nullptr) : TFloatField(owner) {}
};

class TnmqCurrencyField : public TCurrencyField {
  Q_OBJECT
 public:
  explicit TnmqCurrencyField(QObject *owner = nullptr) : TCurrencyField(owner) {}
};

class TnmqBCDField : public TBCDField {
  Q_OBJECT
 public:
  explicit TnmqBCDField(QObject *owner = nullptr) : TBCDField(owner) {}
};

class TnmqBytesField : public TBytesField {
  Q_OBJECT
 public:
  explicit TnmqBytesField(QObject *owner = nullptr) : TBytesField(owner) {}
};

class TnmqVarBytesField : public TVarBytesField {
  Q_OBJECT
 public:
  explicit TnmqVarBytesField(QObject *owner = nullptr) : TVarBytesField(owner) {}
};

class TnmqAutoIncField : public TAutoIncField {
  Q_OBJECT
 public:
  explicit TnmqAutoIncField(QObject *owner = nullptr) : TAutoIncField(owner) {}
};

class TnmqBlobField : public TBlobField {
  Q_OBJECT
 public:
  explicit TnmqBlobField(QObject *owner = nullptr) : TBlobField(owner) {}
};

class TnmqGraphicField : public TGraphicField {
  Q_OBJECT
 public:
  explicit TnmqGraphicField(QObject *owner = nullptr) : TGraphicField(owner) {}
};

class TnmqGuidField : public TGuidField {
  Q_OBJECT
 public:
  explicit TnmqGuidField(QObject *owner = nullptr) : TGuidField(owner) {}
};

// The framework's field class for a field type (TnmqStringField for string
// and fixed char, TnmqBlobField for the binary blob kinds, TnmqMemoField
// for memo and CLOB, ...); nullptr for a type the framework has none for.
TFieldClass nmqFieldClass(TFieldType type);
