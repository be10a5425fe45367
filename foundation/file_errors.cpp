// File error texts and the file error box.
#include "foundation/file_errors.h"

#include <cerrno>
#include <cstring>

#include "foundation/error_number_text.h"
#include "foundation/sql_search.h"
#include "platform/io_result.h"
#include "platform/ui_service.h"

namespace {

// The system message is cut to this many characters before it is reduced to text characters.
constexpr int kMaxOSErrorText = 2024;

}  // namespace

// code is in and out: a 0 is replaced by the pending I/O result, so the caller sees the code that
// was shown. For example, code 0, pending result 2 and a blank text show "Fehler bei Zugriff auf
// die Datei x. (Datei nicht gefunden)".
int fileErrorBox(const QString &file, const QString &text, int &code) {
  if (code == 0) code = IOResult();
  if (code == 0 && text.trimmed().isEmpty()) return 0;
  QString shown = text;
  if (shown.trimmed().isEmpty())
    shown = QStringLiteral("Fehler bei Zugriff auf die Datei ") + file + QLatin1Char('.');
  MessageRequest request;
  request.kind = mtWarning;
  request.text = shown + QStringLiteral(" (") + ErrorNumberText(code) + QLatin1Char(')');
  request.buttons = mbOK;
  uiService().messageBox(request);
  return 1;
}

QString ioErrorText() {
  // Reading IOResult takes the pending result, so a second call answers empty.
  const int code = IOResult();
  if (code == 0) return {};
  const QString text = ErrorNumberText(code);
  if (text.isEmpty() && code > 0) return QStringLiteral("Fehler: ") + QString::number(code);
  return text;
}

QString lastOSErrorText() {
  // errno is read first, before any later call can change it.
  const int error = errno;
  if (error <= 0) return {};
  const QString text = QString::fromLocal8Bit(std::strerror(error)).left(kMaxOSErrorText);
  return keepTextChars(text, true);
}
