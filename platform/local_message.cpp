// Sender of messages to the viewer's local socket.
#include "platform/local_message.h"

#include "platform/ansi_codec.h"
#include "platform/user_folders.h"

#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Milliseconds: the connect wait, and the wait of each waitForBytesWritten round in the send loop.
constexpr int kConnectMs = 100;
constexpr int kWriteMs = 500;

void appendLe32(QByteArray &out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

// The listener runs as the user this program runs as.
bool listenerIsOurs(const QLocalSocket &socket) {
  // SO_PEERCRED gives the credentials of the process at the other end of the socket; a failing
  // getsockopt counts as not ours, so nothing is sent.
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

}  // namespace

QString localMessageSocket(const QString &viewerCaption) {
  const QString folder = userRuntimeFolder();
  return folder.isEmpty() ? QString() : folder + viewerCaption;
}

QByteArray localMessageBytes(int dataTag, const QString &text) {
  QByteArray ansi = toAnsi(text);
  ansi.append('\0');  // counted: the viewer reads a zero-terminated text
  QByteArray out;
  appendLe32(out, static_cast<quint32>(dataTag));
  // The count includes the zero byte appended above: the text "ab" gives the tag, then 3, then
  // three bytes.
  appendLe32(out, static_cast<quint32>(ansi.size()));
  out.append(ansi);
  return out;
}

bool sendLocalMessage(const QString &viewerCaption, int dataTag, const QString &text) {
  const QString name = localMessageSocket(viewerCaption);
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(name, QIODevice::WriteOnly);
  if (!socket.waitForConnected(kConnectMs)) return false;
  if (!listenerIsOurs(socket)) {
    socket.abort();
    return false;
  }
  const QByteArray bytes = localMessageBytes(dataTag, text);
  // A partial write counts as failure; otherwise the loop waits until every byte has left the
  // socket, and a timed-out wait ends it with False.
  bool written = socket.write(bytes) == bytes.size();
  socket.flush();
  while (written && socket.bytesToWrite() > 0) written = socket.waitForBytesWritten(kWriteMs);
  socket.disconnectFromServer();
  return written;
}
