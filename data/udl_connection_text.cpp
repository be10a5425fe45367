// Connection texts: items, UDL files, the ODBC translation and masking.
#include "data/udl_connection_text.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/ansi_codec.h"
#include "platform/exceptions.h"

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Reads a value that opens with a quote or brace at i; closing doubled
// inside stands for itself. Answers the position after the closing mark.
int readEnclosed(const QString &text, int i, QChar close, QString &value) {
  const int n = int(text.size());
  for (++i; i < n; ++i) {
    if (text[i] != close) {
      value += text[i];
      continue;
    }
    if (i + 1 < n && text[i + 1] == close) {
      value += close;
      ++i;
      continue;
    }
    return i + 1;
  }
  return n;
}

int trimmedEnd(const QString &text, int from, int end) {
  while (end > from && isBlank(text[end - 1])) --end;
  return end;
}

QString withoutBlanks(const QString &key) {
  QString k = key;
  k.remove(u' ');
  return k;
}

QString odbcValue(const QString &value) {
  // Only values holding ";", "{" or "}" are wrapped in braces, with "}" doubled; for example,
  // "a;b}" becomes "{a;b}}}".
  if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')) return value;
  QString escaped = value;
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

QString odbcItem(const QString &key, const QString &value) { return key + u'=' + odbcValue(value); }

// The driver for an OLE DB provider: the MS SQL Server providers are
// served by FreeTDS, any other name is taken as the driver's own.
QString driverForProvider(const QString &provider) {
  const QString p = provider.trimmed().toUpper();
  // Matching is on the upper-cased prefix, so "SQLOLEDB.1" and "sqlncli11" both give FreeTDS.
  if (p.startsWith(QLatin1String("SQLOLEDB")) || p.startsWith(QLatin1String("SQLNCLI")) ||
      p.startsWith(QLatin1String("MSOLEDBSQL")))
    return QStringLiteral("FreeTDS");
  return provider.trimmed();
}

// The ODBC form of one item other than provider, driver and file name;
// empty when it is dropped.
QString odbcItemFor(const TConnectionItem &item) {
  // An item without "=" is passed on as its bare key.
  if (!item.hasValue) return item.key;
  struct Rename {
    const char *ado;
    const char *odbc;
  };
  static const Rename renames[] = {
      {"Data Source", "Server"}, {"Initial Catalog", "Database"}, {"User ID", "UID"}, {"Password", "PWD"}};
  for (const Rename &r : renames)
    if (sameConnectionKey(item.key, QLatin1String(r.ado))) return odbcItem(QLatin1String(r.odbc), item.value);
  // Persist Security Info has no ODBC form here and is dropped, and the empty answer makes the
  // caller skip it.
  if (sameConnectionKey(item.key, QStringLiteral("Persist Security Info"))) return QString();
  // Only the value SSPI is turned into a trusted connection; any other Integrated Security value
  // is kept under its own key.
  if (sameConnectionKey(item.key, QStringLiteral("Integrated Security")) &&
      item.value.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Trusted_Connection=yes");
  return odbcItem(item.key, item.value);
}

// The items of a text that names a UDL file: the file's line with the
// text's other items set over it.
QString resolveUdlFile(const QString &adoText) {
  QString fileName;
  QString others;
  for (const TConnectionItem &item : parseConnectionText(adoText)) {
    // If several File Name items occur, the last one is used; all other items are kept as their
    // raw text for the override below.
    if (sameConnectionKey(item.key, QStringLiteral("File Name")))
      fileName = item.value;
    else
      others += adoText.mid(item.start, item.length) + u';';
  }
  if (fileName.isEmpty()) return adoText;
  QString line;
  if (!readUdlProviderLine(fileName, line))
    throw Exception(QStringLiteral("UDL-Datei ") + fileName + QStringLiteral(" nicht gefunden."));
  // The file's provider line is the base, and the text's own items replace the file's items of the
  // same key or are appended. For example, "File Name=x.udl;User ID=u" with the file line
  // "SQLOLEDB.1;Data Source=s;User ID=a" gives "Provider=SQLOLEDB.1;Data Source=s;User ID=u".
  return setConnectionTextValues(QStringLiteral("Provider=") + line, others);
}

}  // namespace

QList<TConnectionItem> parseConnectionText(const QString &text) {
  QList<TConnectionItem> items;
  const int n = int(text.size());
  int i = 0;
  while (i < n) {
    TConnectionItem item;
    item.start = i;
    int j = i;
    while (j < n && text[j] != u'=' && text[j] != u';') ++j;
    item.key = text.mid(i, j - i).trimmed();
    int end = j;
    if (j < n && text[j] == u'=') {
      item.hasValue = true;
      int v = j + 1;
      while (v < n && isBlank(text[v])) ++v;
      item.valueStart = v;
      int k = v;
      // Values opening with a double quote, a single quote or "{" are read as enclosed; "{" closes
      // with "}", and a quote closes with the same quote.
      const bool enclosed = v < n && (text[v] == u'"' || text[v] == u'\'' || text[v] == u'{');
      if (enclosed) k = readEnclosed(text, v, text[v] == u'{' ? QChar(u'}') : text[v], item.value);
      while (k < n && text[k] != u';') ++k;
      end = k;
      const int valueEnd = trimmedEnd(text, v, k);
      // The value span runs from the first non-blank after "=" and includes any quotes or braces;
      // maskConnectionText replaces exactly this span.
      item.valueLength = valueEnd - v;
      if (!enclosed) item.value = text.mid(v, valueEnd - v);
    } else {
      item.valueStart = j;
    }
    // The item's span starts at the raw key, including leading blanks, and ends before trailing
    // blanks; setConnectionTextValues replaces exactly this span.
    item.length = trimmedEnd(text, i, end) - i;
    // Empty pieces such as those between ";;" are dropped.
    if (!item.key.isEmpty() || item.hasValue) items.append(item);
    // The next item starts after the ";" that ended this one.
    i = end + 1;
  }
  return items;
}

bool sameConnectionKey(const QString &a, const QString &b) {
  // Blanks are ignored and case is not significant, so "UserID" matches "User ID".
  return withoutBlanks(a).compare(withoutBlanks(b), Qt::CaseInsensitive) == 0;
}

QString connectionTextValue(const QString &text, const QString &key, const QString &defaultValue) {
  for (const TConnectionItem &item : parseConnectionText(text))
    if (item.hasValue && sameConnectionKey(item.key, key)) return item.value;
  return defaultValue;
}

QString adoQuotedValue(const QString &value) {
  // A value is written unquoted only when it holds no ";" or quote, does not open with "{", and
  // has no leading or trailing blanks; otherwise it is wrapped in double quotes with inner ones
  // doubled, so a"b becomes "a""b".
  const bool plain = !value.contains(u';') && !value.contains(u'"') && !value.contains(u'\'') &&
                     !value.startsWith(u'{') && value.trimmed().size() == value.size();
  if (plain) return value;
  QString escaped = value;
  escaped.replace(u'"', QStringLiteral("\"\""));
  return u'"' + escaped + u'"';
}

QString setConnectionTextValues(const QString &text, const QString &pairs) {
  QString result = text;
  // The text is parsed again after every pair, because each replacement shifts the positions of
  // later items.
  for (const TConnectionItem &pair : parseConnectionText(pairs)) {
    if (!pair.hasValue || pair.key.isEmpty()) continue;
    const QString written = pair.key + u'=' + adoQuotedValue(pair.value);
    const QList<TConnectionItem> items = parseConnectionText(result);
    bool found = false;
    // Every item with the same key is replaced, working from the back so that the spans still to
    // be replaced keep their positions.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
      if (!sameConnectionKey(items[i].key, pair.key)) continue;
      result.replace(items[i].start, items[i].length, written);
      found = true;
    }
    if (found) continue;
    // A ";" is added before an appended item only when the text is not empty and does not already
    // end in one.
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(u';')) result += u';';
    result += written;
  }
  return result;
}

