// The like() the data layer registers in the engine's stead answers as the
// engine's own, compared on a connection that has only the engine's: texts
// with and without case, characters outside ASCII, bytes that are not
// UTF-8, NUL bytes, numbers, BLOBs, NULL and empty values, with and without
// an escape character, and the engine's errors.
#include "platform/db/sqlite_driver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <variant>
#include <vector>

namespace {

struct Null {};
struct Blob {
  std::string bytes;
};
using Value = std::variant<Null, std::string, long long, double, Blob>;

void bind(sqlite3_stmt *st, int index, const Value &v) {
  if (const auto *s = std::get_if<std::string>(&v))
    sqlite3_bind_text(st, index, s->data(), int(s->size()), SQLITE_TRANSIENT);
  else if (const auto *i = std::get_if<long long>(&v))
    sqlite3_bind_int64(st, index, *i);
  else if (const auto *d = std::get_if<double>(&v))
    sqlite3_bind_double(st, index, *d);
  else if (const auto *b = std::get_if<Blob>(&v))
    sqlite3_bind_blob(st, index, b->bytes.data(), int(b->bytes.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(st, index);
}

// The answer of sql on db with values bound to ?1, ?2, ...: "1", "0",
// "NULL", or the error's text.
std::string answer(sqlite3 *db, const char *sql, std::initializer_list<const Value *> values) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return std::string("prepare: ") + sqlite3_errmsg(db);
  int i = 0;
  for (const Value *v : values) bind(st, ++i, *v);
  std::string result;
  if (sqlite3_step(st) == SQLITE_ROW)
    result = sqlite3_column_type(st, 0) == SQLITE_NULL ? "NULL"
                                                       : reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
  else
    result = std::string("error: ") + sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return result;
}

std::string shown(const Value &v) {
  if (const auto *s = std::get_if<std::string>(&v)) return "'" + *s + "'";
  if (const auto *i = std::get_if<long long>(&v)) return std::to_string(*i);
  if (const auto *d = std::get_if<double>(&v)) return std::to_string(*d);
  if (const auto *b = std::get_if<Blob>(&v)) return "x'" + b->bytes + "'";
  return "NULL";
}

class EngineLike : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    DbConnectParams p;
    p.database = dir_.filePath(QStringLiteral("like.db"));
    QFile(p.database).open(QIODevice::WriteOnly);
    ASSERT_TRUE(ours_.open(p)) << ours_.lastError().text.toStdString();
    ASSERT_EQ(sqlite3_open(":memory:", &engine_), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(engine_); }

  QTemporaryDir dir_;
  SqliteConnection ours_;
  sqlite3 *engine_ = nullptr;
};

TEST_F(EngineLike, AnswersAsTheEnginesOwnLike) {
  using namespace std::string_literals;
  const std::vector<Value> texts = {
      "Lager 1"s, "lager 2"s, "LAGER 3"s, "ä"s, "Ä"s, "äb"s, "日本語"s, "a_b"s, "a%b"s, "50%"s, "a!b"s, ""s, "abc"s,
      "x\0y"s,                 // a NUL byte ends the text for LIKE
      "\xc0\x80"s,             // an overlong form: U+FFFD for LIKE
      "\xa4"s, "\xc2\xa4"s,    // a lone continuation byte, and U+00A4
      "\xef\xbf\xbd"s,         // U+FFFD itself
      12LL, 1.5, Blob{"abc"}, Null{}};
  const std::vector<Value> patterns = {
      "Lager%"s, "lager%"s, "%"s, "_"s, "__"s, "%_"s, "_%_"s, "ä"s, "Ä"s, "_b"s, "%b"s, "a!_b"s, "a!%b"s, "50!%"s,
      "%!%"s, "a%%c"s, "%a%b%"s, ""s, "!"s, "a!"s, "12"s, "1_5"s, "1%"s, "%3"s, "\xef\xbf\xbd"s, "\xc2\xa4"s,
      "日%"s, "_本_"s, "%%%"s, "ABC"s, "x\0z"s, "a_%"s, "%%b"s, "__%"s, "_%"s, 12LL, Blob{"abc"}, Null{}};
  const std::vector<Value> escapes = {"!"s, "%"s, "_"s, "ä"s, "\xc3\xa4\x80"s, ""s, "ab"s, 1LL, Null{}};
  int compared = 0;
  for (const Value &text : texts) {
    for (const Value &pattern : patterns) {
      const std::string plain = answer(engine_, "select ?1 like ?2", {&text, &pattern});
      EXPECT_EQ(answer(ours_.handle(), "select ?1 like ?2", {&text, &pattern}), plain)
          << shown(text) << " like " << shown(pattern);
      EXPECT_EQ(answer(ours_.handle(), "select like(?2, ?1)", {&text, &pattern}), plain)
          << "like(" << shown(pattern) << ", " << shown(text) << ")";
      for (const Value &escape : escapes) {
        const char *sql = "select ?1 not like ?2 escape ?3";
        EXPECT_EQ(answer(ours_.handle(), sql, {&text, &pattern, &escape}),
                  answer(engine_, sql, {&text, &pattern, &escape}))
            << shown(text) << " not like " << shown(pattern) << " escape " << shown(escape);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 7000);
  // The errors in the engine's words.
  EXPECT_EQ(answer(ours_.handle(), "select 'a' like 'a' escape ''", {}),
            "error: ESCAPE expression must be a single character");
  for (sqlite3 *db : {ours_.handle(), engine_}) sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 4);
  for (const char *sql : {"select 'abcd' like 'abcd'", "select 'abcde' like 'abcde'", "select null like 'abcde'",
                          "select 'a' like 'abcde' escape ''"})
    EXPECT_EQ(answer(ours_.handle(), sql, {}), answer(engine_, sql, {})) << sql;
  EXPECT_EQ(answer(ours_.handle(), "select 'abcde' like 'abcde'", {}), "error: LIKE or GLOB pattern too complex");
}

}  // namespace
