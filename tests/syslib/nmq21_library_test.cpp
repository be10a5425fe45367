// The built libnmq21.so as the program uses it: loaded by its file name,
// checked by the loader, converting through the exported C function (the
// entry types of syslib/nmq21.h, bound by name); its dynamic section read
// from the file: the symbols it exports and the libraries it needs.
#include "foundation/sys_dll_loader.h"
#include "syslib/compatibility_answers.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The directory alone is given to setSysDllFolder, while the full path is used for dlopen and for
// reading the file.
const char kLibraryDir[] = NMQ21_LIBRARY_DIR;
const std::string kLibraryPath = std::string(NMQ21_LIBRARY_DIR) + "/" + NMQ21_LIBRARY_FILE;

using ConvertFn = void (*)(char **, const char *, int32_t);
using FreeFn = void (*)(char *);
using CompileInfoFn = uint16_t (*)(uint16_t);
using CompVersionFn = const char *(*)(uint16_t);

// What the dynamic section of a 64-bit ELF file holds: the libraries it
// needs and the names of the symbols it defines for others.
struct ElfDynamicInfo {
  // valid is set only when at least one needed library was found, not merely when the file parses.
  bool valid = false;
  std::vector<std::string> needed;
  std::vector<std::string> definedSymbols;
};

// The zero-terminated name at offset in the string table section, or an
// empty string outside it.
std::string elfString(const QByteArray &file, const Elf64_Shdr &table, size_t offset) {
  // The offset must lie inside the table, and the table inside the file. strnlen stops at the
  // table's end, so a name without a terminator is cut there.
  if (offset >= table.sh_size || table.sh_offset + table.sh_size > size_t(file.size())) return {};
  const char *begin = file.constData() + table.sh_offset + offset;
  return std::string(begin, strnlen(begin, table.sh_size - offset));
}

template <typename Entry>
std::vector<Entry> elfEntries(const QByteArray &file, const Elf64_Shdr &section) {
  std::vector<Entry> entries;
  if (section.sh_offset + section.sh_size > size_t(file.size())) return entries;
  // The count rounds down, so a partial entry at the end of the section is ignored. An
  // out-of-range section gives an empty list.
  entries.resize(section.sh_size / sizeof(Entry));
  std::memcpy(entries.data(), file.constData() + section.sh_offset, entries.size() * sizeof(Entry));
  return entries;
}

ElfDynamicInfo readElfDynamicInfo(const std::string &path) {
  ElfDynamicInfo info;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return info;
  const QByteArray bytes = file.readAll();
  Elf64_Ehdr header;
  if (size_t(bytes.size()) < sizeof header) return info;
  std::memcpy(&header, bytes.constData(), sizeof header);
  // The header is checked for the ELF magic, the 64-bit class, the expected section header size,
  // and a section table that fits in the file before any section is copied.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > size_t(bytes.size()))
    return info;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.constData() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr &section : sections) {
    // For dynamic and dynamic-symbol sections, sh_link names their string table. Sections whose
    // link is out of range are skipped.
    if (section.sh_link >= sections.size()) continue;
    const Elf64_Shdr &names = sections[section.sh_link];
    if (section.sh_type == SHT_DYNAMIC) {
      for (const Elf64_Dyn &entry : elfEntries<Elf64_Dyn>(bytes, section))
        if (entry.d_tag == DT_NEEDED) info.needed.push_back(elfString(bytes, names, entry.d_un.d_val));
    } else if (section.sh_type == SHT_DYNSYM) {
      for (const Elf64_Sym &symbol : elfEntries<Elf64_Sym>(bytes, section))
        if (symbol.st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL)
          info.definedSymbols.push_back(elfString(bytes, names, symbol.st_name));
    }
  }
  info.valid = !info.needed.empty();
  return info;
}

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
  // Mode 1 turns nvl into isnull and || into + outside quotes; the || inside the quoted literal
  // and the UTF-8 letters are left as they are.
  convert(&result, "select nvl(name, 'Müller') || 'ä||ö' from t", 1);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, "select isnull(name, 'Müller') + 'ä||ö' from t");
  release(result);

  // Mode 7 hands the text back unchanged, a null input gives an empty text, and nmqFreeText
  // accepts a null pointer.
  convert(&result, "select nvl(a, 0) from t", 7);
  EXPECT_STREQ(result, "select nvl(a, 0) from t");
  release(result);
  convert(&result, nullptr, 1);
  EXPECT_STREQ(result, "");
  release(result);
  release(nullptr);
  dlclose(library);
}

