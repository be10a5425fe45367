// The functions of the schema on a connection of the data layer answer as
// on a connection of the engine's own kind, so that what an index, a CHECK
// or a generated column stores the engine's tools read alike: instr,
// replace and the trims, which the data layer registers in the engine's
// stead, compared with the engine's over texts with and without case,
// characters outside ASCII, bytes that are not UTF-8, NUL bytes, numbers,
// BLOBs, NULL and empty values; and no other function the engine has
// built in is registered over.
#include "platform/db/sqlite_driver.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Values as the engine's SQL writes them.
const std::vector<std::string> kValues = {
    "NULL", "0", "42", "-1", "1.5", "1e300", "''", "' '", "'a'", "'abc'", "'aaa'", "'  a b  '", "'äöü'", "'Müller'",
    "'ß'", "'日本語'",
    "('x' || char(0) || 'y')",     // a NUL byte inside
    "cast(x'c3' as text)",         // a lead byte alone
    "cast(x'c3c3a9' as text)",     // a lead byte before a character
    "cast(x'80616263' as text)",   // a continuation byte alone
    "cast(x'c3a980' as text)",     // a character with one more continuation byte
    "x''", "x'00'", "x'6162'", "x'c3a9'"};

// The type and bytes of a query's first value, or its error.
std::string answer(sqlite3 *db, const std::string &sql) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "prepare: " + std::string(sqlite3_errmsg(db));
  std::string result;
  if (sqlite3_step(st) == SQLITE_ROW)
    result = std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + ":" +
             reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
  else
    result = "error: " + std::string(sqlite3_errmsg(db));
  sqlite3_finalize(st);
  return result;
}

// A random text of pieces that meet the engine's rules for characters.
std::string randomValue(QRandomGenerator &random) {
  static const char *const pieces[] = {"a", "b", "A", " ", "ab", "c3a9", "c3", "80", "00", "e697a5"};
  std::string hex;
  for (int n = random.bounded(7); n > 0; --n) {
    const std::string piece = pieces[random.bounded(int(std::size(pieces)))];
    if (piece.size() == 1 || piece == "ab")
      for (char c : piece) hex += QByteArray(1, c).toHex().toStdString();
    else
      hex += piece;
  }
  return "cast(x'" + hex + "' as text)";
}

class EngineTextFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    DbConnectParams p;
    p.database = dir_.filePath(QStringLiteral("functions.db"));
    QFile(p.database).open(QIODevice::WriteOnly);
    ASSERT_TRUE(ours_.open(p)) << ours_.lastError().text.toStdString();
    ASSERT_EQ(sqlite3_open(":memory:", &engine_), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(engine_); }

  // The call answers alike on both connections.
  void expectAlike(const std::string &call) {
    const std::string sql = "select typeof(" + call + "), hex(" + call + ")";
    EXPECT_EQ(answer(ours_.handle(), sql), answer(engine_, sql)) << call;
    ++compared_;
  }

  QTemporaryDir dir_;
  SqliteConnection ours_;
  sqlite3 *engine_ = nullptr;
  int compared_ = 0;
};

TEST_F(EngineTextFunctions, InstrReplaceAndTheTrimsAnswerAsTheEnginesOwn) {
  for (const std::string &a : kValues) {
    for (const char *trim : {"trim", "ltrim", "rtrim"}) expectAlike(std::string(trim) + "(" + a + ")");
    for (const std::string &b : kValues) {
      expectAlike("instr(" + a + ", " + b + ")");
      for (const char *trim : {"trim", "ltrim", "rtrim"}) expectAlike(std::string(trim) + "(" + a + ", " + b + ")");
      for (const std::string &c : kValues) expectAlike("replace(" + a + ", " + b + ", " + c + ")");
    }
  }
  QRandomGenerator random(4711);
  for (int i = 0; i < 3000; ++i) {
    const std::string a = randomValue(random), b = randomValue(random), c = randomValue(random);
    expectAlike("instr(" + a + ", " + b + ")");
    expectAlike("replace(" + a + ", " + b + ", " + c + ")");
    expectAlike("trim(" + a + ", " + b + ")");
    expectAlike("rtrim(" + a + ", " + b + ")");
  }
  EXPECT_GT(compared_, 30000);
  // The engine's error for a result beyond its length limit.
  for (sqlite3 *db : {ours_.handle(), engine_}) sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 10);
  expectAlike("replace('aaaa', 'a', 'bbb')");
}

// Every function the engine has built in keeps its answers on the data
// layer's connection, but for those registered in its stead with them.
TEST_F(EngineTextFunctions, NoOtherFunctionOfTheEngineIsRegisteredOver) {
  const std::set<std::string> inItsStead = {"like/2",  "like/3",  "instr/2", "replace/3", "trim/1",
                                            "trim/2",  "ltrim/1", "ltrim/2", "rtrim/1",   "rtrim/2"};
  std::set<std::string> builtIn, builtInNames;
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(engine_, "select name, narg from pragma_function_list where builtin", -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    builtIn.insert(name + "/" + std::to_string(sqlite3_column_int(st, 1)));
    builtInNames.insert(name);
  }
  sqlite3_finalize(st);
  ASSERT_TRUE(builtIn.count("upper/1") && builtIn.count("substr/3") && builtIn.count("round/2"));
  ASSERT_EQ(sqlite3_prepare_v2(ours_.handle(), "select name, narg from pragma_function_list where not builtin", -1,
                               &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    const int args = sqlite3_column_int(st, 1);
    const std::string entry = name + "/" + std::to_string(args);
    const bool over = builtIn.count(entry) || (args < 0 && builtInNames.count(name));
    EXPECT_TRUE(!over || inItsStead.count(entry)) << entry;
  }
  sqlite3_finalize(st);
}

}  // namespace
