// A stand-in for the SQL-log viewer, listening under its caption, for tests
// of messages that only that viewer receives.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QString>

// Only one stub may listen at a time: a second one would take the socket
// name from the first. The lock file keeps test programs that run at the
// same time apart. Other programs may still send their own warnings, so the
// stub looks for the expected message among those it receives.
class ViewerStub {
 public:
  ViewerStub() : lock_(QDir::tempPath() + QStringLiteral("/nmq-sql-log-viewer-stub.lock")) {
    lock_.lock();
    QLocalServer::removeServer(QStringLiteral("KAVOR SQL Log"));
    server_.listen(QStringLiteral("KAVOR SQL Log"));
  }
  ~ViewerStub() { server_.close(); }
  ViewerStub(const ViewerStub &) = delete;
  ViewerStub &operator=(const ViewerStub &) = delete;

  bool received(const QByteArray &expected) {
    while (server_.waitForNewConnection(1000)) {
      QLocalSocket *socket = server_.nextPendingConnection();
      QByteArray bytes;
      while (socket->waitForReadyRead(200)) bytes += socket->readAll();
      bytes += socket->readAll();
      if (bytes == expected) return true;
    }
    return false;
  }

 private:
  QLockFile lock_;  // declared first: released after the server closed
  QLocalServer server_;
};
