// Uuencoder and decoder of field values (see uu_code.h for the line format).
#include "foundation/uu_code.h"

#include <algorithm>

namespace {

constexpr int kLineBytes = 45;
constexpr int kMaxLineChars = 80;

// 0 is written as the grave accent so that lines carry no blanks.
char uuChar(int value) {
  value &= 63;
  return value == 0 ? '`' : static_cast<char>(value + 32);
}

int uuValue(char c) {
  return (static_cast<unsigned char>(c) - 32) & 63;
}

unsigned char byteAt(const QByteArray &text, qsizetype pos, qsizetype end) {
  return pos < end ? static_cast<unsigned char>(text[pos]) : 0;
}

void appendLine(QByteArray &out, const QByteArray &text, qsizetype start, int n) {
  out.append(uuChar(n));
  const qsizetype end = start + n;
  for (qsizetype pos = start; pos < end; pos += 3) {
    const unsigned char b0 = byteAt(text, pos, end);
    const unsigned char b1 = byteAt(text, pos + 1, end);
    const unsigned char b2 = byteAt(text, pos + 2, end);
    out.append(uuChar(b0 >> 2));
    out.append(uuChar(((b0 << 4) & 48) | (b1 >> 4)));
    out.append(uuChar(((b1 << 2) & 60) | (b2 >> 6)));
    out.append(uuChar(b2 & 63));
  }
  out.append("\r\n", 2);
}

// Decodes one collected line into out; false when it is the end line.
bool decodeLine(const QByteArray &line, QByteArray &out) {
  int remaining = uuValue(line[0]);
  if (remaining == 0)
    return false;
  auto valueAt = [&line](qsizetype i) { return i < line.size() ? uuValue(line[i]) : 0; };
  for (qsizetype i = 1; remaining > 0; i += 4, remaining -= 3) {
    const int c0 = valueAt(i), c1 = valueAt(i + 1), c2 = valueAt(i + 2), c3 = valueAt(i + 3);
    const char bytes[3] = {static_cast<char>((c0 << 2) | (c1 >> 4)),
                           static_cast<char>((c1 << 4) | (c2 >> 2)),
                           static_cast<char>((c2 << 6) | c3)};
    out.append(bytes, std::min(remaining, 3));
  }
  return true;
}

}  // namespace

QByteArray UUEncodeText(const QByteArray &text) {
  QByteArray out;
  const qsizetype lines = text.size() / kLineBytes + 2;
  out.reserve(lines * 63);
  qsizetype pos = 0;
  for (;;) {
    const int n = static_cast<int>(std::min<qsizetype>(kLineBytes, text.size() - pos));
    appendLine(out, text, pos, n);
    if (n == 0)
      break;
    pos += n;
  }
  return out;
}

QByteArray UUDecodeText(const QByteArray &text) {
  QByteArray out;
  QByteArray line;
  const qsizetype size = text.size();
  for (qsizetype pos = 0; pos <= size; ++pos) {
    const char c = pos < size ? text[pos] : '\r';
    if (c == '\n')
      continue;
    if (c != '\r') {
      if (line.size() < kMaxLineChars)
        line.append(c);
      continue;
    }
    if (!line.isEmpty() && !decodeLine(line, out))
      break;
    line.clear();
  }
  return out;
}
