// Splitting SQL scripts into statements on the tokenizer's masked text.
#include "data/statement_splitter.h"

#include "platform/db/oracle_rewrite.h"

namespace {

bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Walks the masked script (comments blanked, the insides of literals and
// quoted names filled), so only code can end a statement.
class Splitter {
 public:
  Splitter(const QString &script, const TSqlSplitRules &rules)
      : s_(script), m_(maskOracleStatement(script)), r_(rules) {}

  QList<TSqlScriptStatement> run() {
    const int n = int(s_.size());
    int start = 0, depth = 0, i = 0;
    bool block = startsBlock(start);
    const auto cut = [&](int stop, int next) {
      add(start, stop, true);
      start = i = next;
      depth = 0;
      block = startsBlock(start);
    };
    while (i < n) {
      int next = i;
      if ((i == 0 || m_[i - 1] == QLatin1Char('\n')) && separatorLine(i, block, next)) {
        cut(i, next);
        continue;
      }
      const QChar c = m_[i];
      if (r_.outsideBrackets && c == QLatin1Char('(')) ++depth;
      if (r_.outsideBrackets && c == QLatin1Char(')')) --depth;
      if (!block && depth <= 0 && r_.separators.contains(c)) {
        cut(i, i + 1);
        continue;
      }
      ++i;
    }
    add(start, n, false);
    return out_;
  }

 private:
  // The mask's line from i is a separator line; next receives the position
  // after it.
  bool separatorLine(int i, bool block, int &next) const {
    int end = int(m_.indexOf(QLatin1Char('\n'), i));
    next = end < 0 ? int(m_.size()) : end + 1;
    if (end < 0) end = int(m_.size());
    const QString line = m_.mid(i, end - i).trimmed();
    if ((r_.slashLines || r_.blocks) && line == QLatin1String("/")) return true;
    return r_.goLines && !block && line.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0;
  }

  // The statement from start begins with BEGIN or DECLARE.
  bool startsBlock(int start) const {
    if (!r_.blocks) return false;
    int i = start;
    while (i < m_.size() && isBlank(m_[i])) ++i;
    int j = i;
    while (j < m_.size() && (m_[j].isLetter() || m_[j] == QLatin1Char('_'))) ++j;
    const QString word = m_.mid(i, j - i);
    return word.compare(QLatin1String("begin"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("declare"), Qt::CaseInsensitive) == 0;
  }

  void add(int start, int stop, bool terminated) {
    if (r_.rawPieces) {
      out_.append({s_.mid(start, stop - start), start, terminated});
      return;
    }
    int first = start;
    while (first < stop && isBlank(m_[first])) ++first;
    if (first == stop) return;
    int end = stop;
    while (end > first && isBlank(s_[end - 1])) --end;
    out_.append({s_.mid(first, end - first), first, terminated});
  }

  const QString &s_;
  const QString m_;
  const TSqlSplitRules &r_;
  QList<TSqlScriptStatement> out_;
};

}  // namespace

QList<TSqlScriptStatement> splitSqlStatements(const QString &script, const TSqlSplitRules &rules) {
  return Splitter(script, rules).run();
}
