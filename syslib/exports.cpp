// The C exports of libnmq21.so: compatibility answers, the converter, RTF
// to text, column types and the create-table statement. No exception may
// leave the library, so every entry catches them.
#define NMQ21_BUILDING
#include "syslib/nmq21.h"

#include "syslib/column_types.h"
#include "syslib/compatibility_answers.h"
#include "platform/rtf_reader.h"
#include "syslib/sql_converter.h"
#include "syslib/table_statement.h"

#include <QString>
#include <QStringDecoder>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

char *copyToMalloc(const QByteArray &bytes) {
  const size_t size = static_cast<size_t>(bytes.size()) + 1;
  char *text = static_cast<char *>(std::malloc(size));
  if (text) std::memcpy(text, bytes.constData(), size);
  return text;
}

// The caller's text as it is: a leading byte order mark stays a character
// of the text (QString::fromUtf8 would drop it).
QString fromUtf8(const char *text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(QByteArrayView(text ? text : ""));
}

// convert applied to the text behind a leading byte order mark, the mark
// kept in front of the result: it marks the text's encoding, so no
// conversion reads it as part of a statement or of RTF.
template <typename Convert>
QString behindByteOrderMark(const QString &text, Convert convert) {
  const QChar mark(0xFEFF);
  if (!text.startsWith(mark)) return convert(text);
  return mark + convert(text.mid(1));
}

// Stores copies of every text, or NULL in all of them when one copy fails.
void storeTexts(std::initializer_list<std::pair<char **, QString>> texts) {
  bool failed = false;
  for (const auto &[target, text] : texts) {
    *target = copyToMalloc(text.toUtf8());
    failed = failed || !*target;
  }
  if (!failed) return;
  for (const auto &entry : texts) {
    std::free(*entry.first);
    *entry.first = nullptr;
  }
}

std::vector<TTableColumnSource> columnSources(const nmq21Field *fields, int32_t count) {
  std::vector<TTableColumnSource> sources;
  for (int32_t i = 0; fields && i < count; ++i)
    sources.push_back({fromUtf8(fields[i].name), static_cast<TFieldType>(fields[i].kind), fields[i].size});
  return sources;
}

// The header's kinds are the dataset's field types.
static_assert(NMQ21_FIELD_STRING == ftString && NMQ21_FIELD_SMALLINT == ftSmallint &&
              NMQ21_FIELD_INTEGER == ftInteger && NMQ21_FIELD_WORD == ftWord &&
              NMQ21_FIELD_BOOLEAN == ftBoolean && NMQ21_FIELD_FLOAT == ftFloat &&
              NMQ21_FIELD_CURRENCY == ftCurrency && NMQ21_FIELD_BCD == ftBCD &&
              NMQ21_FIELD_DATE == ftDate && NMQ21_FIELD_TIME == ftTime &&
              NMQ21_FIELD_DATETIME == ftDateTime && NMQ21_FIELD_BYTES == ftBytes &&
              NMQ21_FIELD_VARBYTES == ftVarBytes && NMQ21_FIELD_AUTOINC == ftAutoInc &&
              NMQ21_FIELD_BLOB == ftBlob && NMQ21_FIELD_MEMO == ftMemo &&
              NMQ21_FIELD_FIXEDCHAR == ftFixedChar && NMQ21_FIELD_WIDESTRING == ftWideString &&
              NMQ21_FIELD_LARGEINT == ftLargeint && NMQ21_FIELD_ORABLOB == ftOraBlob &&
              NMQ21_FIELD_ORACLOB == ftOraClob && NMQ21_FIELD_GUID == ftGuid &&
              NMQ21_FIELD_UNKNOWN == ftUnknown);

}  // namespace

extern "C" NMQ21_API uint16_t CompileInfo(uint16_t code) { return libraryCompileInfo(code); }

extern "C" NMQ21_API const char *getCompVersion(uint16_t code) {
  return libraryCompVersion(code);
}

extern "C" NMQ21_API void sqlConvert(char **result, const char *statement, int32_t mode) {
  if (!result) return;
  *result = nullptr;
  try {
    const QString converted = behindByteOrderMark(fromUtf8(statement), [mode](const QString &text) {
      QString out;
      sqlConvert(out, text, static_cast<int>(mode));
      return out;
    });
    *result = copyToMalloc(converted.toUtf8());
  } catch (...) {
    *result = nullptr;
  }
}

extern "C" NMQ21_API void RtfToText(char **result, const char *rtf) {
  if (!result) return;
  *result = nullptr;
  try {
    *result = copyToMalloc(behindByteOrderMark(fromUtf8(rtf), rtfPlainText).toUtf8());
  } catch (...) {
    *result = nullptr;
  }
}

extern "C" NMQ21_API void SqlColumnType(char **result, int32_t kind, int32_t size, int32_t dialect) {
  if (!result) return;
  *result = nullptr;
  try {
    // Numbers outside the enumeration have no type; they never reach it.
    const bool known = kind >= ftUnknown && kind <= ftWideMemo;
    const QString type = known ? sqlColumnType(static_cast<TFieldType>(kind), size, dialect) : QString();
    *result = copyToMalloc(type.toUtf8());
  } catch (...) {
    *result = nullptr;
  }
}

extern "C" NMQ21_API void CreateTableStrucFromDatasource(char **statement, char **keyFields,
                                                         char **message, const char *table,
                                                         const char *keyFieldsIn,
                                                         const nmq21Field *fields, int32_t count,
                                                         int32_t firstFieldAsKey, int32_t dialect) {
  if (!statement || !keyFields || !message) return;
  *statement = *keyFields = *message = nullptr;
  try {
    QString keys = fromUtf8(keyFieldsIn), text;
    const QString built = buildCreateTableStatement(fromUtf8(table), keys, columnSources(fields, count),
                                                    firstFieldAsKey != 0, dialect, text);
    storeTexts({{statement, built}, {keyFields, keys}, {message, text}});
  } catch (...) {
    for (char **target : {statement, keyFields, message}) {
      std::free(*target);
      *target = nullptr;
    }
  }
}

extern "C" NMQ21_API void nmqFreeText(char *text) { std::free(text); }
