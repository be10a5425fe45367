// Loading shared libraries at run time and looking up their exports: the
// stand-in for the operating system's module loader, which the system
// library loader and the plug-in calls use.
#pragma once

#include <QString>
#include <QStringList>

// An opaque handle of a loaded library; nullptr stands for none.
using TModuleHandle = void *;

// Loads the library file at path (resolving every symbol at once, keeping
// its symbols private to it). Returns its handle, or nullptr when it cannot
// be loaded; the reason is then available from lastSharedLibraryError().
TModuleHandle loadSharedLibrary(const QString &path);

// The address of the export name of the library, or nullptr when the
// library lacks it or the handle is nullptr.
void *sharedLibrarySymbol(TModuleHandle handle, const char *name);

// Unloads a library loaded by loadSharedLibrary; nullptr is ignored. Any
// address taken from it becomes invalid.
void freeSharedLibrary(TModuleHandle handle);

// The loader's text for the last failed load of this thread.
QString lastSharedLibraryError();

// The files of every module mapped into this process (the program and its
// loaded libraries), in the order the system lists them, each once.
QStringList loadedModulePaths();
