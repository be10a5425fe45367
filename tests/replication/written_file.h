// A file written with its folders, for the tests that need one on disk.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Writes bytes into file (creating its folders) and answers its name.
inline QString writtenFile(const QString &file, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return file;
}
