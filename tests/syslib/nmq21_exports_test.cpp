// The newer C exports of libnmq21.so, loaded with dlopen and bound by name
// with the entry types of syslib/nmq21.h: RTF to text, column types and the
// create-table statement, each result released with nmqFreeText; the
// statements run on the embedded engine, and texts come back whole.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <set>
#include <string>
#include <vector>

#include "syslib/nmq21.h"
#include "syslib/table_statement.h"

namespace {

// The path is built from the build-time macros NMQ21_LIBRARY_DIR and NMQ21_LIBRARY_FILE, and each
// test's SetUp opens the library with dlopen from this path.
const std::string kLibraryPath = std::string(NMQ21_LIBRARY_DIR) + "/" + NMQ21_LIBRARY_FILE;

using FreeFn = void (*)(char *);
using RtfToTextFn = void (*)(char **, const char *);
using SqlColumnTypeFn = void (*)(char **, int32_t, int32_t, int32_t);
using CreateTableStrucFn = void (*)(char **, char **, char **, const char *, const char *, const nmq21Field *,
                                    int32_t, int32_t, int32_t);
using ConvertFn = void (*)(char **, const char *, int32_t);

// These are the UTF-8 byte order mark's three bytes; the text tests check that a leading mark
// comes back unchanged.
const std::string kBom = "\xEF\xBB\xBF";

// The engine's message for a statement, empty when it ran.
std::string runOnSqlite(const std::string &statement) {
  // Each call opens its own in-memory database, so every statement runs against an empty schema
  // and tables from earlier cases cannot clash with it.
  sqlite3 *db = nullptr;
  std::string error;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) error = "cannot open";
  else if (sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) error = sqlite3_errmsg(db);
  // sqlite3_close runs on every path; passing it a null handle is a no-op, so a failed open still
  // ends cleanly.
  sqlite3_close(db);
  return error;
}

// The column names of a create-table statement, one per line "  NAME type,".
std::vector<std::string> columnsOf(const std::string &statement) {
  std::vector<std::string> columns;
  // Column lines begin with CR LF and two blanks. The search resumes one character past the last
  // match so the same match is not found again. For "create table t ( \r\n  id number,\r\n  x
  // varchar(5)" this yields "id" and "x".
  for (size_t line = statement.find("\r\n  "); line != std::string::npos; line = statement.find("\r\n  ", line + 1)) {
    const size_t begin = line + 4;
    // The name runs up to the next blank. If there is none, npos minus begin exceeds the remaining
    // length and substr takes the rest.
    const std::string name = statement.substr(begin, statement.find(' ', begin) - begin);
    // The constraint line has the same indentation as a column line, so its first word is dropped
    // here.
    if (name != "constraint") columns.push_back(name);
  }
  return columns;
}

// The primary key's column list, empty without one.
std::string keyOf(const std::string &statement) {
  const size_t begin = statement.find("primary key (");
  if (begin == std::string::npos) return {};
  // 13 is the length of "primary key (". For "constraint t_pk primary key (id, x) )" the result is
  // "id, x".
  const size_t start = begin + 13;
  return statement.substr(start, statement.find(')', start) - start);
}

