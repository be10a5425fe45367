// Windows-1252 codec and case foldings; a table of our own so results never
// depend on the machine's ICU or locale.
#include "platform/ansi_codec.h"

#include <cstring>

namespace {

// Characters of the bytes 0x80..0x9F; the rest of the code page equals
// Latin-1. Undefined bytes keep their C1 control code point.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ansiByte(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
    return u;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u)
      return 0x80 + i;
  return -1;
}

}  // namespace

QString fromAnsi(const char *data, qsizetype size) {
  QString out(size, Qt::Uninitialized);
  QChar *dst = out.data();
  for (qsizetype i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    dst[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
  }
  return out;
}

QString fromAnsi(const QByteArray &bytes) {
  return fromAnsi(bytes.constData(), bytes.size());
}

namespace {

// The UTF-8 bytes of the character of byte b (0x80 and above) at out;
// answers their end.
char *appendUtf8(char *out, unsigned char b) {
  const char16_t u = b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
  if (u < 0x800) {
    *out++ = char(0xC0 | (u >> 6));
  } else {
    *out++ = char(0xE0 | (u >> 12));
    *out++ = char(0x80 | ((u >> 6) & 0x3F));
  }
  *out++ = char(0x80 | (u & 0x3F));
  return out;
}

int utf8Length(unsigned char b) {
  const char16_t u = b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
  return u < 0x800 ? 2 : 3;
}

}  // namespace

QByteArray ansiToUtf8(const QByteArray &bytes) {
  qsizetype size = 0;
  for (const char c : bytes) size += static_cast<unsigned char>(c) < 0x80 ? 1 : utf8Length(static_cast<unsigned char>(c));
  if (size == bytes.size()) return bytes;
  QByteArray out(size, Qt::Uninitialized);
  char *p = out.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) *p++ = c;
    else p = appendUtf8(p, b);
  }
  return out;
}

void appendAnsi(QByteArray &out, QStringView text, bool &complete) {
  const qsizetype start = out.size();
  out.resize(start + text.size());
  char *dst = out.data() + start;
  complete = true;
  // Most texts are ASCII: one pass without branches narrows them (the
  // compiler vectorises it), and only a text with other characters is
  // looked up a character at a time.
  const auto *units = text.utf16();
  char16_t all = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    all |= units[i];
    dst[i] = static_cast<char>(units[i]);
  }
  if (all < 0x80) return;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int b = ansiByte(units[i]);
    if (b < 0) complete = false;
    dst[i] = static_cast<char>(b < 0 ? '?' : b);
  }
}

void appendAnsiLatin1(QByteArray &out, const char *latin1, qsizetype size, bool &complete) {
  const qsizetype start = out.size();
  out.resize(start + size);
  char *dst = out.data() + start;
  std::memcpy(dst, latin1, size_t(size));
  complete = true;
  // Only the characters U+0080 to U+009F differ between the two: the code
  // page puts other characters on most of those bytes.
  for (qsizetype i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(dst[i]);
    if (c < 0x80 || c > 0x9f) continue;
    const int b = ansiByte(c);
    if (b < 0) complete = false;
    dst[i] = static_cast<char>(b < 0 ? '?' : b);
  }
}

QByteArray toAnsi(const QString &text, bool &complete) {
  QByteArray out;
  appendAnsi(out, text, complete);
  return out;
}

QByteArray toAnsi(const QString &text) {
  bool complete = true;
  return toAnsi(text, complete);
}

bool isAnsiChar(QChar c) { return ansiByte(c.unicode()) >= 0; }

// ASCII folds alike in both tables, without Unicode's look-up: SQL texts
// and names are folded a character at a time.
QChar ansiUpperChar(QChar c) {
  if (c.unicode() < 0x80) return asciiUpperChar(c);
  const QChar u = c.toUpper();
  return isAnsiChar(u) ? u : c;
}

QChar ansiLowerChar(QChar c) {
  if (c.unicode() < 0x80) return asciiLowerChar(c);
  const QChar l = c.toLower();
  return isAnsiChar(l) ? l : c;
}

namespace {
template <QChar (*Fold)(QChar)>
QString mapChars(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    c = Fold(c);
  return out;
}

template <QChar (*Fold)(QChar)>
int compareFolded(const QString &a, const QString &b) {
  const qsizetype n = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = Fold(a[i]).unicode(), y = Fold(b[i]).unicode();
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

QString ansiUpperCase(const QString &text) { return mapChars<ansiUpperChar>(text); }
QString ansiLowerCase(const QString &text) { return mapChars<ansiLowerChar>(text); }

QChar asciiUpperChar(QChar c) {
  const char16_t u = c.unicode();
  return u >= 'a' && u <= 'z' ? QChar(u - 32) : c;
}

QChar asciiLowerChar(QChar c) {
  const char16_t u = c.unicode();
  return u >= 'A' && u <= 'Z' ? QChar(u + 32) : c;
}

QString asciiUpperCase(const QString &text) { return mapChars<asciiUpperChar>(text); }
QString asciiLowerCase(const QString &text) { return mapChars<asciiLowerChar>(text); }

int compareTextAscii(const QString &a, const QString &b) {
  return compareFolded<asciiUpperChar>(a, b);
}
bool sameTextAscii(const QString &a, const QString &b) {
  return a.size() == b.size() && compareTextAscii(a, b) == 0;
}
int compareTextAnsi(const QString &a, const QString &b) {
  return compareFolded<ansiUpperChar>(a, b);
}
bool sameTextAnsi(const QString &a, const QString &b) {
  return a.size() == b.size() && compareTextAnsi(a, b) == 0;
}
