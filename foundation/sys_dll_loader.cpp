// Loader of the numbered system libraries and the compatibility check.
#include "foundation/sys_dll_loader.h"

#include "foundation/string_routines.h"
#include "platform/exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>

namespace {

using CompileInfoFn = quint16 (*)(quint16);
using CompVersionFn = const char *(*)(quint16);

// One slot per index. A library is recorded only after it passed the check;
// one that failed keeps its refusal so that it is never used.
struct SysDllSlot {
  // Stays null until loadAndCheck has accepted the library. GetSysDllProc reads null as "load on
  // the next request".
  TModuleHandle handle = nullptr;
  // Once set, every later GetSysDllProc for this index throws the stored refusal without touching
  // the file again, for the rest of the process.
  bool refused = false;
  QString refusal;
};

// The function-local static is built on first use, so it does not depend on the start-up order of
// other globals. Its 100 slots match the index range 0..99 that GetSysDllProc checks before
// indexing.
std::array<SysDllSlot, 100> &sysDllSlots() {
  static std::array<SysDllSlot, 100> table;
  return table;
}

QString &folderOverride() {
  static QString folder;
  return folder;
}

QString sysDllFolder() {
  const QString &folder = folderOverride();
  // An empty override falls back to the program's own folder. Empty is the default, and
  // setSysDllFolder with an empty text restores it.
  return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString versionText(CompVersionFn getCompVersion, quint16 code) {
  const char *text = getCompVersion(code);
  // A null answer from the library becomes an empty text, so it compares unequal to any non-empty
  // program version.
  return text ? QString::fromUtf8(text) : QString();
}

int checkOracleComponentVersion(CompVersionFn getCompVersion, QString &message) {
  quint16 code;
  // Only program builds that answer 1 or 2 here get this extra comparison; for any other answer
  // the library passes with 0. The earlier 404 check already ensured that the library gives the
  // same answer.
  switch (CompileInfo(23)) {
    case 1: code = 122; break;
    case 2: code = 123; break;
    default: return 0;
  }
  const QString own = programCompVersion(code);
  const QString theirs = versionText(getCompVersion, code);
  // On a match, message stays as CheckSysDllCompatibility cleared it, so a passing library leaves
  // it empty.
  if (theirs == own) return 0;
  message = QStringLiteral("Die Versionen der ORACLE-Zugriffskomponente stimmten nicht überein, EXE: ") +
            own + QStringLiteral(" DLL: ") + theirs;
  return 405;
}

[[noreturn]] void refuse(SysDllSlot &slot, const QString &message) {
  slot.refused = true;
  // The stored refusal carries the prefix, so the rethrow in GetSysDllProc has the same text as
  // the first exception.
  slot.refusal = QStringLiteral("nmqSys-DLL nicht kompatibel zum Programm: ") + message;
  throw Exception(slot.refusal);
}

void loadAndCheck(int index, SysDllSlot &slot) {
  const QString file = sysDllFileName(index);
  // A missing file or a failed load throws without marking the slot, so a later request tries
  // again, for example after the file has been put in place.
  if (!QFileInfo::exists(file))
    throw Exception(QStringLiteral("nmqSys-DLL wurde nicht gefunden: ") + file);
  TModuleHandle handle = loadSharedLibrary(file);
  if (!handle) throw Exception(QStringLiteral("Fehler beim Laden der nmqSys-DLL: ") + file);
  QString message;
  if (CheckSysDllCompatibility(handle, message) != 0) {
    // Nothing of an incompatible library is ever called, so it need not stay.
    freeSharedLibrary(handle);
    refuse(slot, message);
  }
  // The handle is stored only after every check has passed, so a non-null handle always means an
  // accepted library.
  slot.handle = handle;
}

}  // namespace

int CheckSysDllCompatibility(TModuleHandle module, QString &message) {
  message.clear();
  // Both exports must resolve before either is called; if either is missing the answer is -1.
  auto compileInfo = reinterpret_cast<CompileInfoFn>(sharedLibrarySymbol(module, "CompileInfo"));
  auto getCompVersion =
      reinterpret_cast<CompVersionFn>(sharedLibrarySymbol(module, "getCompVersion"));
  if (!compileInfo || !getCompVersion) {
    message = QStringLiteral(
        "Kompatibilitätsfunktionen \"CompileInfo\" / \"VersionStr\"  wurden nicht gefunden");
    return -1;
  }
  // The checks run in a fixed order and the first mismatch decides. For example, a library that
  // differs in both 21 and 22 answers 401 with the message for 21.
  if (compileInfo(21) != CompileInfo(21)) {
    message = QStringLiteral("Der verwendete Speichermanager stimmt nicht überein");
    return 401;
  }
  if (compileInfo(22) != CompileInfo(22)) {
    message = QStringLiteral("Die verwendete Compilerversion stimmt nicht überein");
    return 402;
  }
  // The same code 124 is asked of the library and of the program, and the two texts are compared
  // exactly.
  const QString connection = versionText(getCompVersion, 124);
  if (connection != programCompVersion(124)) {
    message = QStringLiteral("Die Version der Connection-Komponente stimmt nicht überein: ") +
              programCompVersion(124) + QStringLiteral(" <> ") + connection;
    return 403;
  }
  if (compileInfo(23) != CompileInfo(23)) {
    message = QStringLiteral(
        "Die verwendete ORACLE-Zugriffskomponente stimmt nicht überein ( DOA / ODAC )");
    return 404;
  }
  // The last step answers 0 or 405 and writes message only on a mismatch.
  return checkOracleComponentVersion(getCompVersion, message);
}

QString sysDllFileName(int index) {
  // For example, index 7 with no override gives the program folder, "/libnmq", intToStr2(7) and
  // ".so".
  return sysDllFolder() + QStringLiteral("/libnmq") + intToStr2(index) + QStringLiteral(".so");
}

// Only libraries not yet loaded are affected; slots already holding a handle or a refusal keep it.
void setSysDllFolder(const QString &folder) { folderOverride() = folder; }

void *GetSysDllProc(int index, const QString &name) {
  // The range is checked before the table is indexed, because the table has exactly 100 slots.
  if (index < 0 || index > 99)
    throw Exception(QStringLiteral("nmqSys-DLL-Index out of range: ") + QString::number(index));
  SysDllSlot &slot = sysDllSlots()[static_cast<size_t>(index)];
  // The refusal is tested before the handle, so an incompatible file is never loaded twice.
  if (slot.refused) throw Exception(slot.refusal);
  if (!slot.handle) loadAndCheck(index, slot);
  // The export name is passed to the lookup as UTF-8 bytes.
  return sharedLibrarySymbol(slot.handle, name.toUtf8().constData());
}
