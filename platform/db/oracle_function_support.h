// Helpers shared by the files of the embedded engine's Oracle functions:
// reading arguments, giving results within the call's bounds, decimal
// rounding, and the table of functions each file contributes.
#pragma once

#include <QDateTime>
#include <QString>
#include <string_view>
#include <vector>

#include "platform/db/text_search.h"

struct sqlite3_context;
struct sqlite3_value;
struct OracleSession;
class SqliteCallBounds;

namespace oracle_fn {

using Body = void (*)(sqlite3_context *, int, sqlite3_value **);

// What a registered function reaches through its user data.
struct Registration {
  Body body;
  const OracleSession *session;
  SqliteCallBounds *bounds;
};

const Registration &registrationOf(sqlite3_context *ctx);
const OracleSession &sessionOf(sqlite3_context *ctx);
// Whether a text or BLOB result of bytes may be built for ctx; answers
// SQLite's "too big" error when not. Results that may grow beyond their
// arguments are sized with it before they are built.
bool resultFits(sqlite3_context *ctx, qint64 bytes);
// For the long loops of a call: false once its execution is past the
// deadline (the call then answers the budget's error).
KeepSearching keepSearching(sqlite3_context *ctx);
// For a call that reads each of its arguments in turn: true, with the
// budget's error answered, once its execution is past the deadline.
bool pastDeadline(sqlite3_context *ctx);

struct Entry {
  const char *name;
  int args;  // -1: any number
  bool deterministic;
  Body body;
  // No side effect and nothing of the session revealed: the schema's views
  // and triggers may call it (the schema is not trusted).
  bool innocuous = true;
};

std::vector<Entry> dateFunctions();
std::vector<Entry> numberFunctions();
std::vector<Entry> textFunctions();
// The engine's LIKE in its stead (engine_like.h).
std::vector<Entry> likeFunctions();
// The engine's instr, replace and trims in their stead, bounded
// (engine_text_functions.cpp).
std::vector<Entry> engineTextFunctions();
// The ranges of index keys for "upper(x) = v" (oracle_case_keys.cpp).
std::vector<Entry> caseKeyFunctions();

QString textOf(sqlite3_value *v);
// The UTF-8 bytes of a value as they are (numbers as SQLite writes them,
// a BLOB's bytes); valid until the value changes.
std::string_view utf8Of(sqlite3_value *v);
bool isNull(sqlite3_value *v);
bool isNumber(sqlite3_value *v);
// Oracle knows no empty text: a result "" is NULL. Within resultFits.
void resultText(sqlite3_context *ctx, const QString &s);
void resultUtf8(sqlite3_context *ctx, const QByteArray &utf8);
void resultUtf8(sqlite3_context *ctx, std::string_view utf8);
// oracleText is the whole "ORA-nnnnn: ..." text.
void resultError(sqlite3_context *ctx, const char *oracleText);
// A number, or an integer when it is one that fits.
void resultNumber(sqlite3_context *ctx, double d);

// Number of a value: numbers as they are, texts when they read as numbers
// (point or comma as decimal separator).
bool numberOf(sqlite3_value *v, double *out);
// A number as Oracle writes it: no zero before the point (".5"), no
// exponent, at most 15 significant digits.
QString numberText(double d);
// d rounded (half away from zero) or truncated to places digits after the
// point (before it when negative), on its 15 significant decimal digits,
// so trunc(0.29, 2) is 0.29 although 0.29 has no exact binary form.
double decimalRound(double d, int places, bool truncate);

// Date arithmetic runs on wall-clock values: a local time zone would make
// the hour skipped at a daylight-saving change invalid.
QDateTime wallClock(const QDate &date, const QTime &time);
// The stored date that a value holds as wall-clock time; invalid when it
// holds no stored date.
QDateTime dateOf(sqlite3_value *v);
void resultDate(sqlite3_context *ctx, const QDateTime &date);

}  // namespace oracle_fn
