// The class library's trimming of control characters and blanks.
#include "platform/trim_routines.h"

namespace {

// Codes 0 to 32 cover NUL, the control characters and the blank. The no-break space (160) is above
// that range and kept.
bool isTrimmed(QChar c) { return c.unicode() <= 32; }

qsizetype firstKept(const QString &text) {
  qsizetype i = 0;
  while (i < text.size() && isTrimmed(text[i])) ++i;
  return i;
}

qsizetype endKept(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && isTrimmed(text[end - 1])) --end;
  return end;
}

}  // namespace

QString Trim(const QString &text) {
  const qsizetype end = endKept(text);
  // An end of 0 means every character is trimmed, so the front scan is skipped. Otherwise
  // firstKept stops before end.
  if (end == 0) return {};
  const qsizetype start = firstKept(text);
  return text.mid(start, end - start);
}

QString TrimLeft(const QString &text) { return text.mid(firstKept(text)); }

QString TrimRight(const QString &text) { return text.left(endKept(text)); }
