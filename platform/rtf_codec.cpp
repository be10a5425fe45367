// The RTF codec of rtf_codec.h.
#include "platform/rtf_codec.h"

#include <QStringDecoder>

#include "platform/ansi_codec.h"
#include "platform/rtf_reader.h"

namespace {

QString decodeText(const QByteArray &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  // Any invalid UTF-8 sequence makes the whole text be read as Windows-1252, never a mix of the
  // two.
  return utf8.hasError() ? fromAnsi(bytes) : text;
}

void writeChar(QByteArray &out, QChar c) {
  const char16_t code = c.unicode();
  // Braces and the backslash are RTF syntax, so they are escaped. CR and LF never arrive here
  // because plainTextToRtf turns them into \par.
  if (code == '\\' || code == '{' || code == '}') {
    out += '\\';
    out += static_cast<char>(code);
  } else if (code == '\t') {
    out += "\\tab ";
  } else if (code >= 0x20 && code < 0x80) {
    out += static_cast<char>(code);
  } else if (code >= 0x80 && isAnsiChar(c)) {
    out += "\\'" + toAnsi(QString(c)).toHex();
  } else if (code >= 0x80) {
    out += "\\u" + QByteArray::number(static_cast<qint16>(code)) + '?';
  }
}

}  // namespace

bool isRtfDocument(const QByteArray &bytes) { return bytes.startsWith("{\\rtf"); }

QString rtfToPlainText(const QByteArray &rtf) {
  // A document's bytes are read as Windows-1252 before parsing, because characters outside ASCII
  // appear in it only as escapes.
  return isRtfDocument(rtf) ? rtfPlainText(fromAnsi(rtf)) : decodeText(rtf);
}

QByteArray plainTextToRtf(const QString &text) {
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n\\f0\\fs16 ";
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // CR LF counts as one break, so "a\r\nb" gives a single \par. LF followed by CR gives two.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      out += "\\par\r\n";
    } else {
      writeChar(out, c);
    }
  }
  out += '}';
  return out;
}