// The library's entries, bound by name.
class Nmq21Exports : public ::testing::Test {
 protected:
  // nmqFreeText and the create entry are bound before any test body runs, because build and take
  // call them without checking. A fatal ASSERT in SetUp skips the test body.
  void SetUp() override {
    library = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    release = reinterpret_cast<FreeFn>(dlsym(library, "nmqFreeText"));
    ASSERT_NE(release, nullptr);
    create = entry<CreateTableStrucFn>("CreateTableStrucFromDatasource");
    ASSERT_NE(create, nullptr);
  }
  void TearDown() override {
    // SetUp can stop before dlopen succeeds, so TearDown closes the library only when it is
    // non-null.
    if (library) dlclose(library);
  }
  template <typename Fn>
  Fn entry(const char *name) {
    // This uses EXPECT rather than ASSERT because ASSERT cannot appear in a function that returns
    // a value; callers assert on the returned pointer themselves.
    auto fn = reinterpret_cast<Fn>(dlsym(library, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  // The statement for the fields, or the message when there is none; the
  // statement must be the only result.
  struct Built {
    std::string statement, keyFields, message;
  };
  // All three output texts are taken and released on every call, so nothing leaks between cases.
  // The dialect is always Oracle, and firstFieldAsKey defaults to 0.
  Built build(const char *table, const char *keys, const std::vector<nmq21Field> &fields, int32_t firstFieldAsKey = 0) {
    char *statement = nullptr, *keyFields = nullptr, *message = nullptr;
    create(&statement, &keyFields, &message, table, keys, fields.data(), int32_t(fields.size()), firstFieldAsKey,
           NMQ21_DIALECT_ORACLE);
    return {take(statement), take(keyFields), take(message)};
  }

  // The text, released; a zero byte inside it ends it, as for any C caller.
  std::string take(char *text) {
    // A null result is turned into "<NULL>" so that a missing text and an empty one differ in
    // failure output. release is still called with the null pointer.
    const std::string copy = text ? text : "<NULL>";
    release(text);
    return copy;
  }

  void *library = nullptr;
  FreeFn release = nullptr;
  CreateTableStrucFn create = nullptr;
};

TEST_F(Nmq21Exports, RtfToText) {
  auto rtfToText = entry<RtfToTextFn>("RtfToText");
  ASSERT_NE(rtfToText, nullptr);
  char *result = nullptr;
  rtfToText(&result, "{\\rtf1\\ansi K\\'e4se\\par \\u8364?\\tab \\\\{\\*\\x y}}");
  EXPECT_EQ(take(result), "Käse\r\n€\t\\");
  // Input that does not start as RTF comes back unchanged, and a null input gives an empty text
  // rather than a null one.
  rtfToText(&result, "kein RTF: ä");
  EXPECT_EQ(take(result), "kein RTF: ä");
  rtfToText(&result, nullptr);
  EXPECT_EQ(take(result), "");
}

TEST_F(Nmq21Exports, SqlColumnType) {
  auto columnType = entry<SqlColumnTypeFn>("SqlColumnType");
  ASSERT_NE(columnType, nullptr);
  const struct {
    int32_t kind, size, dialect;
    const char *type;
  } cases[] = {
      {NMQ21_FIELD_INTEGER, 0, NMQ21_DIALECT_ORACLE, "number"},
      {NMQ21_FIELD_INTEGER, 0, NMQ21_DIALECT_ACCESS, "integer"},
      {NMQ21_FIELD_INTEGER, 0, NMQ21_DIALECT_MSSQL, "int"},
      {NMQ21_FIELD_INTEGER, 0, 0, ""},
      {NMQ21_FIELD_STRING, 12, NMQ21_DIALECT_ACCESS, "text(12)"},
      {NMQ21_FIELD_ORACLOB, 0, NMQ21_DIALECT_MSSQL, "text"},
      {NMQ21_FIELD_CURRENCY, 0, NMQ21_DIALECT_ORACLE, ""},
      {-1, 0, NMQ21_DIALECT_ORACLE, ""},
      {100000, 0, NMQ21_DIALECT_ORACLE, ""},
  };
  // Each case goes through the same entry. An unset dialect, a currency field under Oracle, and
  // kinds outside the known range (-1, 100000) all give an empty type.
  for (const auto &c : cases) {
    char *result = nullptr;
    columnType(&result, c.kind, c.size, c.dialect);
    EXPECT_EQ(take(result), c.type) << c.kind << " " << c.dialect;
  }
}

TEST_F(Nmq21Exports, CreateTableStrucFromDatasource) {
  const nmq21Field fields[] = {{"Nr", NMQ21_FIELD_INTEGER, 0}, {"Größe", NMQ21_FIELD_FLOAT, 0},
                               {nullptr, NMQ21_FIELD_MEMO, 0}, {"Betrag", NMQ21_FIELD_CURRENCY, 0}};
  char *statement = nullptr, *keyFields = nullptr, *message = nullptr;
  // The count of 2 passes only Nr and Größe, and firstFieldAsKey 1 makes Nr the key. Größe becomes
  // Groesse, and the constraint name t_pk comes from the part after the owner "nmq.".
  create(&statement, &keyFields, &message, "nmq.t", nullptr, fields, 2, 1, NMQ21_DIALECT_MSSQL);
  EXPECT_EQ(take(statement), "create table nmq.t ( \r\n  Nr int,\r\n  Groesse float,\r\n  constraint t_pk primary key (Nr) )");
  EXPECT_EQ(take(keyFields), "Nr");
  EXPECT_EQ(take(message), "");

  // With all four fields, the unnamed field at position 3 is reported and no statement is given.
  // keyFields still echoes the keys that were passed in.
  create(&statement, &keyFields, &message, "t", "Nr", fields, 4, 0, NMQ21_DIALECT_ORACLE);
  EXPECT_EQ(take(statement), "");
  EXPECT_EQ(take(keyFields), "Nr");
  EXPECT_EQ(take(message), "Feld ohne Namen an Position 3");  // the first field with a fault

  // The table name with a semicolon is refused before the null field array with a negative count
  // is used. The prefix check rfind(..., 0) == 0 tests only that the message starts with the
  // refusal.
  create(&statement, &keyFields, &message, "t; drop table x", nullptr, nullptr, -3, 0, NMQ21_DIALECT_ORACLE);
  EXPECT_EQ(take(statement), "");
  EXPECT_EQ(take(keyFields), "");
  EXPECT_EQ(take(message).rfind("Ungültiger Tabellenname", 0), 0u);
}

// Every column name differs from every other as the databases compare
// names, ignoring case, and fits 30 characters; the engine takes the
// statement, and the key names the columns of its fields.
TEST_F(Nmq21Exports, ColumnNamesAreDistinctIgnoringCase) {
  // base fills the 30-character limit. cut28 leaves room for "_N" and cut27 for "_NN", as the
  // expected column lists show.
  const std::string base = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";  // 30 characters
  const std::string cut28 = base.substr(0, 28), cut27 = base.substr(0, 27);
  const std::string longA = base + "xyz", longB = base + "uvw", given = cut28 + "_1";
  const std::vector<std::string> eleven(11, base);
  const struct {
    const char *what;
    std::vector<std::string> names;
    const char *keys;
    std::vector<std::string> columns;
    std::string key;
  } cases[] = {
      {"equal names", {"A", "A", "B"}, nullptr, {"A_1", "A_2", "B"}, ""},
      {"a name another field has is passed over", {"A_1", "A", "A"}, nullptr, {"A_1", "A_2", "A_3"}, ""},
      {"names that differ in letter case only; the key as spelt", {"Name", "NAME", "name"}, "NAME",
       {"Name_1", "NAME_2", "name_3"}, "NAME_2"},
      {"a key in another case names the first such field", {"Name", "NAME"}, "nAmE", {"Name_1", "NAME_2"}, "Name_1"},
      {"names cut to 30 characters beside a field named as their first number", {longA, longB, given}, nullptr,
       {cut28 + "_2", cut28 + "_3", given}, ""},
      {"from ten on the stem makes room for two digits", eleven, nullptr,
       {cut28 + "_1", cut28 + "_2", cut28 + "_3", cut28 + "_4", cut28 + "_5", cut28 + "_6", cut28 + "_7",
        cut28 + "_8", cut28 + "_9", cut27 + "_10", cut27 + "_11"},
       ""},
      {"names equal once made safe", {"a b", "a_b", "A-B"}, "A-B", {"a_b_1", "a_b_2", "A_B_3"}, "A_B_3"},
      {"numbered names of one name meet those of another", {"Ab_1", "ab", "AB", "ab_1"}, nullptr,
       {"Ab_1_1", "ab_2", "AB_3", "ab_1_2"}, ""},
  };
  // The longA and longB case: both names cut to base, so they must be numbered, but cut28 + "_1"
  // is already the third field's name, so numbering starts at _2. Every statement must also run on
  // the engine.
  for (const auto &c : cases) {
    std::vector<nmq21Field> fields;
    // The c_str pointers point into c.names, which outlives fields for the whole iteration.
    for (const std::string &name : c.names) fields.push_back({name.c_str(), NMQ21_FIELD_INTEGER, 0});
    const Built built = build("t", c.keys, fields);
    EXPECT_EQ(built.message, "") << c.what;
    EXPECT_EQ(columnsOf(built.statement), c.columns) << c.what << "\n" << built.statement;
    EXPECT_EQ(keyOf(built.statement), c.key) << c.what;
    EXPECT_EQ(runOnSqlite(built.statement), "") << c.what << "\n" << built.statement;
  }
}

// Many long names that share their first 27 characters, each three times
// in two letter cases, beside names that their numbers would take: all
// numbered apart.
TEST_F(Nmq21Exports, CrowdedLongNamesAreNumberedApart) {
  // stem + "_10" to stem + "_18" are exactly what numbering the stem from ten on would produce.
  // Each name is 30 characters long.
  const std::string stem = "Bezeichnung_der_Abteilung_X";  // 27 characters
  std::vector<std::string> names;
  for (int k = 10; k <= 18; ++k) names.push_back(stem + "_" + std::to_string(k));
  for (int group = 0; group < 300; ++group)
    for (int copy = 0; copy < 3; ++copy)
      names.push_back(stem + char('a' + group % 26) + char('A' + group / 26) + (copy == 1 ? "Q" : "q"));
  std::vector<nmq21Field> fields;
  for (const std::string &name : names) fields.push_back({name.c_str(), NMQ21_FIELD_INTEGER, 0});
  const Built built = build("t", nullptr, fields);
  ASSERT_EQ(built.message, "");
  const std::vector<std::string> columns = columnsOf(built.statement);
  ASSERT_EQ(columns.size(), names.size());
  std::set<std::string> folded;
  for (const std::string &column : columns) {
    EXPECT_LE(column.size(), 30u) << column;
    // Qt case folding stands in for how the databases compare names. A set as large as the 909
    // inputs shows that no two columns collide.
    folded.insert(QString::fromStdString(column).toCaseFolded().toStdString());
  }
  EXPECT_EQ(folded.size(), names.size());
  EXPECT_EQ(runOnSqlite(built.statement), "");
}

// Whatever is refused gives its message and no statement; the neighbours
// that are accepted give theirs.
TEST_F(Nmq21Exports, RefusedNamesAndKeyListsGiveAMessageAndNoStatement) {
  const std::vector<nmq21Field> two = {{"id", NMQ21_FIELD_INTEGER, 0}, {"x", NMQ21_FIELD_STRING, 5}};
  // This is the shared beginning of the statement for the two fields; accepted cases add only the
  // key constraint or the closing bracket.
  const std::string columns = "create table t ( \r\n  id number,\r\n  x varchar(5)";
  // Refusal messages come from tableNameRefusal in syslib/table_statement.h, so the expectations
  // follow the library's own wording.
  const auto refusal = [](const QString &name) { return tableNameRefusal(name).toStdString(); };
  const std::string blankKey = "Leerer Eintrag in den Schlüsselfeldern \"";
  const struct {
    const char *what, *table, *keys;
    std::vector<nmq21Field> fields;
    std::string statement, message;
  } cases[] = {
      {"a final line feed", "t\n", nullptr, two, "", refusal(QStringLiteral("t\n"))},
      {"an owner's table with a final line feed", "own.t\n", nullptr, two, "", refusal(QStringLiteral("own.t\n"))},
      {"a final CR LF", "t\r\n", nullptr, two, "", refusal(QStringLiteral("t\r\n"))},
      {"a leading line feed", "\nt", nullptr, two, "", refusal(QStringLiteral("\nt"))},
      {"a final blank", "t ", nullptr, two, "", refusal(QStringLiteral("t "))},
      {"a byte order mark", "\xEF\xBB\xBFt", nullptr, two, "", refusal(QStringLiteral("\uFEFFt"))},
      {"an owner's table", "own.t", "id", two,
       "create table own.t ( \r\n  id number,\r\n  x varchar(5),\r\n  constraint t_pk primary key (id) )", ""},
      {"a blank key entry", "t", "id; ;x", two, "", blankKey + "id; ;x\""},
      {"an empty key entry", "t", "id;;x", two, "", blankKey + "id;;x\""},
      {"only blank entries", "t", " ; ", two, "", blankKey + " ; \""},
      {"only a separator", "t", ";", two, "", blankKey + ";\""},
      {"an empty first entry", "t", ";id", two, "", blankKey + ";id\""},
      {"a blank entry before the end", "t", "id; ;", two, "", blankKey + "id; ;\""},
      {"separators at the end close the list", "t", "id ; x ;;", two,
       columns + ",\r\n  constraint t_pk primary key (id, x) )", ""},
      {"a blank key list is no key", "t", "  ", two, columns + " )", ""},
      {"a NULL field name", "t", nullptr, {{"id", NMQ21_FIELD_INTEGER, 0}, {nullptr, NMQ21_FIELD_MEMO, 0}}, "",
       "Feld ohne Namen an Position 2"},
      {"an empty field name", "t", nullptr, {{"", NMQ21_FIELD_INTEGER, 0}}, "", "Feld ohne Namen an Position 1"},
      {"two empty field names", "t", nullptr, {{"", NMQ21_FIELD_INTEGER, 0}, {"", NMQ21_FIELD_INTEGER, 0}}, "",
       "Feld ohne Namen an Position 1"},
      {"a blank field name", "t", nullptr, {{" \t", NMQ21_FIELD_INTEGER, 0}}, "", "Feld ohne Namen an Position 1"},
      {"a field without a type before one without a name", "t", nullptr,
       {{"Betrag", NMQ21_FIELD_CURRENCY, 0}, {"", NMQ21_FIELD_INTEGER, 0}}, "", "falscher Datentyp Betrag"},
      {"no fields", "t", "id", {}, "", "Keine Felder für die Tabelle t"},
  };
  // In every case, accepted or refused, keyFields is the keys text exactly as passed in, or empty
  // for null.
  for (const auto &c : cases) {
    const Built built = build(c.table, c.keys, c.fields);
    EXPECT_EQ(built.statement, c.statement) << c.what;
    EXPECT_EQ(built.message, c.message) << c.what;
    EXPECT_EQ(built.keyFields, c.keys ? c.keys : "") << c.what;
  }
}

// Texts the caller gets back keep every character: no zero byte cuts them,
// and a leading byte order mark stays.
TEST_F(Nmq21Exports, TextsComeBackWhole) {
  auto rtfToText = entry<RtfToTextFn>("RtfToText");
  auto convert = entry<ConvertFn>("sqlConvert");
  ASSERT_NE(rtfToText, nullptr);
  ASSERT_NE(convert, nullptr);
  const struct {
    const char *what;
    std::string text;
    int mode;  // -1: RtfToText, else the mode of sqlConvert
    std::string result;
  } cases[] = {
      {"a zero byte", "{\\rtf1 line1\\'00line2\\par}", -1, "line1line2\r\n"},
      {"a zero byte first, in a multi-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'00\\'88\\'9f\\'00x}", -1,
       "亜x"},
      {"a zero character", "{\\rtf1 a\\u0?b}", -1, "ab"},
      {"not RTF, with a byte order mark", kBom + "Text", -1, kBom + "Text"},
      {"only a byte order mark", kBom, -1, kBom},
      {"RTF behind a byte order mark", kBom + "{\\rtf1 x\\par}", -1, kBom + "x\r\n"},
      {"mode 0 hands the statement back", kBom + "select nvl(a, 0) from t", 0, kBom + "select nvl(a, 0) from t"},
      {"mode 3 likewise", kBom + "x", 3, kBom + "x"},
      {"mode 1 converts behind the mark", kBom + "nvl(a, 0)", 1, kBom + "isnull(a, 0)"},
      {"mode 2 likewise", kBom + "upper(n)", 2, kBom + "ucase(n)"},
      {"a mark inside the text is text", "a" + kBom + "b", 0, "a" + kBom + "b"},
  };
  for (const auto &c : cases) {
    char *result = nullptr;
    // A mode of -1 picks RtfToText; any other mode is passed to sqlConvert. A leading mark is kept
    // in front of the result in both paths.
    if (c.mode < 0) rtfToText(&result, c.text.c_str());
    else convert(&result, c.text.c_str(), c.mode);
    EXPECT_EQ(take(result), c.result) << c.what;
  }
}

}  // namespace
