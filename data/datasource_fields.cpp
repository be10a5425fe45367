// TnmqDatasource: typed field access, field tests, the record checksum and
// the client dataset's parameters.
#include <QRegularExpression>

#include "data/client_dataset.h"
#include "data/datasource.h"
#include "foundation/md5_hex.h"
#include "foundation/message_output.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"
#include "platform/exceptions.h"

namespace {

// Prefix of every place passed to report in this file.
const QString kPlace = QStringLiteral("TnmqDatasource.");

// Gives for example "TnmqDatasource.asFloat (PRICE"; only the asVariant getter adds a closing
// parenthesis.
QString getterPlace(const char *operation, const QString &name) {
  return kPlace + QLatin1String(operation) + QStringLiteral(" (") + name;
}

// Only these types get their line breaks normalised in asString.
bool isTextType(TFieldType type) {
  switch (type) {
    case ftString: case ftBlob: case ftMemo: case ftFixedChar: case ftWideString:
    case ftOraClob: case ftFixedWideChar: case ftWideMemo:
      return true;
    default:
      return false;
  }
}

// Every line break (CR LF, lone LF or lone CR) as CR LF.
QString withCrLf(const QString &text) {
  // CR LF comes first in the alternation so a pair counts as one break, not two: "a\r\nb\nc\r"
  // becomes "a\r\nb\r\nc\r\n".
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QString result = text;
  return result.replace(breaks, QStringLiteral("\r\n"));
}

bool inEditState(const TDataSet *dataSet) {
  const TDataSetState s = dataSet->State();
  // dsSetKey counts as editing too, so asInteger calls no Edit in that state.
  return s == dsEdit || s == dsInsert || s == dsSetKey;
}

}  // namespace

// ---- Getters -------------------------------------------------------------------------

Variant TnmqDatasource::asVariant(const QString &name) {
  try {
    // A missing field makes FieldByName raise; the exception is reported and Null returned.
    return DataSet()->FieldByName(name)->AsVariant();
  } catch (const Exception &e) {
    report(e, getterPlace("asVariant", name) + QStringLiteral(")"));
    return Variant::Null();
  }
}

int TnmqDatasource::AsInteger(const QString &name) {
  try {
    return DataSet()->FieldByName(name)->AsInteger();
  } catch (const Exception &e) {
    report(e, getterPlace("AsInteger", name));
    return 0;
  }
}

QString TnmqDatasource::asString(const QString &name) {
  try {
    const TField *field = DataSet()->FieldByName(name);
    // Client datasets and non-text fields give their text unchanged; only a direct query's text
    // fields pass through withCrLf.
    if (clientDataSet() || !isTextType(field->DataType())) return field->AsString();
    return withCrLf(field->AsString());
  } catch (const Exception &e) {
    report(e, getterPlace("asString", name));
    return {};
  }
}

double TnmqDatasource::asFloat(const QString &name) {
  try {
    return DataSet()->FieldByName(name)->AsFloat();
  } catch (const Exception &e) {
    report(e, getterPlace("asFloat", name));
    return 0;
  }
}

TDateTime TnmqDatasource::asDateTime(const QString &name) {
  try {
    return DataSet()->FieldByName(name)->AsDateTime();
  } catch (const Exception &e) {
    report(e, getterPlace("asDateTime", name));
    return 0;
  }
}

// ---- Setters -------------------------------------------------------------------------

bool TnmqDatasource::asVariant(const QString &name, const Variant &value, bool force) {
  try {
    TField *field = DataSet()->FieldByName(name);
    // Compared by Variant equality; when unchanged, nothing is edited. Otherwise Edit is called
    // whatever the current state.
    if (!force && field->AsVariant() == value) return false;
    DataSet()->Edit();
    field->SetAsVariant(value);
    return true;
  } catch (const Exception &e) {
    report(e, getterPlace("asVariant", name));
    return false;
  }
}

bool TnmqDatasource::asInteger(const QString &name, int value, bool force) {
  try {
    TField *field = DataSet()->FieldByName(name);
    // A NULL field never counts as unchanged, so writing 0 to a NULL field sets it even without
    // force.
    if (!force && !field->IsNull() && field->AsInteger() == value) return false;
    if (!inEditState(DataSet())) DataSet()->Edit();
    field->SetAsInteger(value);
    return true;
  } catch (const Exception &e) {
    report(e, getterPlace("asInteger", name));
    return false;
  }
}

bool TnmqDatasource::asString(const QString &name, const QString &value, bool force) {
  try {
    TField *field = DataSet()->FieldByName(name);
    if (!force && field->AsString() == value) return false;
    DataSet()->Edit();
    field->SetAsString(value);
    return true;
  } catch (const Exception &e) {
    report(e, getterPlace("asString", name));
    return false;
  }
}

bool TnmqDatasource::setDateValue(const QString &place, const QString &name, TDateTime value, bool force) {
  try {
    TField *field = DataSet()->FieldByName(name);
    const double current = field->AsDateTime();
    // A zero value never counts as unchanged, so it always takes the clearing path below; nonzero
    // values count as unchanged only when equal and the field is not NULL.
    const bool unchanged = current == double(value) && (current != 0 || double(value) != 0) && !field->IsNull();
    if (!force && unchanged) return false;
    DataSet()->Edit();
    // Zero clears a field that holds a value; a field already NULL is only put into Edit, and the
    // call still answers True.
    if (double(value) != 0)
      field->SetAsDateTime(value);
    else if (!field->IsNull())
      field->Clear();
    return true;
  } catch (const Exception &e) {
    report(e, place);
    return false;
  }
}

