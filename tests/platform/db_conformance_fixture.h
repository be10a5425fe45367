// The fixture of the driver conformance suite: one connection per
// configured driver (the embedded engine always; ODBC through the SQLite
// ODBC driver, skipped when it is not installed, failed on CI) on a new database file, with a table
// person to work on.
#pragma once

#include "platform/db/db_driver.h"
#include "platform/db/sqlite_driver.h"
#if __has_include("platform/db/odbc_driver.h")
#include "platform/db/odbc_driver.h"
#define NMQ_HAVE_ODBC_DRIVER 1
#endif

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "sqlite_odbc_driver.h"

namespace conformance {

struct DriverSetup {
  const char *name;
  // Opens a connection on a new database file in dir; nullptr when the
  // driver is not installed here (the test then fails on CI, else skips).
  std::function<std::unique_ptr<DbConnection>(const QString &dir)> connect;
};

// Names the driver in test output.
inline void PrintTo(const DriverSetup &setup, std::ostream *os) { *os << setup.name; }

inline std::unique_ptr<DbConnection> openEmbedded(const QString &dir) {
  auto c = std::make_unique<SqliteConnection>();
  DbConnectParams p;
  p.database = dir + QStringLiteral("/conformance.db");
  p.createIfMissing = true;
  if (!c->open(p)) ADD_FAILURE() << c->lastError().text.toStdString();
  return c;
}

#ifdef NMQ_HAVE_ODBC_DRIVER
inline std::unique_ptr<DbConnection> openOdbc(const QString &dir) {
  if (sqliteOdbcDriver().isEmpty()) return nullptr;
  auto c = std::make_unique<OdbcConnection>();
  DbConnectParams p;
  p.connectionString = QStringLiteral("Driver=%1;Database=%2/conformance.db")
                           .arg(sqliteOdbcDriver(), dir);
  if (!c->open(p)) ADD_FAILURE() << c->lastError().text.toStdString();
  return c;
}
#endif

inline std::vector<DriverSetup> drivers() {
  std::vector<DriverSetup> list{{"embedded", openEmbedded}};
#ifdef NMQ_HAVE_ODBC_DRIVER
  list.push_back({"odbc", openOdbc});
#endif
  return list;
}

class DbConformance : public ::testing::TestWithParam<DriverSetup> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    db_ = GetParam().connect(dir_.path());
    if (!db_ && missingDriverFails()) FAIL() << GetParam().name << " driver not installed";
    if (!db_) GTEST_SKIP() << GetParam().name << " driver not installed";
    ASSERT_TRUE(db_->isOpen());
    exec("CREATE TABLE person (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), amount DOUBLE PRECISION, "
         "born TIMESTAMP, notes TEXT, data BLOB)");
  }

  void exec(const char *sql) {
    ASSERT_TRUE(db_->execute(QString::fromUtf8(sql))) << sql << ": " << db_->lastError().text.toStdString();
  }

  std::unique_ptr<DbStatement> prepare(const QString &sql) {
    auto st = db_->prepare(sql);
    EXPECT_TRUE(st) << sql.toStdString() << ": " << db_->lastError().text.toStdString();
    return st;
  }

  // All rows of a query, each a list of values.
  std::vector<std::vector<DbValue>> rows(const QString &sql) {
    std::vector<std::vector<DbValue>> out;
    auto st = prepare(sql);
    if (!st) return out;
    EXPECT_TRUE(st->execute()) << st->lastError().text.toStdString();
    while (st->next()) {
      std::vector<DbValue> row;
      for (int i = 0; i < st->columnCount(); ++i) row.push_back(st->value(i));
      out.push_back(row);
    }
    EXPECT_FALSE(st->lastError().isError()) << st->lastError().text.toStdString();
    return out;
  }

  qint64 count(const char *table) {
    const auto r = rows(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
    return r.empty() ? -1 : r[0][0].toInt();
  }

  // The embedded engine stands in for the Oracle server; through ODBC the
  // statements reach plain SQLite, which answers them its own way.
  bool isEmbedded() const { return std::string(GetParam().name) == "embedded"; }

  QTemporaryDir dir_;
  std::unique_ptr<DbConnection> db_;
};

// Marks a case that only the embedded engine can answer.
#define NMQ_EMBEDDED_ONLY() \
  if (!isEmbedded()) GTEST_SKIP() << "answered only by the embedded engine"


}  // namespace conformance
