// The functions an earlier version of the data layer registered where the
// engine has its own, for tests that write a database as that version
// did: a LIKE that counted case, and Oracle's upper and lower in the
// engine's stead.
#pragma once

#include <QString>
#include <sqlite3.h>
#include <string>

namespace earlier_version {

// LIKE with case counting: GLOB's answer for the plain patterns of the
// tests.
inline void caseCountingLike(sqlite3_context *ctx, int, sqlite3_value **a) {
  std::string glob(reinterpret_cast<const char *>(sqlite3_value_text(a[0])));
  for (char &c : glob) c = c == '%' ? '*' : c == '_' ? '?' : c;
  sqlite3_result_int(ctx, sqlite3_strglob(glob.c_str(), reinterpret_cast<const char *>(sqlite3_value_text(a[1]))) == 0);
}

// Oracle's upper or lower of every letter (ä to Ä).
inline void oracleCase(sqlite3_context *ctx, int, sqlite3_value **a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(a[0])));
  const QByteArray mapped = (sqlite3_user_data(ctx) ? text.toUpper() : text.toLower()).toUtf8();
  sqlite3_result_text(ctx, mapped.constData(), int(mapped.size()), SQLITE_TRANSIENT);
}

// Registers on a connection of the engine's own kind the LIKE (like) or
// the upper and lower (case) of the earlier version.
inline void registerLike(sqlite3 *raw) {
  sqlite3_create_function(raw, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, caseCountingLike, nullptr,
                          nullptr);
}
inline void registerCase(sqlite3 *raw) {
  static int upper = 1;
  sqlite3_create_function(raw, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upper, oracleCase, nullptr, nullptr);
  sqlite3_create_function(raw, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, oracleCase, nullptr, nullptr);
}

// Runs the script on the database file as the earlier version wrote, with
// its LIKE and its upper and lower; the engine's message when it fails.
inline std::string write(const QByteArray &path, const char *script) {
  sqlite3 *raw = nullptr;
  if (sqlite3_open(path.constData(), &raw) != SQLITE_OK) return sqlite3_errmsg(raw);
  registerLike(raw);
  registerCase(raw);
  std::string error;
  if (sqlite3_exec(raw, script, nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(raw);
  sqlite3_close(raw);
  return error;
}

}  // namespace earlier_version
