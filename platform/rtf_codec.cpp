// The RTF reader and writer of rtf_codec.h.
#include "platform/rtf_codec.h"

#include <QList>
#include <QSet>
#include <QStringDecoder>

#include "platform/ansi_codec.h"

namespace {

const QString kBreak = QStringLiteral("\r\n");

// Groups whose text is no part of the document's text.
bool isDestination(const QByteArray &word) {
  static const QSet<QByteArray> words = {
      "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
      "footer", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "rsidtbl", "generator",
      "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "filetbl", "revtbl", "fldinst",
      "nonshppict", "footnote", "comment", "private"};
  return words.contains(word);
}

// Control words that stand for a character of the text.
QString wordText(const QByteArray &word) {
  if (word == "par" || word == "line" || word == "row") return kBreak;
  if (word == "tab" || word == "cell") return QStringLiteral("\t");
  if (word == "emdash") return QString(QChar(0x2014));
  if (word == "endash") return QString(QChar(0x2013));
  if (word == "bullet") return QString(QChar(0x2022));
  if (word == "lquote") return QString(QChar(0x2018));
  if (word == "rquote") return QString(QChar(0x2019));
  if (word == "ldblquote") return QString(QChar(0x201C));
  if (word == "rdblquote") return QString(QChar(0x201D));
  if (word == "emspace" || word == "enspace") return QStringLiteral(" ");
  return {};
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class RtfReader {
 public:
  explicit RtfReader(const QByteArray &rtf) : in_(rtf) {}

  QString run() {
    while (pos_ < in_.size()) step();
    if (out_.endsWith(kBreak)) out_.chop(kBreak.size());
    return out_;
  }

 private:
  struct Group {
    bool skip = false;
    int uc = 1;
  };

  void step() {
    const char c = in_[pos_++];
    if (c == '{') {
      groups_.append(state_);
      fresh_ = true;
      pending_ = 0;
      return;
    }
    if (c == '}') {
      if (!groups_.isEmpty()) state_ = groups_.takeLast();
      fresh_ = false;
      pending_ = 0;
      return;
    }
    if (c == '\\') return control();
    fresh_ = false;
    if (c == '\r' || c == '\n') return;
    emitChar(fromAnsi(&c, 1));
  }

  void control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (isLetter(c)) return word();
    ++pos_;
    const bool wasFresh = fresh_;
    fresh_ = false;
    switch (c) {
      case '*':
        if (wasFresh) state_.skip = true;
        return;
      case '\'':
        return hexByte();
      case '~':
        return emitChar(QString(QChar(0x00A0)));
      case '_':
        return emitChar(QString(QChar(0x2011)));
      case '\r':
      case '\n':
        return emitText(kBreak);
      case '\\':
      case '{':
      case '}':
        return emitChar(QString(QLatin1Char(c)));
      default:
        return;  // "\-" (optional hyphen) and unknown symbols
    }
  }

  void word() {
    const qsizetype start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
    const QByteArray name = in_.mid(start, pos_ - start);
    const qsizetype numberStart = pos_;
    if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
    while (pos_ < in_.size() && isDigit(in_[pos_])) ++pos_;
    const bool hasNumber = pos_ > numberStart;
    const int number = hasNumber ? in_.mid(numberStart, pos_ - numberStart).toInt() : 0;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    const bool wasFresh = fresh_;
    fresh_ = false;
    if (wasFresh && isDestination(name)) state_.skip = true;
    handleWord(name, hasNumber, number);
  }

  void handleWord(const QByteArray &name, bool hasNumber, int number) {
    if (name == "bin") {
      pos_ += qMax(0, number);
    } else if (name == "uc") {
      state_.uc = qMax(0, number);
    } else if (name == "u" && hasNumber) {
      emitText(QString(QChar(static_cast<char16_t>(number < 0 ? number + 65536 : number))));
      pending_ = state_.uc;
    } else {
      const QString text = wordText(name);
      if (!text.isEmpty()) emitText(text);
    }
  }

  void hexByte() {
    if (pos_ + 2 > in_.size()) return;
    const int high = hexValue(in_[pos_]);
    const int low = hexValue(in_[pos_ + 1]);
    if (high < 0 || low < 0) return;
    pos_ += 2;
    const char byte = static_cast<char>(high * 16 + low);
    emitChar(fromAnsi(&byte, 1));
  }

  // One character of the text, or one of the fallback characters after \uN.
  void emitChar(const QString &text) {
    if (pending_ > 0) {
      --pending_;
      return;
    }
    emitText(text);
  }

  void emitText(const QString &text) {
    if (!state_.skip) out_ += text;
  }

  const QByteArray &in_;
  qsizetype pos_ = 0;
  Group state_;
  QList<Group> groups_;
  bool fresh_ = false;
  int pending_ = 0;
  QString out_;
};

QString decodeText(const QByteArray &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? fromAnsi(bytes) : text;
}

void writeChar(QByteArray &out, QChar c) {
  const char16_t code = c.unicode();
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
  // other control characters carry no text
}

}  // namespace

bool isRtfDocument(const QByteArray &bytes) { return bytes.trimmed().startsWith("{\\rtf"); }

QString rtfToPlainText(const QByteArray &rtf) {
  if (!isRtfDocument(rtf)) return decodeText(rtf);
  return RtfReader(rtf).run();
}

QByteArray plainTextToRtf(const QString &text) {
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n\\f0\\fs16 ";
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      out += "\\par\r\n";
    } else {
      writeChar(out, c);
    }
  }
  out += "\\par\r\n}";
  return out;
}
