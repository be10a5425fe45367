// Typed reads of registry values, and registry paths written as texts
// ("HKEY_LOCAL_MACHINE\SOFTWARE\X").
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/registry_store.h"

// `path` is a subkey and a value name joined by "\" (an empty value name
// reads the key's default value). True when the value exists with exactly
// the expected type; then bytes and size hold it. Every failure answers
// False and leaves bytes empty and size 0.
bool ReadRegistryValue(HKEY root, const QString &path, RegValueType expectedType,
                       QByteArray &bytes, int &size);
// A REG_SZ value without its terminating zero; False and an empty text when
// it cannot be read.
bool ReadRegistryString(HKEY root, const QString &path, QString &text);

// The root key of a root name (compared upper-cased); the current user for
// any name outside the table.
HKEY regRootKey(const QString &name);
// root = the first "\"-token, key = everything after it and its backslash.
void splitRegPath(const QString &path, QString &root, QString &key);
QString readRegPathString(const QString &path, const QString &valueName);
// Empty unless root name and key are both not blank, and when the value
// cannot be read.
QString readRegString(const QString &rootName, const QString &key, const QString &valueName);
