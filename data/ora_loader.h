// TnmqOraLoader: the direct-path loader of the bulk import, tied to an
// Oracle connection and its session.
#pragma once

#include <QObject>

class TnmqCustomConnection;
class TOraSession;

class TnmqOraLoader : public QObject {
  Q_OBJECT

 public:
  explicit TnmqOraLoader(QObject *owner = nullptr) : QObject(owner) {}

  // Accepts only a TnmqODACConnection; otherwise raises "TnmqOraLoader.
  // SetConnection : falscher Klassentyp fuer die Connection: " + the
  // connection's component path. Remembers the connection (not owned) and
  // takes its session.
  void SetConnection(TnmqCustomConnection *connection);
  TnmqCustomConnection *Connection() const { return connection_; }
  TOraSession *Session() const { return session_; }

 private:
  TnmqCustomConnection *connection_ = nullptr;
  TOraSession *session_ = nullptr;
};
