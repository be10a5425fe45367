// libnmq21.so at its edges, called as another program calls it (dlopen,
// entries bound by name): plain text that a code page's decoder would end
// with a zero character, key entries naming fields whose names carry blanks
// around them, and field names that no database reads as an identifier.
// Statements run on the embedded engine.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "syslib/nmq21.h"

namespace {

// The library, unloaded when the holder goes.
struct LibraryCloser {
  void operator()(void *library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

Library openLibrary() {
  return Library(dlopen((std::string(NMQ21_LIBRARY_DIR) + "/" + NMQ21_LIBRARY_FILE).c_str(), RTLD_NOW | RTLD_LOCAL));
}

template <typename Fn>
Fn bound(const Library &library, const char *name) {
  return library ? reinterpret_cast<Fn>(dlsym(library.get(), name)) : nullptr;
}

// A returned text as a C caller reads it (up to its first zero byte),
// released through the library.
std::string taken(const Library &library, char *text) {
  const std::string copy = text ? text : "<NULL>";
  bound<void (*)(char *)>(library, "nmqFreeText")(text);
  return copy;
}

// What the embedded engine says to a statement; empty when it ran.
std::string engineAnswer(const std::string &statement) {
  sqlite3 *db = nullptr;
  std::string answer = sqlite3_open(":memory:", &db) == SQLITE_OK ? "" : "cannot open";
  if (answer.empty() && sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    answer = sqlite3_errmsg(db);
  sqlite3_close(db);
  return answer;
}

// The statement (or message) for fields with the kind integer.
struct TableResult {
  std::string statement, message;
};

TableResult tableFor(const Library &library, const char *keys, const std::vector<const char *> &names) {
  using CreateFn = void (*)(char **, char **, char **, const char *, const char *, const nmq21Field *, int32_t,
                            int32_t, int32_t);
  std::vector<nmq21Field> fields;
  for (const char *name : names) fields.push_back({name, NMQ21_FIELD_INTEGER, 0});
  char *statement = nullptr, *keyFields = nullptr, *message = nullptr;
  bound<CreateFn>(library, "CreateTableStrucFromDatasource")(&statement, &keyFields, &message, "t", keys,
                                                             fields.data(), int32_t(fields.size()), 0,
                                                             NMQ21_DIALECT_ORACLE);
  taken(library, keyFields);
  return {taken(library, statement), taken(library, message)};
}

// A code page's decoder may give a zero character from bytes that are not
// zero (UTF-7's "+AAA-"), and a zero byte may be part of a character
// (UTF-16): the zero characters go after decoding, so the text reaches
// the caller whole and every byte is read with its neighbours.
TEST(Nmq21Edges, NoDecodedZeroCharacterCutsRtfText) {
  const Library library = openLibrary();
  const auto rtfToText = bound<void (*)(char **, const char *)>(library, "RtfToText");
  ASSERT_NE(rtfToText, nullptr) << dlerror();
  const struct {
    const char *what, *rtf, *text;
  } cases[] = {
      {"a zero character out of UTF-7", "{\\rtf1\\ansicpg65000 a\\'2b\\'41\\'41\\'41\\'2d b\\par}", "a b\r\n"},
      {"zero bytes inside UTF-16 characters", "{\\rtf1\\ansicpg1200 \\'41\\'00\\'42\\'00!}", "AB!"},
      {"a zero byte in code page 1252", "{\\rtf1 line1\\'00line2}", "line1line2"},
  };
  for (const auto &c : cases) {
    char *text = nullptr;
    rtfToText(&text, c.rtf);
    EXPECT_EQ(taken(library, text), c.text) << c.what;
  }
}

// A key entry is read without the blanks around it; a field whose name
// has blanks around it is still the one the entry names, so the key names
// a column of the table.
TEST(Nmq21Edges, KeyNamesFieldsWithBlanksAroundTheirNames) {
  const Library library = openLibrary();
  ASSERT_TRUE(library) << dlerror();
  const struct {
    const char *what, *keys;
    std::vector<const char *> names;
  } cases[] = {
      {"a trailing blank", "Nr", {"Nr ", "Text"}},
      {"a leading blank", "nr ;Text", {" Nr", "Text"}},
      {"a tab, letter case differing", "TEXT", {"Nr", "\tText"}},
      {"a field spelt exactly wins", "Nr", {"Nr ", "Nr"}},
  };
  for (const auto &c : cases) {
    const TableResult result = tableFor(library, c.keys, c.names);
    EXPECT_EQ(result.message, "") << c.what;
    EXPECT_EQ(engineAnswer(result.statement), "") << c.what << "\n" << result.statement;
  }
  EXPECT_NE(tableFor(library, "Nr", {"Nr ", "Nr"}).statement.find("primary key (Nr)"), std::string::npos);
}

// A field name that would give a column beginning with a digit is refused
// with the library's message and no statement: no database takes such a
// column, and the library must not report success over it.
TEST(Nmq21Edges, ColumnNamesAreIdentifiers) {
  const Library library = openLibrary();
  ASSERT_TRUE(library) << dlerror();
  const TableResult result = tableFor(library, nullptr, {"Jahr", "1. Quartal", "2. Quartal"});
  EXPECT_EQ(result.statement, "");
  EXPECT_EQ(result.message, "Der Feldname \"1. Quartal\" an Position 2 ergibt keinen gültigen Spaltennamen: am "
                            "Anfang steht ein Buchstabe oder \"_\".");
  EXPECT_EQ(engineAnswer(tableFor(library, nullptr, {"Quartal 1", "_intern"}).statement), "");
}

}  // namespace
