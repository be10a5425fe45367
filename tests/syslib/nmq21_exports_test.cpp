// The newer C exports of libnmq21.so, loaded with dlopen and bound by name
// with the entry types of syslib/nmq21.h: RTF to text, column types and the
// create-table statement, each result released with nmqFreeText.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "syslib/nmq21.h"

namespace {

const std::string kLibraryPath = std::string(NMQ21_LIBRARY_DIR) + "/" + NMQ21_LIBRARY_FILE;

using FreeFn = void (*)(char *);
using RtfToTextFn = void (*)(char **, const char *);
using SqlColumnTypeFn = void (*)(char **, int32_t, int32_t, int32_t);
using CreateTableStrucFn = void (*)(char **, char **, char **, const char *, const char *, const nmq21Field *,
                                    int32_t, int32_t, int32_t);

// The library's entries, bound by name.
class Nmq21Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    library = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    release = reinterpret_cast<FreeFn>(dlsym(library, "nmqFreeText"));
    ASSERT_NE(release, nullptr);
  }
  void TearDown() override {
    if (library) dlclose(library);
  }
  template <typename Fn>
  Fn entry(const char *name) {
    auto fn = reinterpret_cast<Fn>(dlsym(library, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  // The text, released.
  std::string take(char *text) {
    const std::string copy = text ? text : "<NULL>";
    release(text);
    return copy;
  }

  void *library = nullptr;
  FreeFn release = nullptr;
};

TEST_F(Nmq21Exports, RtfToText) {
  auto rtfToText = entry<RtfToTextFn>("RtfToText");
  ASSERT_NE(rtfToText, nullptr);
  char *result = nullptr;
  rtfToText(&result, "{\\rtf1\\ansi K\\'e4se\\par \\u8364?\\tab \\\\{\\*\\x y}}");
  EXPECT_EQ(take(result), "Käse\r\n€\t\\");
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
  for (const auto &c : cases) {
    char *result = nullptr;
    columnType(&result, c.kind, c.size, c.dialect);
    EXPECT_EQ(take(result), c.type) << c.kind << " " << c.dialect;
  }
}

TEST_F(Nmq21Exports, CreateTableStrucFromDatasource) {
  auto create = entry<CreateTableStrucFn>("CreateTableStrucFromDatasource");
  ASSERT_NE(create, nullptr);
  const nmq21Field fields[] = {{"Nr", NMQ21_FIELD_INTEGER, 0}, {"Größe", NMQ21_FIELD_FLOAT, 0},
                               {nullptr, NMQ21_FIELD_MEMO, 0}, {"Betrag", NMQ21_FIELD_CURRENCY, 0}};
  char *statement = nullptr, *keyFields = nullptr, *message = nullptr;
  create(&statement, &keyFields, &message, "nmq.t", nullptr, fields, 2, 1, NMQ21_DIALECT_MSSQL);
  EXPECT_EQ(take(statement), "create table nmq.t ( \r\n  Nr int,\r\n  Groesse float,\r\n  constraint t_pk primary key (Nr) )");
  EXPECT_EQ(take(keyFields), "Nr");
  EXPECT_EQ(take(message), "");

  create(&statement, &keyFields, &message, "t", "Nr", fields, 4, 0, NMQ21_DIALECT_ORACLE);
  EXPECT_EQ(take(statement), "");
  EXPECT_EQ(take(keyFields), "Nr");
  EXPECT_EQ(take(message), "falscher Datentyp Betrag");

  create(&statement, &keyFields, &message, "t; drop table x", nullptr, nullptr, -3, 0, NMQ21_DIALECT_ORACLE);
  EXPECT_EQ(take(statement), "");
  EXPECT_EQ(take(keyFields), "");
  EXPECT_EQ(take(message).rfind("Ungültiger Tabellenname", 0), 0u);
}

}  // namespace
