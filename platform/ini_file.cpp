// In-memory ini file over a list of lines, with change-preserving writes and
// the UTF-8 / Windows-1252 choice of encoding.
#include "platform/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/ansi_codec.h"
#include "platform/durable_file.h"
#include "platform/string_list.h"

namespace {

// The UTF-8 byte order mark; whether it was present at load is kept for writing.
const QByteArray kBom("\xEF\xBB\xBF");

struct ParsedLine {
  // Other covers blank lines, ";" comments and lines without "=".
  enum Kind { Other, Section, Key } kind = Other;
  QString name;
  QString value;
};

ParsedLine parseLine(const QString &line) {
  ParsedLine p;
  const QString t = line.trimmed();
  if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
    return p;
  if (t.startsWith(QLatin1Char('['))) {
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    p.kind = ParsedLine::Section;
    // A missing "]" takes the rest of the line: "[abc" names abc.
    p.name = t.mid(1, close < 0 ? -1 : close - 1).trimmed();
    return p;
  }
  // The line is split at the first "=", so "a=b=c" gives key a and value "b=c".
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  if (eq < 0)
    return p;
  p.kind = ParsedLine::Key;
  p.name = t.left(eq).trimmed();
  p.value = t.mid(eq + 1).trimmed();
  return p;
}

// Line breaks become spaces, so a written name or value stays on its one line.
QString oneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool isAnsiText(const QString &text) {
  for (QChar c : text)
    if (!isAnsiChar(c))
      return false;
  return true;
}

bool isBlankLine(const QString &line) { return line.trimmed().isEmpty(); }

}  // namespace

TMemIniFile::TMemIniFile() = default;

