// The framework's field classes and the field class for each field type.
#include "data/field_classes.h"

#include <algorithm>

#include "data/client_dataset.h"

namespace {

// Every line break (CR LF, a lone CR, a lone LF) as CR LF.
QString withCrLf(QString text) {
  // Text with no CR and no LF is returned unchanged, so the three replace passes run only when
  // there is a line break to convert.
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return text;
  // The order matters: CR LF is folded to LF first, so the lone-CR pass cannot turn it into two
  // breaks. Then every LF becomes CR LF. For example, "a\r\nb\rc" becomes "a\nb\rc", then
  // "a\nb\nc", then "a\r\nb\r\nc".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

// The display text of a date that stands for no date: negative, or the
// open upper date.
void hideOpenDate(const TField &field, QString &text, bool displayText) {
  // Edit text and null fields keep the platform's text.
  if (!displayText || field.IsNull()) return;
  // A negative date is tested on the value, but the open upper date is matched by its formatted
  // text, so it is hidden only when the display format yields exactly that string.
  if (field.AsDateTime() < 0 || text == QStringLiteral("01.01.9999")) text.clear();
}

}  // namespace

// ---- Change callbacks ----

void TnmqFieldCallBacks::Add(const TFieldCallBack &callBack) {
  // count_ grows with every Add and is never lowered, since Del clears entries in place.
  entries_.push_back(callBack);
  ++count_;
}

// Matching entries are cleared rather than erased, so positions and count_ stay as they are, and
// Call skips cleared entries through Assigned().
void TnmqFieldCallBacks::Del(const TFieldCallBack &callBack) {
  for (TFieldCallBack &entry : entries_)
    if (entry.SameCode(callBack)) entry.Clear();
}

void TnmqFieldCallBacks::Call(QObject *sender, const Variant &value) const {
  // A callback may add further ones; those wait for the next change.
  const int used = count_;
  // The bound is the count taken before the loop, so an entry appended by a running callback is
  // left out of this round.
  for (int i = 0; i < used; ++i)
    if (entries_[size_t(i)].Assigned()) entries_[size_t(i)](sender, value);
}

void TnmqCallBackField::AddCallBack(const TFieldCallBack &callBack) {
  callBacks_.Add(callBack);
  // The callback is always stored. Registration happens only when the field's dataset is a
  // TnmqClientDataSet; otherwise the callbacks run only through DoCallBacks, as the Change
  // overrides here call it.
  TField *field = CallBackField();
  if (auto *dataSet = qobject_cast<TnmqClientDataSet *>(field->DataSet()))
    dataSet->RegisterField(field);
}

void TnmqCallBackField::DelCallBack(const TFieldCallBack &callBack) { callBacks_.Del(callBack); }

// The sender is the field itself, and the value is whatever the subclass supplies, such as
// AsString() or AsInteger().
void TnmqCallBackField::DoCallBacks() { callBacks_.Call(CallBackField(), CallBackValue()); }

// ---- Fields with behaviour ----

TnmqStringField::TnmqStringField(QObject *owner) : TStringField(owner) {}

QString TnmqStringField::GetAsString() const { return withCrLf(TStringField::GetAsString()); }

void TnmqStringField::Change() {
  // The platform's change handling runs first, and then the callbacks read the field's current
  // value.
  TStringField::Change();
  DoCallBacks();
}

TnmqWideStringField::TnmqWideStringField(QObject *owner) : TWideStringField(owner) {}

QString TnmqWideStringField::GetAsString() const {
  return withCrLf(TWideStringField::GetAsString());
}

TnmqIntegerField::TnmqIntegerField(QObject *owner) : TIntegerField(owner) {
  SetAlignment(taLeftJustify);
}

void TnmqIntegerField::Change() {
  TIntegerField::Change();
  DoCallBacks();
}

TnmqMemoField::TnmqMemoField(QObject *owner) : TMemoField(owner) {}

QString TnmqMemoField::GetAsString() const { return withCrLf(TMemoField::GetAsString()); }

void TnmqMemoField::GetText(QString &text, bool displayText) const {
  // Edit text, and any blob type other than memo and CLOB, keep the platform's text.
  if (!displayText || (BlobType() != ftMemo && BlobType() != ftOraClob)) {
    TMemoField::GetText(text, displayText);
    return;
  }
  // The base GetAsString is read directly, so no CR LF conversion happens here. The text is cut to
  // the smaller of DisplayWidth() and BlobSize(); for example, a width of 100 and a size of 40
  // give 40 characters.
  text = TMemoField::GetAsString().left(std::min(DisplayWidth(), BlobSize()));
}

void TnmqMemoField::Change() {
  TMemoField::Change();
  DoCallBacks();
}

TnmqDateField::TnmqDateField(QObject *owner) : TDateField(owner) {}

void TnmqDateField::GetText(QString &text, bool displayText) const {
  TDateField::GetText(text, displayText);
  // The platform forms the text first, and hideOpenDate may then blank it.
  hideOpenDate(*this, text, displayText);
}

TnmqTimeField::TnmqTimeField(QObject *owner) : TTimeField(owner) {}

TnmqDateTimeField::TnmqDateTimeField(QObject *owner) : TDateTimeField(owner) {}

void TnmqDateTimeField::GetText(QString &text, bool displayText) const {
  TDateTimeField::GetText(text, displayText);
  hideOpenDate(*this, text, displayText);
}

// ---- The class for a type ----

TFieldClass nmqFieldClass(TFieldType type) {
  // Each case returns the address of a NewField instantiation, and types that share one class fall
  // through to a single return.
  switch (type) {
    case ftString:
    case ftFixedChar: return &NewField<TnmqStringField>;
    case ftSmallint: return &NewField<TnmqSmallintField>;
    case ftInteger: return &NewField<TnmqIntegerField>;
    case ftWord: return &NewField<TnmqWordField>;
    case ftBoolean: return &NewField<TnmqBooleanField>;
    case ftFloat: return &NewField<TnmqFloatField>;
    case ftCurrency: return &NewField<TnmqCurrencyField>;
    case ftBCD: return &NewField<TnmqBCDField>;
    case ftDate: return &NewField<TnmqDateField>;
    case ftTime: return &NewField<TnmqTimeField>;
    case ftDateTime: return &NewField<TnmqDateTimeField>;
    case ftBytes: return &NewField<TnmqBytesField>;
    case ftVarBytes: return &NewField<TnmqVarBytesField>;
    case ftAutoInc: return &NewField<TnmqAutoIncField>;
    // All of these binary kinds share TnmqBlobField, while memo and CLOB get the text-aware
    // TnmqMemoField below.
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return &NewField<TnmqBlobField>;
    case ftMemo:
    case ftOraClob: return &NewField<TnmqMemoField>;
    case ftGraphic: return &NewField<TnmqGraphicField>;
    case ftWideString: return &NewField<TnmqWideStringField>;
    case ftLargeint: return &NewField<TnmqLargeIntField>;
    case ftGuid: return &NewField<TnmqGuidField>;
    // Callers must handle nullptr for any type not listed.
    default: return nullptr;
  }
}