TEST(Nmq21LibraryTest, ExportsExactlyTheDocumentedEntries) {
  const ElfDynamicInfo info = readElfDynamicInfo(kLibraryPath);
  ASSERT_TRUE(info.valid);
  std::set<std::string> exported(info.definedSymbols.begin(), info.definedSymbols.end());
  // Comparing sets requires these seven names and no others.
  EXPECT_EQ(exported, (std::set<std::string>{"CompileInfo", "getCompVersion", "nmqFreeText", "sqlConvert",
                                             "RtfToText", "SqlColumnType", "CreateTableStrucFromDatasource"}));
}

TEST(Nmq21LibraryTest, NeedsQtCoreButNoWidgetsGuiOrNetwork) {
  const ElfDynamicInfo info = readElfDynamicInfo(kLibraryPath);
  ASSERT_TRUE(info.valid);
  bool core = false;
  for (const std::string &needed : info.needed) {
    // Exactly one check must find libQt6Core, and no needed library may contain Qt6Widgets, Qt6Gui
    // or Qt6Network anywhere in its name.
    core = core || needed.starts_with("libQt6Core.");
    for (const char *module : {"Widgets", "Gui", "Network"})
      EXPECT_EQ(needed.find(std::string("Qt6") + module), std::string::npos) << needed;
  }
  EXPECT_TRUE(core);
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
  // These pointers are never passed to nmqFreeText, unlike sqlConvert's results.
  const char *oracle = compVersion(122);
  const char *connection = compVersion(124);
  EXPECT_STREQ(oracle, "6.20.0.11");  // still readable after the second call
  EXPECT_STREQ(connection, "1.0");
  EXPECT_STREQ(compVersion(123), "6.20.0.11");
  // A library and a program from one build agree on every question.
  for (quint16 code = 0; code < 300; ++code) {
    // For codes 0 to 299, the library's answers are compared with the program-side CompileInfo,
    // programCompVersion and libraryCompVersion from syslib/compatibility_answers.h.
    EXPECT_EQ(compileInfo(code), CompileInfo(code)) << code;
    EXPECT_EQ(QString::fromUtf8(compVersion(code)), programCompVersion(code)) << code;
    EXPECT_STREQ(libraryCompVersion(code), compVersion(code)) << code;
  }
  dlclose(library);
}

TEST(Nmq21LibraryTest, LoaderFindsAndAcceptsTheBuiltLibrary) {
  // GetSysDllProc looks in the folder set here, and the folder is reset to an empty string at the
  // end so later tests do not inherit it.
  setSysDllFolder(QString::fromUtf8(kLibraryDir));
  void *entry = GetSysDllProc(21, QStringLiteral("sqlConvert"));
  ASSERT_NE(entry, nullptr);
  auto release = reinterpret_cast<FreeFn>(GetSysDllProc(21, QStringLiteral("nmqFreeText")));
  char *result = nullptr;
  // Mode 2 turns upper into ucase and substr into mid, with nested calls converted too.
  reinterpret_cast<ConvertFn>(entry)(&result, "upper(substr(n, 1, 2))", 2);
  EXPECT_STREQ(result, "ucase(mid(n, 1, 2))");
  release(result);
  setSysDllFolder(QString());
}