TMemIniFile::TMemIniFile(const QString &fileName) : fileName_(fileName) {
  QFile file(fileName);
  // A missing file gives an empty ini that keeps its name, so a later write creates the file.
  if (!file.exists())
    return;
  if (!file.open(QIODevice::ReadOnly))
    throw EIniFileException(QStringLiteral("Die Datei ") + fileName +
                            QStringLiteral(" kann nicht gelesen werden: ") + file.errorString());
  load(file.readAll());
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::load(const QByteArray &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  // Any invalid UTF-8 sequence makes the whole file count as code-page text.
  if (utf8.hasError()) {
    encoding_ = Encoding::Ansi;
    text = fromAnsi(bytes);
  } else {
    encoding_ = bytes.startsWith(kBom) ? Encoding::Utf8Bom : Encoding::Utf8;
  }
  // Only a file with LF but no CRLF switches to LF; otherwise lineEnd_ keeps its default.
  if (!text.contains(QStringLiteral("\r\n")) && text.contains(QLatin1Char('\n')))
    lineEnd_ = QStringLiteral("\n");
  SetText(text);
}

void TMemIniFile::SetText(const QString &text) {
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lines_ = normal.split(QLatin1Char('\n'));
  // split leaves an empty last element after the final line end, and Text adds the line end back:
  // "a\nb\n" gives two lines and writes both with line ends.
  if (!lines_.isEmpty() && lines_.last().isEmpty())
    lines_.removeLast();  // the final line end
}

QString TMemIniFile::Text() const {
  QString text;
  for (const QString &line : lines_)
    text += line + lineEnd_;
  return text;
}

int TMemIniFile::headerLine(const QString &section) const {
  for (int k = 0; k < lines_.size(); ++k) {
    const ParsedLine p = parseLine(lines_[k]);
    // This finds the first header whose name matches by sameTextAnsi; lines before any header
    // belong to no section.
    if (p.kind == ParsedLine::Section && sameTextAnsi(p.name, section.trimmed()))
      return k;
  }
  return -1;
}

int TMemIniFile::sectionEnd(int header) const {
  // A section runs to the next header or the end of the lines, so its trailing blank lines and
  // comments belong to it.
  int k = header + 1;
  while (k < lines_.size() && parseLine(lines_[k]).kind != ParsedLine::Section)
    ++k;
  return k;
}

int TMemIniFile::keyLine(const QString &section, const QString &ident) const {
  const int header = headerLine(section);
  if (header < 0)
    return -1;
  const int end = sectionEnd(header);
  // Only the first section of that name is searched, and the first matching key wins.
  for (int k = header + 1; k < end; ++k) {
    const ParsedLine p = parseLine(lines_[k]);
    if (p.kind == ParsedLine::Key && sameTextAnsi(p.name, ident.trimmed()))
      return k;
  }
  return -1;
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident,
                                const QString &def) const {
  const int k = keyLine(section, ident);
  // The value comes back as stored, trimmed; an empty value gives "" rather than def.
  return k < 0 ? def : parseLine(lines_[k]).value;
}

void TMemIniFile::WriteString(const QString &section, const QString &ident,
                              const QString &value) {
  const QString sec = oneLine(section).trimmed(), key = oneLine(ident).trimmed();
  const int existing = keyLine(sec, key);
  if (existing >= 0) {
    // The existing line keeps its own spelling of the key; the value is written untrimmed but read
    // back trimmed.
    lines_[existing] = parseLine(lines_[existing]).name + QLatin1Char('=') + oneLine(value);
    return;
  }
  const QString line = key + QLatin1Char('=') + oneLine(value);
  const int header = headerLine(sec);
  if (header < 0) {
    // A new section goes at the end, after one blank line unless the last line is already blank.
    if (!lines_.isEmpty() && !isBlankLine(lines_.last()))
      lines_.append(QString());
    lines_.append(QLatin1Char('[') + sec + QLatin1Char(']'));
    lines_.append(line);
    return;
  }
  int at = sectionEnd(header);
  // With [A], x=1, a blank line and [B], the end is 3 and steps back to 2, so the new key follows
  // x=1.
  while (at > header + 1 && isBlankLine(lines_[at - 1]))
    --at;  // keep the blank lines that separate sections after the new key
  lines_.insert(at, line);
}

void TMemIniFile::ReadSection(const QString &section, TStringList &keys) const {
  keys.Clear();
  const int header = headerLine(section);
  if (header < 0)
    return;
  const int end = sectionEnd(header);
  for (int k = header + 1; k < end; ++k) {
    const ParsedLine p = parseLine(lines_[k]);
    // Keys come in file order, and a duplicate key is listed twice.
    if (p.kind == ParsedLine::Key)
      keys.Add(p.name);
  }
}

void TMemIniFile::ReadSections(TStringList &sections) const {
  sections.Clear();
  QStringList seen;
  for (const QString &line : lines_) {
    const ParsedLine p = parseLine(line);
    if (p.kind != ParsedLine::Section)
      continue;
    bool known = false;
    // The first spelling of a section name is the one listed.
    for (const QString &s : seen)
      known = known || sameTextAnsi(s, p.name);
    if (!known) {
      seen.append(p.name);
      sections.Add(p.name);
    }
  }
}

void TMemIniFile::EraseSection(const QString &section) {
  // This removes every section of that name, from its header through the line before the next
  // header, until none is left.
  for (int header = headerLine(section); header >= 0; header = headerLine(section))
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
}

void TMemIniFile::DeleteKey(const QString &section, const QString &ident) {
  const int k = keyLine(section, ident);
  // Only the first matching key is removed.
  if (k >= 0)
    lines_.removeAt(k);
}

bool TMemIniFile::SectionExists(const QString &section) const {
  return headerLine(section) >= 0;
}

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) const {
  return keyLine(section, ident) >= 0;
}

QByteArray TMemIniFile::encodedContents() {
  const QString text = Text();
  // A text the code page cannot hold would lose characters: such a file
  // changes to UTF-8, which the reader recognises.
  if (encoding_ == Encoding::Ansi && !isAnsiText(text))
    encoding_ = Encoding::Utf8;
  // The switch to UTF-8 stays for later writes, and the new UTF-8 file has no BOM.
  if (encoding_ == Encoding::Ansi)
    return toAnsi(text);
  return (encoding_ == Encoding::Utf8Bom ? kBom : QByteArray()) + text.toUtf8();
}

void TMemIniFile::UpdateFile() {
  if (fileName_.isEmpty())
    return;
  // A link stays a link: the file it leads to is written.
  const QString target = QFileInfo(fileName_).canonicalFilePath();
  QString reason;
  // canonicalFilePath is empty for a file that does not exist yet, so the name itself is written.
  if (!writeFileDurably(target.isEmpty() ? fileName_ : target, encodedContents(), reason, true))
    throw EIniFileException(QStringLiteral("Die Datei ") + fileName_ +
                            QStringLiteral(" kann nicht geschrieben werden: ") + reason);
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value) {
  // The memory changes first; if the write then throws, the change stays in memory.
  TMemIniFile::WriteString(section, ident, value);
  UpdateFile();
}

void TIniFile::EraseSection(const QString &section) {
  TMemIniFile::EraseSection(section);
  UpdateFile();
}

void TIniFile::DeleteKey(const QString &section, const QString &ident) {
  TMemIniFile::DeleteKey(section, ident);
  UpdateFile();
}
