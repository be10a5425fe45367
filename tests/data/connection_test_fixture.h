// A fixture for the tests of the in-process connections: global parameters,
// a pinned clock, scripted message boxes, a temporary folder with a
// connection file, and an Oracle connection on the embedded engine.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/odac_connection.h"
#include "data/ora_session.h"
#include "data/smart_query.h"
#include "foundation/connect_ini.h"
#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "platform/clock.h"
#include "platform/date_time.h"
#include "platform/ui_service.h"

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateNmqContext(&storer);
    initGloVars();
    ASSERT_TRUE(dir.isValid());
  }

  QString path(const QString &name) const { return dir.filePath(name); }

  // A connection file with the login and the [Debug] switches given.
  QString writeConnectionFile(const QString &alias, const QByteArray &debug = QByteArray()) {
    const QString name = path(QStringLiteral("conn.ini"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write("[login]\r\nuser=nmq\r\nalias=" + alias.toUtf8() + "\r\n[Debug]\r\nProtPath=" +
            dir.path().toUtf8() + "\r\n" + debug);
    return name;
  }

  // A loaded (not connected) Oracle connection over the connection file.
  std::unique_ptr<TnmqODACConnection> newConnection(const QString &alias,
                                                    const QByteArray &debug = QByteArray()) {
    auto connection = std::make_unique<TnmqODACConnection>();
    connection->setObjectName(QStringLiteral("conn"));
    connection->LoadFromConnectionFile(writeConnectionFile(alias, debug));
    return connection;
  }

  // A connected Oracle connection on an in-memory database of the embedded
  // engine, with the statements run (test data that must go in).
  std::unique_ptr<TnmqODACConnection> memoryDatabase(std::initializer_list<const char *> statements) {
    auto connection = newConnection(QStringLiteral(":memory:"));
    EXPECT_EQ(connection->connect(QStringLiteral("nmq"), QString(), QStringLiteral(":memory:")), 0);
    for (const char *sql : statements)
      EXPECT_TRUE(connection->Session()->Connection().execute(QString::fromUtf8(sql))) << sql;
    return connection;
  }

  // The SQL log file of the pinned day.
  QByteArray logFile() const {
    QFile f(dir.filePath(QStringLiteral("Pondo 2024_03_07.txt")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  TnmqContextStorer storer;
  QTemporaryDir dir;
  PinnedClock clock{EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0), 1000};
  ScopedClock scopedClock{clock};
  ScriptedUiGuard ui;
};