QString maskConnectionText(const QString &text) {
  QString masked = text;
  const QList<TConnectionItem> items = parseConnectionText(text);
  // Going backwards keeps the value spans of earlier items valid after each replacement, which
  // changes the text's length.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    const TConnectionItem &item = items[i];
    if (!item.hasValue) continue;
    if (sameConnectionKey(item.key, QStringLiteral("Password")) || sameConnectionKey(item.key, QStringLiteral("PWD")))
      masked.replace(item.valueStart, item.valueLength, QStringLiteral("***"));
  }
  return masked;
}

QString decodeUdlText(const QByteArray &bytes) {
  // A UTF-16 LE byte order mark selects UTF-16 for the rest of the bytes.
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    return utf16(bytes.mid(2));
  }
  const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(body);
  // Bytes that are not valid UTF-8 are decoded again in full with fromAnsi, so a UDL file saved in
  // the ANSI code page still reads.
  return utf8.hasError() ? fromAnsi(bytes) : text;
}

bool readUdlProviderLine(const QString &fileName, QString &line) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = decodeUdlText(file.readAll());
  bool inOledb = false;
  line.clear();
  // Lines are split at LF and trimmed, so CR LF endings work as well.
  for (const QString &raw : text.split(u'\n')) {
    const QString l = raw.trimmed();
    // Any section header switches the reading mode; only lines inside [oledb] count.
    if (l.startsWith(u'[')) {
      inOledb = l.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    // Lines starting with ";" are comment lines and are skipped.
    if (!inOledb || l.startsWith(u';')) continue;
    const qsizetype eq = l.indexOf(u'=');
    if (eq > 0 && l.left(eq).trimmed().compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0) {
      // The text after the first "=" is taken, so a line "Provider=SQLOLEDB.1;Data Source=s" gives
      // "SQLOLEDB.1;Data Source=s".
      line = l.mid(eq + 1).trimmed();
      return true;
    }
  }
  // A file that opens but has no Provider line still answers true, with an empty line.
  return true;
}

QString odbcConnectionString(const QString &adoText) {
  const QList<TConnectionItem> items = parseConnectionText(resolveUdlFile(adoText));
  QString provider, driver;
  QStringList parts;
  for (const TConnectionItem &item : items) {
    // Provider and Driver items are kept out of the parts; a Driver item given in the text takes
    // precedence over one derived from the provider.
    if (sameConnectionKey(item.key, QStringLiteral("Provider")) && item.hasValue)
      provider = item.value;
    else if (sameConnectionKey(item.key, QStringLiteral("Driver")) && item.hasValue)
      driver = item.value;
    else if (const QString odbc = odbcItemFor(item); !odbc.isEmpty())
      parts.append(odbc);
  }
  if (driver.isEmpty() && !provider.isEmpty()) driver = driverForProvider(provider);
  if (!driver.isEmpty()) {
    QString escaped = driver;
    escaped.replace(u'}', QStringLiteral("}}"));
    // The driver always goes first and is always braced, with "}" doubled, for example
    // "DRIVER={FreeTDS};Server=s;UID=u".
    parts.prepend(QStringLiteral("DRIVER={") + escaped + u'}');
  }
  return parts.join(u';');
}
