// A small database in the embedded engine with the provider "p0" over a
// query, and client datasets opened through it.
#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/local_connection.h"
#include "platform/db/sqlite_driver.h"

#include <gtest/gtest.h>
#include <memory>

// The query with the key rule a framework query class would add: the
// column ID is the key of every table.
class KeyedQuery : public TDriverQuery {
 public:
  using TDriverQuery::TDriverQuery;
  QStringList KeyFieldNames(const QString &) override { return {QStringLiteral("ID")}; }
};

class DataSetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DbConnectParams params;
    params.database = QStringLiteral(":memory:");
    ASSERT_TRUE(db.open(params)) << db.lastError().text.toStdString();
    exec("CREATE TABLE kunden (id NUMBER(10,0) PRIMARY KEY, name VARCHAR2(40) UNIQUE, ort VARCHAR2(40), "
         "betrag NUMBER(12,2), seit DATE, notiz CLOB, bild BLOB)");
    exec("INSERT INTO kunden (id, name, ort, betrag, seit) VALUES (1, 'Meier', 'Köln', 10.5, '2024-01-15 00:00:00')");
    exec("INSERT INTO kunden (id, name, ort, betrag, seit) VALUES (2, 'Müller', 'Bonn', 20, '2024-02-01 08:30:00')");
    exec("INSERT INTO kunden (id, name, ort, betrag, seit) VALUES (3, 'Schmidt', 'köln', NULL, NULL)");
    exec("INSERT INTO kunden (id, name, ort, betrag, seit) VALUES (4, 'Schulz', 'Aachen', -5, '2023-12-31 23:59:59')");
    query = new KeyedQuery(&owner);
    query->setObjectName(QStringLiteral("qProvider"));
    query->SetConnection(&db);
    provider = new TDataSetProvider(&owner);
    provider->setObjectName(QStringLiteral("p0"));
    provider->SetDataSet(query);
    provider->SetOptions({poAllowCommandText});
    server.RegisterProvider(provider);
  }

  void exec(const char *sql) {
    ASSERT_TRUE(db.execute(QString::fromUtf8(sql))) << db.lastError().text.toStdString();
  }

  // A client dataset opened on sql through "p0".
  TClientDataSet *open(const QString &sql = QStringLiteral("select * from kunden order by id")) {
    auto *cds = new TClientDataSet(&owner);
    cds->setObjectName(QStringLiteral("cds"));
    cds->SetRemoteServer(&server);
    cds->SetProviderName(QStringLiteral("p0"));
    cds->SetCommandText(sql);
    cds->Open();
    return cds;
  }

  // The ids of the dataset's view, in order.
  static QList<int> ids(TDataSet *ds) {
    QList<int> result;
    const int keep = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next()) result.append(ds->FieldByName(QStringLiteral("ID"))->AsInteger());
    if (keep > 0) ds->SetRecNo(keep);
    return result;
  }

  // A single value of the database.
  QString scalar(const char *sql) {
    auto statement = db.prepare(QString::fromUtf8(sql));
    if (!statement || !statement->execute() || !statement->next()) return QStringLiteral("<none>");
    return statement->value(0).isNull() ? QStringLiteral("<null>") : statement->value(0).toText();
  }

  SqliteConnection db;
  QObject owner;
  TLocalConnection server;
  KeyedQuery *query = nullptr;
  TDataSetProvider *provider = nullptr;
};
