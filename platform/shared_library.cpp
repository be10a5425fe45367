// Run-time loading of shared libraries through dlopen / dlsym.
#include "platform/shared_library.h"

#include <QFile>

#include <dlfcn.h>

namespace {
// Per thread, and set only on failure, so a later successful load leaves the previous text in
// place.
thread_local QString lastError;
}  // namespace

TModuleHandle loadSharedLibrary(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  // RTLD_NOW makes a library with an unresolvable symbol fail here rather than at its first call.
  // RTLD_LOCAL keeps its symbols from resolving later loads.
  void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *reason = dlerror();
    // dlerror may answer null, and then the error becomes empty.
    lastError = reason ? QString::fromLocal8Bit(reason) : QString();
  }
  return handle;
}

void *sharedLibrarySymbol(TModuleHandle handle, const char *name) {
  if (!handle || !name) return nullptr;
  return dlsym(handle, name);
}

void freeSharedLibrary(TModuleHandle handle) {
  if (handle) dlclose(handle);
}

QString lastSharedLibraryError() { return lastError; }

QStringList loadedModulePaths() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return {};
  QStringList paths;
  for (const QByteArray &line : maps.readAll().split('\n')) {
    // The path starts at the first "/"; mappings such as "[heap]" or anonymous ones have none and
    // are skipped. A file mapped in several segments appears once, because of the contains check.
    const qsizetype slash = line.indexOf('/');
    if (slash < 0) continue;
    const QString path = QString::fromLocal8Bit(line.mid(slash)).trimmed();
    if (!paths.contains(path)) paths.append(path);
  }
  return paths;
}
