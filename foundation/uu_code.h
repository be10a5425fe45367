// Uuencoding of field values as the transport files store them: lines of up
// to 45 bytes, each ended by CR LF, closed by the end line "`" CR LF; no
// header, trailer, file name or mode.
#pragma once

#include <QByteArray>

// The uuencoded form of the bytes. An empty text gives the end line alone.
QByteArray UUEncodeText(const QByteArray &text);
// The length of the uuencoded form of size bytes, known before encoding.
qsizetype UUEncodedLength(qsizetype size);
// Appends the uuencoded form of the size bytes at data to out (one
// allocation at most; the writer of large exports calls it per field).
void UUEncodeAppend(QByteArray &out, const char *data, qsizetype size);
// A long value in pieces: the lines of each piece (every piece but the
// last a multiple of 45 bytes), then the end line; together the same text
// as UUEncodeAppend of the whole.
void UUEncodeLinesAppend(QByteArray &out, const char *data, qsizetype size);
void UUEncodeEndAppend(QByteArray &out);

// The bytes of a uuencoded text. Decoding stops at the first line whose count
// reads as 0 (a grave accent or a blank); a text without an end line decodes
// up to its last line. Line feeds are skipped, a carriage return ends a line,
// and only the first 80 characters of a line count. Empty lines are skipped;
// characters missing from a short line read as 0. Never fails.
QByteArray UUDecodeText(const QByteArray &text);
// The same into out, which keeps its room for the next value.
void UUDecodeInto(const QByteArray &text, QByteArray &out);

// The same decoding of a text handed over in pieces, each appended to out
// as it comes, so that a long text need never be held whole: the pieces,
// then Finish, give what UUDecodeText gives of their concatenation.
class TUUDecoder {
 public:
  explicit TUUDecoder(QByteArray &out) : out_(out) {}
  void Add(const char *data, qsizetype size);
  // Decodes a last line without its carriage return.
  void Finish();

 private:
  void decodeCollected();

  QByteArray &out_;
  char line_[80];      // the line being collected across pieces, line feeds left out
  int length_ = 0;
  bool ended_ = false;  // the end line was met: the rest counts for nothing
};
