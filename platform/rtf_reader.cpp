// The RTF reader behind rtfPlainText: one pass over the text with a stack of
// group states.
#include "platform/rtf_reader.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/ansi_codec.h"

namespace {

constexpr int kMaxParamDigits = 9;  // keeps the parameter inside int
constexpr int kDefaultCodePage = 1252;

const char *const kSkippedDestinations[] = {"fonttbl", "colortbl", "stylesheet",
                                            "info",    "pict",     "object"};

bool isLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isHexDigit(QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); }

// Bytes of a code page to text; unknown code pages read as 1252.
QString decodeBytes(const QByteArray &bytes, int codePage) {
  if (codePage != kDefaultCodePage) {
    QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
    if (!decoder.isValid()) decoder = QStringDecoder(QByteArray("cp" + QByteArray::number(codePage)).constData());
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  return fromAnsi(bytes);
}

struct ControlWord {
  QString word;
  bool hasParam = false;
  int param = 0;
};

struct GroupState {
  bool skip = false;    // inside a destination without document text
  int unicodeSkip = 1;  // fallback characters after "\u"
};

class RtfReader {
 public:
  explicit RtfReader(const QString &rtf) : in_(rtf) {}

  QString read() {
    groups_.push_back(GroupState());
    while (pos_ < in_.size() && !ended_) step(in_.at(pos_++));
    flushBytes();
    return out_;
  }

 private:
  void step(QChar c) {
    if (c == QLatin1Char('{')) return openGroup();
    if (c == QLatin1Char('}')) return closeGroup();
    if (c == QLatin1Char('\\')) return controlSequence();
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) return;
    if (takeFallback()) return;
    append(QString(c));
  }

  void openGroup() {
    flushBytes();
    fallback_ = 0;
    groups_.push_back(groups_.back());
  }

  // The brace that closes the outermost group (or one too many) ends the text.
  void closeGroup() {
    flushBytes();
    fallback_ = 0;
    groups_.pop_back();
    ended_ = groups_.size() <= 1;
  }

  void controlSequence() {
    if (pos_ >= in_.size()) return;
    const QChar c = in_.at(pos_);
    if (!isLetter(c)) {
      ++pos_;
      if (c == QLatin1Char('\'')) return hexByte();
      if (!takeFallback()) controlSymbol(c);
      return;
    }
    const ControlWord word = readControlWord();
    if (word.word == QLatin1String("bin")) return skipBinary(word);
    if (!takeFallback()) controlWord(word);
  }

  ControlWord readControlWord() {
    ControlWord word;
    const qsizetype start = pos_;
    while (pos_ < in_.size() && isLetter(in_.at(pos_))) ++pos_;
    word.word = in_.mid(start, pos_ - start);
    bool negative = false;
    if (pos_ + 1 < in_.size() && in_.at(pos_) == QLatin1Char('-') && isDigit(in_.at(pos_ + 1))) {
      negative = true;
      ++pos_;
    }
    for (int digits = 0; pos_ < in_.size() && isDigit(in_.at(pos_)); ++pos_, ++digits) {
      word.hasParam = true;
      if (digits < kMaxParamDigits) word.param = word.param * 10 + (in_.at(pos_).unicode() - '0');
    }
    if (negative) word.param = -word.param;
    if (pos_ < in_.size() && in_.at(pos_) == QLatin1Char(' ')) ++pos_;
    return word;
  }

  void controlWord(const ControlWord &w) {
    GroupState &group = groups_.back();
    for (const char *name : kSkippedDestinations)
      if (w.word == QLatin1String(name)) group.skip = true;
    if (group.skip) return;
    if (w.word == QLatin1String("par") || w.word == QLatin1String("line")) append(QStringLiteral("\r\n"));
    else if (w.word == QLatin1String("tab")) append(QStringLiteral("\t"));
    else if (w.word == QLatin1String("uc")) group.unicodeSkip = w.hasParam ? std::max(0, w.param) : 1;
    else if (w.word == QLatin1String("u") && w.hasParam) unicodeChar(w.param);
    else if (w.word == QLatin1String("ansicpg") && w.hasParam) codePage_ = w.param;
  }

  void controlSymbol(QChar c) {
    if (c == QLatin1Char('*')) {
      groups_.back().skip = true;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
      append(QString(c));
    } else if (c == QLatin1Char('~')) {
      append(QString(QChar(0x00A0)));
    } else if (c == QLatin1Char('_')) {
      append(QString(QChar(0x2011)));
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      append(QStringLiteral("\r\n"));
    }
  }

  // "\'hh": one byte of the code page; an incomplete one is dropped.
  void hexByte() {
    const qsizetype start = pos_;
    while (pos_ - start < 2 && pos_ < in_.size() && isHexDigit(in_.at(pos_))) ++pos_;
    if (takeFallback() || pos_ - start < 2 || groups_.back().skip) return;
    bytes_.append(char(QStringView(in_).mid(start, 2).toInt(nullptr, 16)));
  }

  void unicodeChar(int value) {
    if (value < 0) value += 65536;
    if (value > 0 && value <= 0xFFFF) append(QString(QChar(char16_t(value))));
    fallback_ = groups_.back().unicodeSkip;
  }

  // "\binN": N bytes of binary data that must not be read as RTF.
  void skipBinary(const ControlWord &w) {
    if (w.hasParam && w.param > 0) pos_ = std::min(in_.size(), pos_ + w.param);
  }

  // True when the item just read is a fallback character of "\u".
  bool takeFallback() {
    if (fallback_ <= 0) return false;
    --fallback_;
    return true;
  }

  void append(const QString &text) {
    if (groups_.back().skip) return;
    flushBytes();
    out_ += text;
  }

  // The zero characters go after decoding, as "\u0" gives none: they would
  // end the text for a C caller. A zero byte may be part of a character
  // (UTF-16), and a decoder may make a zero of other bytes (UTF-7).
  void flushBytes() {
    if (bytes_.isEmpty()) return;
    out_ += decodeBytes(bytes_, codePage_).remove(QChar(0));
    bytes_.clear();
  }

  const QString &in_;
  qsizetype pos_ = 0;
  std::vector<GroupState> groups_;
  QString out_;
  QByteArray bytes_;  // code-page bytes not yet decoded, read together
  int codePage_ = kDefaultCodePage;
  int fallback_ = 0;  // fallback characters still to skip
  bool ended_ = false;
};

}  // namespace

QString rtfPlainText(const QString &rtf) {
  if (!rtf.startsWith(QLatin1String("{\\rtf"))) return rtf;
  return RtfReader(rtf).read();
}
