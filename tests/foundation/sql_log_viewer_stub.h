// A stand-in for the SQL-log viewer, listening where the viewer listens
// (the user's runtime folder) under the viewer's name of this run (the
// test main sets one of its own), for tests of messages that only that
// viewer receives.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

#include "foundation/sql_log_viewer.h"
#include "platform/local_message.h"

// Only one stub may listen at a time in a test program: a second one would
// take the socket name from the first. The stub looks for the expected
// message among those it receives.
class ViewerStub {
 public:
  ViewerStub() { server_.listen(localMessageSocket(sqlLogViewerName())); }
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
  QLocalServer server_;
};
