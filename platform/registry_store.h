// The registry stand-in: a store of keys and typed values in an ini file.
// No file is configured by default, so every read finds nothing.
//
// File format: one section per key, "[ROOT\sub\key]" with a root name of
// the registry ("HKEY_CURRENT_USER", ...); one line per value,
// "name=type:data", "@" naming the key's default value. Types: "sz",
// "expand_sz", "multi_sz" (items separated by "|"), "dword" (decimal),
// "binary" (hex digits). Keys and value names match without regard to case.
#pragma once

#include <QByteArray>
#include <QString>

using HKEY = quint32;

// The predefined root keys.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Registry value types.
enum RegValueType { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4,
                    REG_MULTI_SZ = 7 };

// A value as the registry hands it out: its type and its bytes. Strings are
// UTF-16LE with their terminating zero (multi-strings with two), DWORDs
// 4 bytes little-endian.
struct RegValue {
  RegValueType type = REG_NONE;
  QByteArray data;
};

// The file the store reads; empty (the default) means an empty registry.
void setRegistryStoreFile(const QString &iniPath);
QString registryStoreFile();

// The section name of a root key ("HKEY_CURRENT_USER"), empty for an
// unknown handle.
QString registryRootName(HKEY root);

// True when the key exists. A leading "\" of the subkey is ignored.
bool regOpenKeyForRead(HKEY root, const QString &subKey);
// True when the key exists and holds the value (empty name: the default).
bool regQueryValue(HKEY root, const QString &subKey, const QString &valueName, RegValue &value);
