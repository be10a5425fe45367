// Safe file names and paths; the key column of a table.
#include "foundation/file_names.h"

#include "foundation/path_routines.h"
#include "foundation/string_routines.h"

namespace {

// Longest base name safeFileInPath keeps, extension not counted; trailing dots are chopped after
// the cut, so the result can be shorter.
constexpr int kMaxBaseName = 80;

// Tables that begin with "kvd_s", "kvd_a" or "glo_" and still have "id" as key column;
// KeyColumnForTable compares against them ignoring case.
const char *const kIdTables[] = {
    "kvd_s301001", "kvd_s3103", "kvd_s5011", "kvd_s0103", "kvd_s04",  "kvd_s0401",
    "kvd_s0402",   "kvd_s06",   "kvd_s0640", "kvd_s08",   "kvd_s5001", "kvd_s5002",
    "kvd_s5003",   "kvd_s5004", "kvd_s99",   "kvd_a0050", "glo_a27",  "glo_a2701"};

// Turns each German special letter into two letters, "Größe" into "Groesse", so these letters
// survive the character check as letters instead of becoming "_".
QString writeOutSpecialLetters(const QString &text) {
  static const std::pair<QChar, const char *> letters[] = {
      {QChar(0xC4), "AE"}, {QChar(0xD6), "OE"}, {QChar(0xDC), "UE"}, {QChar(0xE4), "ae"},
      {QChar(0xF6), "oe"}, {QChar(0xFC), "ue"}, {QChar(0xDF), "ss"}};
  QString result = text;
  for (const auto &[letter, written] : letters) result.replace(letter, QLatin1String(written));
  return result;
}

bool isNameChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// index is the position in the whole text: ":" survives only as the second character, so "C:/a:b"
// keeps the first colon and loses the second.
bool keeps(QChar c, int index, bool keepBlanks, bool keepPathChars, bool keepUmlauts) {
  if (isNameChar(c)) return true;
  if (keepBlanks && c == QLatin1Char(' ')) return true;
  if (keepPathChars && (c == QLatin1Char('.') || c == QLatin1Char('\\') || c == QLatin1Char('/')))
    return true;
  if (keepPathChars && c == QLatin1Char(':') && index == 1) return true;
  return keepUmlauts && QStringLiteral("äöüÄÖÜß-").contains(c);
}

// Drive kept, every further ":" replaced.
QString replaceLaterColons(const QString &path) {
  // The first two characters are protected whether they form a drive or not: "C:/x:y" gives
  // "C:/x_y", "ab:c" gives "ab_c".
  if (!path.contains(QLatin1Char(':'))) return path;
  QString rest = path.mid(2);
  rest.replace(QLatin1Char(':'), QLatin1Char('_'));
  return path.left(2) + rest;
}

QString safeFileInPath(const QString &path) {
  QString name, folder, folder2, ext;
  splitFileName(replaceLaterColons(path), name, folder, folder2, true);
  splitFileExt(name, ext);
  QString base, safe;
  // makeNameSafe keeps dots, so the cut can leave a trailing one; removing it keeps "." plus the
  // extension from giving "..".
  base = makeNameSafe(name, safe).left(kMaxBaseName);
  while (base.endsWith(QLatin1Char('.'))) base.chop(1);
  return folder + base + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
}

QString collapseSeparators(const QString &path) {
  const QString p = unixPath(path);
  // A leading "//" marks a network path: collapsing would turn "//server/share" into
  // "/server/share", so one "/" is put back in front.
  const bool network = p.startsWith(QStringLiteral("//"));
  const QString collapsed = collapseRepeats(p, QStringLiteral("/"));
  return network ? QLatin1Char('/') + collapsed : collapsed;
}

}  // namespace

QString MakeFileNameSafe(QString &name, bool keepBlanks, bool keepPathChars, bool keepUmlauts,
                         QString &result) {
  // Example with all options off: "Größe 1.txt" is written out as "Groesse 1.txt", then blank and
  // dot become "_", giving "Groesse_1_txt".
  QString text = keepPathChars ? name : writeOutSpecialLetters(name);
  for (int i = 0; i < text.length(); ++i)
    if (!keeps(text[i], i, keepBlanks, keepPathChars, keepUmlauts)) text[i] = QLatin1Char('_');
  text = collapseRepeats(text, QStringLiteral("_"));
  name = text;
  result = text;
  return text;
}

QString makeNameSafe(QString &name, QString &result) {
  QString safe;
  MakeFileNameSafe(name, true, true, true, safe);
  name = cutTrailingChar(safe, QLatin1Char('_'));
  result = name;
  return name;
}

QString makeFilePathSafe(QString &path, bool withFileName, QString &result) {
  QString text = path, ignored;
  text = withFileName ? safeFileInPath(text) : makeNameSafe(text, ignored);
  text = removeText(collapseSeparators(text), QStringLiteral("\r\n"));
  path = text;
  result = text;
  return text;
}

QString KeyColumnForTable(const QString &table, QString &preset, QString &result) {
  if (preset.trimmed().isEmpty()) {
    const QString name = table.trimmed();
    bool listed = false;
    for (const char *id : kIdTables)
      listed = listed || name.compare(QLatin1String(id), Qt::CaseInsensitive) == 0;
    const bool sidTable = name.startsWith(QStringLiteral("kvd_s"), Qt::CaseInsensitive) ||
                          name.startsWith(QStringLiteral("kvd_a"), Qt::CaseInsensitive) ||
                          name.startsWith(QStringLiteral("glo_"), Qt::CaseInsensitive);
    // Example: "KVD_S0401" is listed and gets "id", "kvd_s0500" gets "sid", "orders" gets "id". A
    // non-blank preset is answered unchanged and untrimmed.
    preset = !listed && sidTable ? QStringLiteral("sid") : QStringLiteral("id");
  }
  result = preset;
  return preset;
}

// The preset passed in is empty, so the answer always comes from the table name.
QString tableKeyColumn(const QString &table) {
  QString preset, result;
  return KeyColumnForTable(table, preset, result);
}
