// Whole files as texts, framed file texts and waiting with messages.
#include "foundation/file_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "foundation/path_routines.h"
#include "platform/ansi_codec.h"
#include "platform/clock.h"

namespace {

// Longest pause per polling round in milliseconds, both as the event-processing limit and as the
// sleep.
constexpr int kPollMs = 10;

// Handles pending events for up to the given time, then sleeps at most kPollMs, so a polling loop
// does not spin the processor while nothing arrives.
void processMessagesFor(int milliseconds) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
  QThread::msleep(static_cast<unsigned long>(qMin(milliseconds, kPollMs)));
}

// Milliseconds on the clock's tick count, across its 32-bit wrap.
qint64 elapsedSince(quint32 start) { return static_cast<quint32>(GetTickCount() - start); }

// The existence check comes first because opening a missing file for ReadWrite would create it.
bool canOpenReadWrite(const QString &file) {
  QFile f(file);
  return f.exists() && f.open(QIODevice::ReadWrite);
}

}  // namespace

bool saveStrToFile(const QString &file, const QString &text) {
  QFile f(unixPath(file));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = toAnsi(text);
  const bool written = f.write(bytes) == bytes.size();
  f.close();
  // An empty text answers False even though the file was created, empty.
  return written && f.error() == QFileDevice::NoError && !text.isEmpty();
}

bool loadFileToStr(const QString &file, QString &text) {
  text.clear();
  QFile f(unixPath(file));
  if (f.open(QIODevice::ReadOnly)) text = fromAnsi(f.readAll());
  return !text.isEmpty();
}

QString readFileText(const QString &file) {
  QString text;
  loadFileToStr(file, text);
  return text;
}

QString framedFileText(const QString &file) { return framedFileText(file, 0); }

QString framedFileText(const QString &file, qint64 from) {
  QString contents;
  if (QFile f(unixPath(file)); f.open(QIODevice::ReadOnly)) {
    // A from beyond the file's size reads the whole file; from equal to the size reads nothing,
    // and the answer is then empty.
    if (from > 0 && from <= f.size()) f.seek(from);
    contents = fromAnsi(f.readAll());
  }
  if (contents.isEmpty()) return {};
  const QString crlf = QStringLiteral("\r\n");
  const QString rule = QString(60, QLatin1Char('-')) + crlf;
  const QString start = rule + QStringLiteral("Start ") + file + crlf + rule;
  const QString end = crlf + rule + QStringLiteral("Ende  ") + file + crlf + rule + crlf;
  // Built in one piece: a long protocol is held twice at most meanwhile.
  QString framed;
  framed.reserve(start.size() + contents.size() + end.size());
  return framed.append(start).append(contents).append(end);
}

bool waitForFile(int milliseconds, const QString &file) {
  const QString path = unixPath(file);
  const quint32 start = GetTickCount();
  while (!canOpenReadWrite(path)) {
    // elapsedSince survives the tick count's wrap: start 0xFFFFFFF0 and a count of 0x10 give 32
    // ms. The file is tried once before the time is checked, so 0 ms still gives one attempt.
    if (elapsedSince(start) >= milliseconds) return false;
    processMessagesFor(kPollMs);
  }
  return true;
}

void waitWithMessages(int milliseconds) {
  const quint32 start = GetTickCount();
  // Each round passes only the remaining time, so the last one does not run past the end; zero or
  // negative milliseconds return at once.
  for (qint64 passed = elapsedSince(start); passed < milliseconds; passed = elapsedSince(start))
    processMessagesFor(static_cast<int>(milliseconds - passed));
}
