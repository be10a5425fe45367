// Uuencoder and decoder of field values (see uu_code.h for the line format).
#include "foundation/uu_code.h"

#include <algorithm>
#include <cstring>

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

// Writes one line of n (0..45) bytes at in to out; answers the end.
char *encodeLine(char *out, const unsigned char *in, int n) {
  *out++ = uuChar(n);
  for (int pos = 0; pos < n; pos += 3) {
    const unsigned char b0 = in[pos];
    const unsigned char b1 = pos + 1 < n ? in[pos + 1] : 0;
    const unsigned char b2 = pos + 2 < n ? in[pos + 2] : 0;
    *out++ = uuChar(b0 >> 2);
    *out++ = uuChar(((b0 << 4) & 48) | (b1 >> 4));
    *out++ = uuChar(((b1 << 2) & 60) | (b2 >> 6));
    *out++ = uuChar(b2 & 63);
  }
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Decodes one line into out; false when it is the end line.
bool decodeLine(const char *line, int size, QByteArray &out) {
  int remaining = uuValue(line[0]);
  if (remaining == 0)
    return false;
  const qsizetype start = out.size();
  out.resize(start + remaining);
  char *p = out.data() + start;
  int i = 1;
  // Whole groups whose four characters all stand in the line.
  for (; remaining >= 3 && i + 3 < size; i += 4, remaining -= 3) {
    const int c0 = uuValue(line[i]), c1 = uuValue(line[i + 1]), c2 = uuValue(line[i + 2]),
              c3 = uuValue(line[i + 3]);
    *p++ = static_cast<char>((c0 << 2) | (c1 >> 4));
    *p++ = static_cast<char>((c1 << 4) | (c2 >> 2));
    *p++ = static_cast<char>((c2 << 6) | c3);
  }
  auto valueAt = [line, size](int at) { return at < size ? uuValue(line[at]) : 0; };
  for (; remaining > 0; i += 4, remaining -= 3) {
    const int c0 = valueAt(i), c1 = valueAt(i + 1), c2 = valueAt(i + 2), c3 = valueAt(i + 3);
    const char bytes[3] = {static_cast<char>((c0 << 2) | (c1 >> 4)),
                           static_cast<char>((c1 << 4) | (c2 >> 2)),
                           static_cast<char>((c2 << 6) | c3)};
    const int n = std::min(remaining, 3);
    for (int k = 0; k < n; ++k) *p++ = bytes[k];
  }
  return true;
}

}  // namespace

qsizetype UUEncodedLength(qsizetype size) {
  const qsizetype rest = size % kLineBytes;
  const qsizetype fullLines = size / kLineBytes * (1 + kLineBytes / 3 * 4 + 2);
  const qsizetype lastLine = rest ? 1 + (rest + 2) / 3 * 4 + 2 : 0;
  return fullLines + lastLine + 3;  // and the end line
}

void UUEncodeLinesAppend(QByteArray &out, const char *data, qsizetype size) {
  const qsizetype start = out.size();
  out.resize(start + UUEncodedLength(size) - 3);
  char *p = out.data() + start;
  const auto *in = reinterpret_cast<const unsigned char *>(data);
  for (qsizetype pos = 0; pos < size; pos += kLineBytes)
    p = encodeLine(p, in + pos, static_cast<int>(std::min<qsizetype>(kLineBytes, size - pos)));
}

void UUEncodeEndAppend(QByteArray &out) { out += "`\r\n"; }

void UUEncodeAppend(QByteArray &out, const char *data, qsizetype size) {
  out.reserve(out.size() + UUEncodedLength(size));
  UUEncodeLinesAppend(out, data, size);
  UUEncodeEndAppend(out);
}

QByteArray UUEncodeText(const QByteArray &text) {
  QByteArray out;
  UUEncodeAppend(out, text.constData(), text.size());
  return out;
}

QByteArray UUDecodeText(const QByteArray &text) {
  QByteArray out;
  UUDecodeInto(text, out);
  return out;
}

void UUDecodeInto(const QByteArray &text, QByteArray &out) {
  out.resize(0);
  out.reserve(text.size() * 3 / 4);
  TUUDecoder decoder(out);
  decoder.Add(text.constData(), text.size());
  decoder.Finish();
}

// Each line ends at a CR or at the end of the text. A line without line
// feeds that fits and stands whole in a piece is decoded where it stands;
// another is collected first.
void TUUDecoder::Add(const char *data, qsizetype size) {
  for (qsizetype pos = 0; pos < size && !ended_;) {
    const void *cr = std::memchr(data + pos, '\r', size_t(size - pos));
    const qsizetype stop = cr ? static_cast<const char *>(cr) - data : size;
    const char *chars = data + pos;
    const qsizetype span = stop - pos;
    if (cr && length_ == 0 && span <= kMaxLineChars && !std::memchr(chars, '\n', size_t(span))) {
      if (span > 0 && !decodeLine(chars, int(span), out_)) ended_ = true;
    } else {
      for (qsizetype i = pos; i < stop; ++i)
        if (data[i] != '\n' && length_ < kMaxLineChars) line_[length_++] = data[i];
      if (cr) decodeCollected();
    }
    pos = stop + 1;
  }
}

void TUUDecoder::Finish() {
  if (!ended_) decodeCollected();
}

void TUUDecoder::decodeCollected() {
  if (length_ > 0 && !decodeLine(line_, length_, out_)) ended_ = true;
  length_ = 0;
}
