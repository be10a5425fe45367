// Rewrites of Oracle statements into what SQLite runs. Map of this file:
// masking (the one tokenising pass), edits and their offset anchors, the
// individual rewrites, statement classification and block parsing.
#include "platform/db/oracle_rewrite.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace {

constexpr QChar kLiteralFill = QChar(0x01);
constexpr QChar kNameFill = QChar(0x02);

// ---- Masking ---------------------------------------------------------------

// Copies a quoted span (quote char q, doubled quote as escape) starting at i,
// filling its inside; returns the index after the closing quote.
int maskQuoted(const QString &sql, QString &mask, int i, QChar q, QChar fill) {
  int j = i + 1;
  while (j < sql.size()) {
    if (sql[j] == q) {
      if (j + 1 < sql.size() && sql[j + 1] == q) {
        mask[j] = fill;
        mask[j + 1] = fill;
        j += 2;
        continue;
      }
      return j + 1;
    }
    mask[j] = fill;
    ++j;
  }
  return j;  // unterminated: the rest stays masked
}

int blankUntil(QString &mask, int from, int to) {
  for (int k = from; k < to; ++k)
    if (mask[k] != QLatin1Char('\n')) mask[k] = QLatin1Char(' ');
  return to;
}

// ---- Edits -----------------------------------------------------------------

struct Edit {
  int start;
  int length;
  QString text;
};

OracleStatement applyEdits(const QString &sql, std::vector<Edit> edits) {
  std::sort(edits.begin(), edits.end(),
            [](const Edit &a, const Edit &b) { return a.start < b.start; });
  OracleStatement st;
  int pos = 0;
  for (const Edit &e : edits) {
    if (e.start < pos) continue;  // overlapping edit: the first one wins
    st.anchors.push_back({int(st.sql.size()), pos, true});
    st.sql += sql.mid(pos, e.start - pos);
    st.anchors.push_back({int(st.sql.size()), e.start, false});
    st.sql += e.text;
    pos = e.start + e.length;
  }
  st.anchors.push_back({int(st.sql.size()), pos, true});
  st.sql += sql.mid(pos);
  return st;
}

// ---- Rewrites --------------------------------------------------------------

