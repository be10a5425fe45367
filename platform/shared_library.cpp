// Run-time loading of shared libraries through dlopen / dlsym.
#include "platform/shared_library.h"

#include <QFile>

#include <dlfcn.h>

namespace {
thread_local QString lastError;
}  // namespace

TModuleHandle loadSharedLibrary(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *reason = dlerror();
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
