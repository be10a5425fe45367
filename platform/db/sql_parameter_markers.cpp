// Finding the parameter markers of a statement outside literals and comments.
#include "platform/db/sql_parameter_markers.h"

#include <unordered_map>

namespace {

bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Index just past a span that starts at i and is closed by the character
// close; a doubled closing character (as in 'it''s') stays inside.
qsizetype skipQuoted(const QString &sql, qsizetype i, QChar close) {
  for (qsizetype j = i + 1; j < sql.size(); ++j) {
    if (sql[j] != close) continue;
    if (j + 1 < sql.size() && sql[j + 1] == close) { ++j; continue; }
    return j + 1;
  }
  return sql.size();
}

qsizetype skipLineComment(const QString &sql, qsizetype i) {
  const qsizetype end = sql.indexOf(u'\n', i);
  return end < 0 ? sql.size() : end;
}

qsizetype skipBlockComment(const QString &sql, qsizetype i) {
  const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
  return end < 0 ? sql.size() : end + 2;
}

// Index past a literal, quoted identifier or comment starting at i; i when
// none starts there.
qsizetype skipNonCode(const QString &sql, qsizetype i) {
  const QChar c = sql[i];
  const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
  if (c == u'\'' || c == u'"') return skipQuoted(sql, i, c);
  if (c == u'[') return skipQuoted(sql, i, u']');
  if (c == u'-' && next == u'-') return skipLineComment(sql, i);
  if (c == u'/' && next == u'*') return skipBlockComment(sql, i);
  return i;
}

// Length of a ":name" marker at i (colon included), 0 when there is none.
qsizetype namedMarkerLength(const QString &sql, qsizetype i) {
  if (sql[i] != u':') return 0;
  if (i > 0 && (sql[i - 1] == u':' || isNameChar(sql[i - 1]))) return 0;
  qsizetype j = i + 1;
  while (j < sql.size() && isNameChar(sql[j])) ++j;
  if (j < sql.size() && sql[j] == u':') return 0;
  return j - i > 1 ? j - i : 0;
}

// Names compared as parameters are, letter case aside, without building
// a folded copy of each. Folded by code point, as the comparison folds, so
// that names it finds equal hash alike.
struct FoldedHash {
  size_t operator()(const QString &name) const {
    size_t hash = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
      char32_t code = name[i].unicode();
      if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(name[i], name[i + 1]);
        ++i;
      }
      hash = hash * 31 + QChar::toCaseFolded(code);
    }
    return hash;
  }
};
struct FoldedEqual {
  bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) == 0; }
};
using NameIndex = std::unordered_map<QString, int, FoldedHash, FoldedEqual>;

// byName: the index of each name seen so far, so that a statement of many
// parameters is scanned in linear time.
void addMarker(SqlParameterMarkers &m, NameIndex &byName, const QString &name) {
  int index = -1;
  if (!name.isEmpty()) {
    const auto [at, added] = byName.try_emplace(name, int(m.names.size()));
    index = at->second;
    if (added) m.names.append(name);
  } else {
    index = int(m.names.size());
    m.names.append(name);
  }
  m.markerParameter.push_back(index);
  m.sql += u'?';
}

}  // namespace

int SqlParameterMarkers::indexOf(const QString &name) const {
  for (int i = 0; i < names.size(); ++i) {
    if (!names[i].isEmpty() && names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

SqlParameterMarkers scanParameterMarkers(const QString &sql) {
  SqlParameterMarkers m;
  NameIndex byName;
  m.sql.reserve(sql.size());
  qsizetype i = 0;
  while (i < sql.size()) {
    const qsizetype past = skipNonCode(sql, i);
    if (past > i) {
      m.sql += QStringView(sql).mid(i, past - i);
      i = past;
    } else if (sql[i] == u'?') {
      addMarker(m, byName, QString());
      ++i;
    } else if (const qsizetype len = namedMarkerLength(sql, i)) {
      addMarker(m, byName, sql.mid(i + 1, len - 1));
      i += len;
    } else {
      m.sql += sql[i++];
    }
  }
  return m;
}