QRegularExpression caseless(const char *pattern) {
  return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

void rewriteSysdate(const QString &mask, std::vector<Edit> &edits) {
  static const QRegularExpression word = caseless(R"((?<![\w.:$#])sysdate(?![\w$#])(?!\s*\())");
  auto it = word.globalMatch(mask);
  while (it.hasNext()) {
    const auto m = it.next();
    edits.push_back({int(m.capturedStart()), int(m.capturedLength()), QStringLiteral("sysdate()")});
  }
}

void rewriteLobSubstr(const QString &mask, std::vector<Edit> &edits) {
  static const QRegularExpression call = caseless(R"((?<![\w.$#])dbms_lob\s*\.\s*substr(?=\s*\())");
  auto it = call.globalMatch(mask);
  while (it.hasNext()) {
    const auto m = it.next();
    edits.push_back({int(m.capturedStart()), int(m.capturedLength()), QStringLiteral("dbms_lob_substr")});
  }
}

void rewriteGermanDates(const QString &sql, const QString &mask, std::vector<Edit> &edits) {
  static const QRegularExpression shape(
      QStringLiteral(R"(^(\d\d)\.(\d\d)\.(\d{4})(?: (\d\d):(\d\d):(\d\d))?$)"));
  for (int i = 0; i < mask.size(); ++i) {
    if (mask[i] != QLatin1Char('\'')) continue;
    int j = i + 1;
    while (j < mask.size() && mask[j] == kLiteralFill) ++j;
    if (j >= mask.size() || mask[j] != QLatin1Char('\'')) {
      i = j;
      continue;
    }
    const QString inside = sql.mid(i + 1, j - i - 1);
    const auto m = shape.match(inside);
    if (m.hasMatch()) {
      const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
      const QTime t = m.captured(4).isEmpty()
                          ? QTime(0, 0)
                          : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
      if (d.isValid() && t.isValid())
        edits.push_back({i + 1, j - i - 1,
                         d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                             t.toString(QStringLiteral("HH:mm:ss"))});
    }
    i = j;  // the closing quote is not the start of the next literal
  }
}

// Offset of the bracket that closes the group containing pos, or mask.size().
int groupEnd(const QString &mask, int pos) {
  int depth = 0;
  for (int k = pos; k < mask.size(); ++k) {
    if (mask[k] == QLatin1Char('(')) ++depth;
    if (mask[k] == QLatin1Char(')') && depth-- == 0) return k;
  }
  return int(mask.size());
}

// The word that ends just before pos (after blanks), with its start.
QString wordBefore(const QString &mask, int pos, int *start) {
  int k = pos;
  while (k > 0 && mask[k - 1].isSpace()) --k;
  const int end = k;
  while (k > 0 && (mask[k - 1].isLetterOrNumber() || mask[k - 1] == QLatin1Char('_'))) --k;
  *start = k;
  return mask.mid(k, end - k).toLower();
}

QString wordAfter(const QString &mask, int pos, int *end) {
  int k = pos;
  while (k < mask.size() && mask[k].isSpace()) ++k;
  const int start = k;
  while (k < mask.size() && (mask[k].isLetterOrNumber() || mask[k] == QLatin1Char('_'))) ++k;
  *end = k;
  return mask.mid(start, k - start).toLower();
}

// "where ... and rownum < n" becomes "where ..." with "LIMIT n-1" at the end
// of the query (or of the bracketed subquery) that holds the condition.
void rewriteRownum(const QString &mask, std::vector<Edit> &edits) {
  static const QRegularExpression cond = caseless(R"((?<![\w.$#"])rownum\s*(<=|<|=)\s*(\d+)(?![\w.]))");
  auto it = cond.globalMatch(mask);
  while (it.hasNext()) {
    const auto m = it.next();
    const QString op = m.captured(1);
    const qint64 n = m.captured(2).toLongLong();
    if (op == QLatin1String("=") && n != 1) continue;
    const qint64 limit = op == QLatin1String("<") ? n - 1 : n;
    int before = 0;
    const QString prev = wordBefore(mask, int(m.capturedStart()), &before);
    int removeFrom = 0, removeTo = int(m.capturedEnd());
    if (prev == QLatin1String("and")) {
      removeFrom = before;
    } else if (prev == QLatin1String("where")) {
      int afterEnd = 0;
      if (wordAfter(mask, removeTo, &afterEnd) == QLatin1String("and")) {
        removeFrom = int(m.capturedStart());
        removeTo = afterEnd;
        while (removeTo < mask.size() && mask[removeTo].isSpace()) ++removeTo;
      } else {
        removeFrom = before;
      }
    } else {
      continue;  // not a plain conjunct: leave it to SQLite's error
    }
    if (removeFrom == before)
      while (removeFrom > 0 && mask[removeFrom - 1].isSpace()) --removeFrom;
    int end = groupEnd(mask, int(m.capturedEnd()));
    while (end > removeTo && (mask[end - 1].isSpace() || mask[end - 1] == QLatin1Char(';'))) --end;
    edits.push_back({removeFrom, removeTo - removeFrom, QString()});
    edits.push_back({end, 0, QStringLiteral(" LIMIT ") + QString::number(limit)});
  }
}

// ---- Classification and blocks ---------------------------------------------

QString normaliseProcedureName(QString name) {
  name.remove(QRegularExpression(QStringLiteral("\\s")));
  return name.toLower();
}

