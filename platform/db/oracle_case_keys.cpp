// The keys of an index on upper(x) (or lower(x)) that a row may hold when
// Oracle's upper of x (or lower) equals a value: the index holds the
// engine's upper, which maps the ASCII letters alone, so a statement's
// "upper(x) = :v", which asks for Oracle's, keeps the index by reading the
// keys these ranges bound and testing Oracle's answer on their rows
// (oracle_function_rewrite.h).
//
// Oracle's upper maps one character at a time; the engine's maps "a" to
// "z" and leaves the others. A row's key is therefore the value with each
// character replaced by one of the engine's forms of the characters whose
// Oracle form it is: "Ü" by "Ü" or "ü", "S" by "S" or "ſ" (whose Oracle
// upper is "S"), "M" by "M" alone. The forms are whole characters, none the
// beginning of another, so the keys lie between the value with the
// smallest form at each place and the value with the largest. The range
// is split at the first place with more than one form, one range per form
// there (four at most, the last one covering the rest), so that a value
// beginning with "S" reads the keys beginning with "S" and those beginning
// with "ſ", not all between them.
#include "platform/db/oracle_function_support.h"

#include <QChar>
#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <sqlite3.h>
#include <string>

namespace oracle_fn {
namespace {

constexpr int kRanges = 4;

using Forms = QVarLengthArray<std::string, 4>;

std::string encoded(char32_t c) {
  char bytes[4];
  return std::string(bytes, size_t(utf8Encode(c, bytes)));
}

char32_t mapped(char32_t c, bool upper) { return upper ? QChar::toUpper(c) : QChar::toLower(c); }

// The engine's form of a character: ASCII letters mapped, the rest as is.
char32_t engineForm(char32_t c, bool upper) {
  if (c >= 0x80) return c;
  if (upper && c >= 'a' && c <= 'z') return c - 0x20;
  if (!upper && c >= 'A' && c <= 'Z') return c + 0x20;
  return c;
}

// Per Oracle form, the engine's forms of the other characters that have
// it (those that Oracle's mapping changes); a character that Oracle's
// mapping keeps is its own form besides.
class CaseForms {
 public:
  explicit CaseForms(bool upper) : upper_(upper) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const char32_t to = mapped(c, upper);
      if (to != c) others_[to].append(engineForm(c, upper));
    }
  }

  // The engine's forms of the characters whose Oracle form is c, sorted
  // by their bytes (UTF-8 keeps the order of code points).
  Forms of(char32_t c) const {
    QVarLengthArray<char32_t, 4> forms;
    if (mapped(c, upper_) == c) forms.append(c);
    if (const auto it = others_.constFind(c); it != others_.constEnd()) forms.append(it->constData(), it->size());
    std::sort(forms.begin(), forms.end());
    Forms out;
    for (qsizetype i = 0; i < forms.size(); ++i)
      if (i == 0 || forms[i] != forms[i - 1]) out.append(encoded(forms[i]));
    return out;
  }

 private:
  bool upper_;
  QHash<char32_t, QVarLengthArray<char32_t, 2>> others_;
};

const CaseForms &caseForms(bool upper) {
  static const CaseForms upperForms(true), lowerForms(false);
  return upper ? upperForms : lowerForms;
}

// The forms of each character of the value; false when a character has
// none (no row's Oracle form is the value).
bool formsOfValue(std::string_view value, bool upper, std::vector<Forms> &places) {
  for (size_t at = 0; at < value.size();) {
    const size_t end = utf8CharacterEnd(value, at);
    const std::string_view character = value.substr(at, end - at);
    char32_t c = 0;
    Forms forms;
    if (utf8Decode(character, &c))
      forms = caseForms(upper).of(c);
    else
      forms.append(std::string(character));  // no character: the same bytes in every form
    if (forms.isEmpty()) return false;
    places.push_back(forms);
    at = end;
  }
  return true;
}

// The range'th range (1 to kRanges) of the keys: its lowest or its highest
// key; false when there is no such range.
bool rangeEnd(const std::vector<Forms> &places, int range, bool highest, std::string &key) {
  size_t split = 0;
  while (split < places.size() && places[split].size() == 1) ++split;
  if (split == places.size()) {
    if (range != 1) return false;
    for (const Forms &forms : places) key += forms[0];
    return true;
  }
  const Forms &there = places[split];
  if (range > there.size()) return false;
  for (size_t i = 0; i < split; ++i) key += places[i][0];
  const bool lastRange = range == kRanges;
  key += highest && lastRange ? there.back() : there[range - 1];
  for (size_t i = split + 1; i < places.size(); ++i) key += highest ? places[i].back() : places[i][0];
  return true;
}

void caseKey(sqlite3_context *ctx, sqlite3_value **a, bool upper, bool highest) {
  const int type = sqlite3_value_type(a[0]);
  if (type == SQLITE_NULL || type == SQLITE_BLOB || isNull(a[1])) return sqlite3_result_null(ctx);
  const std::string_view value = utf8Of(a[0]);
  std::vector<Forms> places;
  std::string key;
  if (!formsOfValue(value, upper, places) || !rangeEnd(places, sqlite3_value_int(a[1]), highest, key))
    return sqlite3_result_null(ctx);
  if (resultFits(ctx, qint64(key.size())))
    sqlite3_result_text64(ctx, key.data(), sqlite3_uint64(key.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void fnUpperFrom(sqlite3_context *ctx, int, sqlite3_value **a) { caseKey(ctx, a, true, false); }
void fnUpperTo(sqlite3_context *ctx, int, sqlite3_value **a) { caseKey(ctx, a, true, true); }
void fnLowerFrom(sqlite3_context *ctx, int, sqlite3_value **a) { caseKey(ctx, a, false, false); }
void fnLowerTo(sqlite3_context *ctx, int, sqlite3_value **a) { caseKey(ctx, a, false, true); }

}  // namespace

std::vector<Entry> caseKeyFunctions() {
  return {
      {"nmq_upper_from", 2, true, fnUpperFrom},
      {"nmq_upper_to", 2, true, fnUpperTo},
      {"nmq_lower_from", 2, true, fnLowerFrom},
      {"nmq_lower_to", 2, true, fnLowerTo},
  };
}

}  // namespace oracle_fn
