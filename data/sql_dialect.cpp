// Dialect markers, the default connection's text services and the call of
// the system library's converter.
#include "data/sql_dialect.h"

#include "foundation/sql_text_tests.h"

#include "foundation/string_routines.h"
#include "foundation/sys_dll_loader.h"
#include "platform/exceptions.h"

#include <cstdint>

namespace {

// Active removes a marker so its text runs, Commented turns it into a comment opener or closer,
// and Kept leaves the marker in the text untouched.
enum class MarkerUse { Active, Commented, Kept };

struct MarkerFamily {
  const char *name;  // "sql" for "::sql::", "::sql_begin::", "::sql_end::"
  MarkerUse (*use)(bool msSql, const QString &version);
};

// The version is compared exactly: for sql2000, "8" activates its markers, "9" comments them out,
// and "10" or a blank version keeps them.
MarkerUse byVersion(const QString &version, const char *active, const char *commented) {
  if (version == QLatin1String(active)) return MarkerUse::Active;
  if (version == QLatin1String(commented)) return MarkerUse::Commented;
  return MarkerUse::Kept;
}

// Only the plain "sql" and "ora" families are chosen by dialect alone, without the version.
const MarkerFamily kSql{"sql", [](bool ms, const QString &) {
                          return ms ? MarkerUse::Active : MarkerUse::Commented;
                        }};
const MarkerFamily kSql2000{"sql2000", [](bool ms, const QString &v) {
                              return ms ? byVersion(v, "8", "9") : MarkerUse::Commented;
                            }};
const MarkerFamily kSql2005{"sql2005", [](bool ms, const QString &v) {
                              return ms ? byVersion(v, "9", "8") : MarkerUse::Commented;
                            }};
const MarkerFamily kOra{"ora", [](bool ms, const QString &) {
                          return ms ? MarkerUse::Commented : MarkerUse::Active;
                        }};
const MarkerFamily kOra9{"ora9", [](bool ms, const QString &v) {
                           return ms ? MarkerUse::Commented : byVersion(v, "9", "10");
                         }};
const MarkerFamily kOra10{"ora10", [](bool ms, const QString &v) {
                            return ms ? MarkerUse::Commented : byVersion(v, "10", "9");
                          }};

QString resolveFamily(const QString &sql, const MarkerFamily &family, MarkerUse use) {
  if (use == MarkerUse::Kept) return sql;
  const QString name = QString::fromLatin1(family.name);
  const bool active = use == MarkerUse::Active;
  QString s = strReplace(sql, "::" + name + "::", active ? QString() : QStringLiteral("--"), true, true);
  s = strReplace(s, "::" + name + "_begin::", active ? QString() : QStringLiteral("/*"), true, true);
  return strReplace(s, "::" + name + "_end::", active ? QString() : QStringLiteral("*/"), true, true);
}

TSqlTextService &defaultMarkers() {
  // Empty until setDefaultConnectionMarkers installs a service.
  static TSqlTextService service;
  return service;
}

using ConvertFn = void (*)(char **result, const char *statement, int32_t mode);
using FreeFn = void (*)(char *text);

struct ConverterEntry {
  ConvertFn convert = nullptr;
  FreeFn release = nullptr;
};

// Bound once for the life of the process; a missing export is never called.
const ConverterEntry &converterEntry() {
  static ConverterEntry entry;
  // The lookup runs again on every call until both exports are found; once bound, later calls skip
  // it.
  if (!entry.convert || !entry.release) {
    auto convert = reinterpret_cast<ConvertFn>(GetSysDllProc(21, QStringLiteral("sqlConvert")));
    auto release = reinterpret_cast<FreeFn>(GetSysDllProc(21, QStringLiteral("nmqFreeText")));
    // Both exports are needed, since the converted text has to be handed back to the library's own
    // release function.
    if (!convert || !release)
      throw Exception(QStringLiteral("nmqSys-DLL: Funktion sqlConvert nicht gefunden: ") +
                      sysDllFileName(21));
    // The entry is stored only when both are found, so a half-bound pair is never kept.
    entry = {convert, release};
  }
  return entry;
}

}  // namespace

// Every marker holds "::".
bool hasDialectMarkers(const QString &sql) { return sql.contains(QLatin1String("::")); }

QString resolveDialectMarkers(const QString &sql, bool msSql, const QString &dbVersionMain) {
  // The families of the connection's own dialect are resolved first, then those of the other
  // dialect.
  static const MarkerFamily *const msSqlOrder[] = {&kSql, &kSql2000, &kSql2005,
                                                   &kOra, &kOra9,    &kOra10};
  static const MarkerFamily *const oracleOrder[] = {&kOra, &kOra9,    &kOra10,
                                                    &kSql, &kSql2000, &kSql2005};
  // Most statements hold no marker and are passed on without the families'
  // case-free searches.
  if (!hasDialectMarkers(sql)) return sql;
  QString s = sql;
  // Each family is asked with the same dialect and version; a Kept family leaves its markers for
  // whatever reads the statement next.
  for (const MarkerFamily *family : msSql ? msSqlOrder : oracleOrder)
    s = resolveFamily(s, *family, family->use(msSql, dbVersionMain));
  return s;
}

void setDefaultConnectionMarkers(TSqlTextService resolve) { defaultMarkers() = std::move(resolve); }

// True once a non-empty service has been installed.
bool hasDefaultConnection() { return static_cast<bool>(defaultMarkers()); }

QString applyDefaultConnectionMarkers(const QString &sql) {
  // Without a default connection the text comes back unchanged.
  return hasDefaultConnection() ? defaultMarkers()(sql) : sql;
}

QString removeSqlCommentsKeepHints(const QString &sql) {
  // Passes local copies, since removeSqlComments is given modifiable text and result arguments;
  // the caller's sql stays as it was.
  QString text = sql, result;
  return removeSqlComments(text, true, false, result);
}

QString sqlConvertBySysDll(const QString &sql, int mode) {
  const ConverterEntry &entry = converterEntry();
  char *result = nullptr;
  // The statement is handed over as UTF-8, and the answer is read back as UTF-8.
  entry.convert(&result, sql.toUtf8().constData(), static_cast<int32_t>(mode));
  // A null result raises before release, so there is nothing to free.
  if (!result) throw Exception(QStringLiteral("nmqSys-DLL: sqlConvert lieferte kein Ergebnis"));
  // The text is copied into a QString before release, so the buffer goes back to the library's own
  // free function and is not used after it.
  const QString converted = QString::fromUtf8(result);
  entry.release(result);
  return converted;
}