// Parses "BEGIN call; call; END;" into its calls; false with the offset of
// the fault when a part of the block is not a procedure call.
bool parseBlock(const QString &sql, const QString &mask, int bodyStart, int bodyEnd,
                OracleStatement &st) {
  static const QRegularExpression call(QStringLiteral(
      R"(^([A-Za-z_][\w$#]*(?:\s*\.\s*[A-Za-z_][\w$#]*)*)\s*(?:\((.*)\))?\s*$)"),
      QRegularExpression::DotMatchesEverythingOption);
  int depth = 0, partStart = bodyStart;
  for (int k = bodyStart; k <= bodyEnd; ++k) {
    const QChar c = k < bodyEnd ? mask[k] : QLatin1Char(';');
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (c != QLatin1Char(';') || depth > 0) continue;
    const QString part = mask.mid(partStart, k - partStart);
    int lead = 0;
    while (lead < part.size() && part[lead].isSpace()) ++lead;
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty() && trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
      const auto m = call.match(trimmed);
      if (!m.hasMatch()) {
        st.errorPosition = partStart + lead;
        return false;
      }
      OracleProcedureCall c;
      c.name = normaliseProcedureName(m.captured(1));
      c.position = partStart + lead;
      if (m.capturedStart(2) >= 0) {
        c.argumentsPosition = partStart + lead + int(m.capturedStart(2));
        c.arguments = sql.mid(c.argumentsPosition, m.capturedLength(2));
      }
      st.calls.push_back(c);
    }
    partStart = k + 1;
  }
  return true;
}

bool classify(const QString &sql, const QString &mask, OracleStatement &st) {
  static const QRegularExpression noop(QStringLiteral(R"(^\s*alter\s+session\s)"),
                                       QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression commit(QStringLiteral(R"(^\s*(commit|rollback)(\s+work)?\s*;?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression block(
      QStringLiteral(R"(^(\s*begin\s)(.*)(\bend\s*;?[\s/]*)$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  if (noop.match(mask).hasMatch()) {
    st.kind = OracleStatement::Kind::NoOp;
    return true;
  }
  if (const auto m = commit.match(mask); m.hasMatch()) {
    st.kind = m.captured(1).toLower() == QLatin1String("commit") ? OracleStatement::Kind::Commit
                                                                  : OracleStatement::Kind::Rollback;
    return true;
  }
  if (const auto m = block.match(mask); m.hasMatch()) {
    st.kind = parseBlock(sql, mask, int(m.capturedStart(2)), int(m.capturedEnd(2)), st)
                  ? OracleStatement::Kind::Block
                  : OracleStatement::Kind::BadBlock;
    return true;
  }
  return false;
}

}  // namespace

QString maskOracleStatement(const QString &sql) {
  QString mask = sql;
  int i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
    if (c == QLatin1Char('\'')) {
      i = maskQuoted(sql, mask, i, c, kLiteralFill);
    } else if (c == QLatin1Char('"')) {
      i = maskQuoted(sql, mask, i, c, kNameFill);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      const int eol = int(sql.indexOf(QLatin1Char('\n'), i));
      i = blankUntil(mask, i, eol < 0 ? int(sql.size()) : eol);
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
      i = blankUntil(mask, i, close < 0 ? int(sql.size()) : close + 2);
    } else {
      ++i;
    }
  }
  return mask;
}

int OracleStatement::originalOffset(int rewrittenOffset) const {
  if (anchors.empty() || rewrittenOffset < 0) return rewrittenOffset;
  auto it = std::upper_bound(anchors.begin(), anchors.end(), rewrittenOffset,
                             [](int v, const Anchor &a) { return v < a.out; });
  if (it == anchors.begin()) return rewrittenOffset;
  --it;
  return it->verbatim ? it->orig + (rewrittenOffset - it->out) : it->orig;
}

OracleStatement rewriteOracleStatement(const QString &sql) {
  const QString mask = maskOracleStatement(sql);
  OracleStatement probe;
  if (classify(sql, mask, probe)) return probe;
  std::vector<Edit> edits;
  rewriteSysdate(mask, edits);
  rewriteLobSubstr(mask, edits);
  rewriteGermanDates(sql, mask, edits);
  rewriteRownum(mask, edits);
  return applyEdits(sql, std::move(edits));
}
