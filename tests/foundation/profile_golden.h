// The golden profile blobs of tests/fixtures/profile.
#pragma once

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

// The blob is read from NMQ_FIXTURES/profile. If the file cannot be opened the test fails here,
// and the empty bytes returned make the following comparison fail as well.
inline QByteArray goldenProfileBlob(const char *name) {
  QFile file(QStringLiteral(NMQ_FIXTURES "/profile/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}