bool TnmqDatasource::asDate(const QString &name, TDateTime value, bool force) {
  return setDateValue(getterPlace("asDate", name), name, value, force);
}

bool TnmqDatasource::asDateTime(const QString &name, TDateTime value, bool force) {
  return setDateValue(getterPlace("asDateTime", name), name, value, force);
}

// ---- Field tests ---------------------------------------------------------------------

bool TnmqDatasource::isEmptyField(const QString &name) {
  // An inactive dataset answers True without any field lookup.
  if (!isActive()) return true;
  const TField *field = DataSet()->FieldByName(name);
  // A text of only whitespace counts as empty.
  return field->IsNull() || field->AsString().trimmed().isEmpty();
}

TField *TnmqDatasource::FindField(const QString &name) const {
  return DataSet() ? DataSet()->FindField(name) : nullptr;
}

bool TnmqDatasource::FieldsExist(const QString &names) const {
  // Each part is trimmed; empty parts such as in "A;;B" or after a trailing ";" are looked up too.
  for (const QString &name : names.split(u';')) {
    if (!FindField(name.trimmed())) return false;
  }
  return true;
}

bool TnmqDatasource::BlobIsEmpty(const QString &name) {
  const TField *field = DataSet()->FieldByName(name);
  // Blob fields are judged by their blob size, all others by their byte content.
  if (const auto *blob = qobject_cast<const TBlobField *>(field)) return blob->BlobSize() == 0;
  return field->AsBytes().isEmpty();
}

bool TnmqDatasource::BlobClear(const QString &name) {
  DataSet()->FieldByName(name)->Clear();
  // Answers whether the clear left the field empty.
  return BlobIsEmpty(name);
}

// ---- Checksum ------------------------------------------------------------------------

QString TnmqDatasource::getChecksum() {
  try {
    QString joined;
    const TFields &fields = DataSet()->Fields();
    // Last field first; a field named checksum in any case adds the fixed text, so the stored
    // checksum never feeds into itself. Example: ID 7, NAME "x", CHECKSUM gives "CHECKSUMx7".
    for (int i = fields.Count() - 1; i >= 0; --i) {
      const TField *field = fields[i];
      joined += field->FieldName().compare(QLatin1String("checksum"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("CHECKSUM")
                    : asString(field->FieldName());
    }
    // Only a record whose field texts are all empty gives an empty result instead of a hash.
    return joined.isEmpty() ? QString() : Md5Hex(joined);
  } catch (const Exception &e) {
    report(e, kPlace + QStringLiteral("getChecksum()"));
    return {};
  }
}

bool TnmqDatasource::setChecksum() {
  try {
    const QString checksum = getChecksum();
    // The asString setter reports its own failures and leaves an equal value alone; this still
    // answers True in both cases.
    if (checksum.isEmpty()) return false;
    asString(QStringLiteral("checksum"), checksum);
    return true;
  } catch (const Exception &e) {
    report(e, kPlace + QStringLiteral("setChecksum()"));
    return false;
  }
}

// ---- Smaller field operations ----------------------------------------------------------

int TnmqDatasource::SaveFieldStates() {
  // Without a dataset the count is 0.
  const int count = DataSet() ? DataSet()->FieldCount() : 0;
  // A snapshot is taken only when the field count differs from the stored one; with the same count
  // the first snapshot is kept even if visibility changed since.
  if (int(fieldStates_.size()) != count) {
    fieldStates_.assign(size_t(count), false);
    for (int i = 0; i < count; ++i) fieldStates_[size_t(i)] = DataSet()->Fields()[i]->Visible();
  }
  return int(fieldStates_.size());
}

int TnmqDatasource::CountMatches(const QString &name, const QString &value) {
  int count = 0;
  saveRecno();
  for (DataSet()->First(); !DataSet()->Eof(); DataSet()->Next()) {
    // An empty value matches every record.
    if (DataSet()->FieldByName(name)->AsString().startsWith(value, Qt::CaseInsensitive)) ++count;
  }
  resetRecno();
  return count;
}

void TnmqDatasource::addParam(const QString &name, int type, bool clear) {
  TClientDataSet *cds = clientDataSet();
  // Only a client dataset takes parameters; a blank name does nothing.
  if (!cds || name.trimmed().isEmpty()) return;
  TParams &params = cds->Params();
  // A single parameter of exactly this name is left in place, with or without clear.
  if (params.Count() == 1 && params[0].Name() == name) return;
  if (clear) params.Clear();
  // Stored trimmed and upper-cased: addStringParam(" id ", true) empties the list and creates the
  // string parameter "ID".
  params.CreateParam(TFieldType(type), name.trimmed().toUpper());
}

void TnmqDatasource::addStringParam(const QString &name, bool clear) { addParam(name, ftString, clear); }
void TnmqDatasource::addIntegerParam(const QString &name, bool clear) { addParam(name, ftInteger, clear); }
