// A provider "p0" over the embedded engine on an in-memory database, for
// tests that fill client datasets from real rows.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_provider.h"
#include "platform/dataset/driver_query.h"
#include "platform/dataset/local_connection.h"
#include "platform/db/sqlite_driver.h"

class EmbeddedP0 {
 public:
  EmbeddedP0() {
    DbConnectParams params;
    params.database = QStringLiteral(":memory:");
    if (!db.open(params)) ADD_FAILURE() << db.lastError().text.toStdString();
    query.SetConnection(&db);
    provider.setObjectName(QStringLiteral("p0"));
    provider.SetDataSet(&query);
    provider.SetOptions({poAllowCommandText});
    server.RegisterProvider(&provider);
  }

  // Runs statements that must succeed (the test data).
  void exec(const QString &sql) {
    if (!db.execute(sql)) ADD_FAILURE() << sql.toStdString() << ": " << db.lastError().text.toStdString();
  }

  // Points the dataset at "p0" with the statement, and opens it.
  void open(TClientDataSet &dataSet, const QString &sql) {
    dataSet.SetRemoteServer(&server);
    dataSet.SetProviderName(QStringLiteral("p0"));
    dataSet.SetCommandText(sql);
    dataSet.Open();
  }

  SqliteConnection db;
  TDriverQuery query;
  TLocalConnection server;
  TDataSetProvider provider;
};
