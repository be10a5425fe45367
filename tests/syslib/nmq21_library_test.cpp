// The built libnmq21.so as the program uses it: loaded by its file name,
// checked by the loader, converting through the exported C function (the
// entry types of syslib/nmq21.h, bound by name).
#include "foundation/sys_dll_loader.h"
#include "syslib/compatibility_answers.h"

#include <QString>

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

const char kLibraryDir[] = NMQ21_LIBRARY_DIR;
const std::string kLibraryPath = std::string(NMQ21_LIBRARY_DIR) + "/" + NMQ21_LIBRARY_FILE;

using ConvertFn = void (*)(char **, const char *, int32_t);
using FreeFn = void (*)(char *);
using CompileInfoFn = uint16_t (*)(uint16_t);
using CompVersionFn = const char *(*)(uint16_t);

}  // namespace

TEST(Nmq21LibraryTest, FileNameIsLibnmq21) { EXPECT_STREQ(NMQ21_LIBRARY_FILE, "libnmq21.so"); }

TEST(Nmq21LibraryTest, ConvertsThroughTheCExportLoadedWithDlopen) {
  void *library = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto convert = reinterpret_cast<ConvertFn>(dlsym(library, "sqlConvert"));
  auto release = reinterpret_cast<FreeFn>(dlsym(library, "nmqFreeText"));
  ASSERT_NE(convert, nullptr);
  ASSERT_NE(release, nullptr);

  char *result = nullptr;
  convert(&result, "select nvl(name, 'Müller') || 'ä||ö' from t", 1);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "select isnull(name, 'Müller') + 'ä||ö' from t");
  release(result);

  convert(&result, "select nvl(a, 0) from t", 7);
  EXPECT_STREQ(result, "select nvl(a, 0) from t");
  release(result);
  convert(&result, nullptr, 1);
  EXPECT_STREQ(result, "");
  release(result);
  release(nullptr);
  dlclose(library);
}

TEST(Nmq21LibraryTest, ExportsOnlyTheDocumentedEntries) {
  void *library = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char *name : {"CompileInfo", "getCompVersion", "sqlConvert", "nmqFreeText"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  // The framework routines linked into the library stay inside it.
  EXPECT_EQ(dlsym(library, "_Z13replaceSqlWordRK7QStringS1_S1_"), nullptr);
  EXPECT_EQ(dlsym(library, "_Z20replaceOutsideQuotesRK7QStringS1_S1_"), nullptr);
  dlclose(library);
}

TEST(Nmq21LibraryTest, CompatibilityAnswers) {
  void *library = dlopen(kLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto compileInfo = reinterpret_cast<CompileInfoFn>(dlsym(library, "CompileInfo"));
  auto compVersion = reinterpret_cast<CompVersionFn>(dlsym(library, "getCompVersion"));
  ASSERT_NE(compileInfo, nullptr);
  ASSERT_NE(compVersion, nullptr);
  EXPECT_EQ(compileInfo(21), 1);
  EXPECT_EQ(compileInfo(22), 2006);
  EXPECT_EQ(compileInfo(23), 2);
  EXPECT_EQ(compileInfo(0), 65535);
  EXPECT_STREQ(compVersion(121), "");
  EXPECT_STREQ(compVersion(125), "");
  const char *oracle = compVersion(122);
  const char *connection = compVersion(124);
  EXPECT_STREQ(oracle, "6.20.0.11");  // still readable after the second call
  EXPECT_STREQ(connection, "1.0");
  EXPECT_STREQ(compVersion(123), "6.20.0.11");
  // A library and a program from one build agree on every question.
  for (quint16 code = 0; code < 300; ++code) {
    EXPECT_EQ(compileInfo(code), CompileInfo(code)) << code;
    EXPECT_EQ(QString::fromUtf8(compVersion(code)), programCompVersion(code)) << code;
    EXPECT_STREQ(libraryCompVersion(code), compVersion(code)) << code;
  }
  dlclose(library);
}

TEST(Nmq21LibraryTest, LoaderFindsAndAcceptsTheBuiltLibrary) {
  setSysDllFolder(QString::fromUtf8(kLibraryDir));
  void *entry = GetSysDllProc(21, QStringLiteral("sqlConvert"));
  ASSERT_NE(entry, nullptr);
  auto release = reinterpret_cast<FreeFn>(GetSysDllProc(21, QStringLiteral("nmqFreeText")));
  char *result = nullptr;
  reinterpret_cast<ConvertFn>(entry)(&result, "upper(substr(n, 1, 2))", 2);
  EXPECT_STREQ(result, "ucase(mid(n, 1, 2))");
  release(result);
  setSysDllFolder(QString());
}
