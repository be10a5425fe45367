// The condition a filter-grid row gives its master's datasource, built cell
// by cell from checked numbers, checked dates and quoted LIKE patterns.
#include "controls/filter_row_condition.h"

#include "data/datasource.h"
#include "foundation/date_parsing.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void appendPiece(QString &c, const QString &piece) {
  // Pieces are joined by " AND ", so every filled cell of one row must match.
  if (!c.isEmpty()) c += QStringLiteral(" AND ");
  c += piece;
}

// Digits with at most one decimal comma or point, written with a point as
// SQL reads it; nothing else passes.
std::optional<QString> sqlNumber(const QString &text) {
  // An optional sign, digits and at most one comma or point followed by digits: "12,5" becomes
  // "12.5", while "1.2.3" and "12," fail.
  static const QRegularExpression number(QStringLiteral("^[+-]?\\d+([.,]\\d+)?$"));
  if (!number.match(text).hasMatch()) return std::nullopt;
  QString n = text;
  n.replace(QLatin1Char(','), QLatin1Char('.'));
  return n;
}

struct Outcome {
  QString piece;
  // A wrong outcome carries no piece; buildFilterRowCondition clears what was built before it and
  // shows the format box.
  bool wrong = false;  // empties the condition built so far
};

Outcome numericPiece(const FilterCell &cell, const QString &text, QStringList &warnings) {
  // Check-box columns: "0" or "1" give an equality, the grayed "2" gives no piece, any other value
  // logs a warning and also gives no piece, without counting as wrong.
  if (cell.checkBox) {
    if (text == QLatin1String("0") || text == QLatin1String("1"))
      return {cell.field + QStringLiteral(" = ") + text};
    if (text != QLatin1String("2")) warnings << QStringLiteral("Falscher Wert fuer Checkspalte : ") + text;
    return {};
  }
  if (const auto n = sqlNumber(text)) return {cell.field + QStringLiteral(" = ") + *n};
  // ">=" and "<=" are tried before ">" and "<", so ">=5" is not read as ">" followed by "=5";
  // after the first matching prefix the loop stops, so ">=10,5" gives "field >= 10.5" and ">=x" is
  // wrong.
  static const char *const ops[] = {">=", "<=", ">", "<"};
  for (const char *op : ops) {
    const QString o = QString::fromLatin1(op);
    if (!text.startsWith(o)) continue;
    if (const auto n = sqlNumber(text.mid(o.size())))
      return {cell.field + QLatin1Char(' ') + o + QLatin1Char(' ') + *n};
    break;
  }
  return {QString(), true};
}

QString day(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// A range ends before the first day after it, so date-time values of the
// last day stay in.
QString rangePiece(const QString &field, const QString &from, const QString &to) {
  // The lower bound is included and the upper excluded; for a month, the upper bound is the first
  // day of the next month, so December's range ends on January 1 of the following year.
  return QStringLiteral("(") + field + QStringLiteral(" >= '") + from + QStringLiteral("' and ") + field +
         QStringLiteral(" < '") + to + QStringLiteral("' ) ");
}

Outcome datePiece(const FilterCell &cell, const QString &text) {
  if (matchesNumberMask(QStringLiteral("99.99.9999"), text)) {
    // A full date becomes an equality on the text as typed, in quotes.
    return {cell.field + QStringLiteral(" = '") + text + QLatin1Char('\'')};
  }
  if (matchesNumberMask(QStringLiteral(".99.9999"), text)) {
    // Characters 1–2 give the month and 4–7 the year; a month such as 13 yields an invalid date
    // and makes the cell wrong.
    const QDate first(text.mid(4, 4).toInt(), text.mid(1, 2).toInt(), 1);
    if (!first.isValid()) return {QString(), true};
    return {rangePiece(cell.field, day(first), day(first.addMonths(1)))};
  }
  if (matchesNumberMask(QStringLiteral(".9999"), text)) {
    const QDate first(text.mid(1, 4).toInt(), 1, 1);
    const QString midnight = QStringLiteral(" 00:00:00");
    // Year bounds carry a midnight time; month bounds are plain days.
    return {rangePiece(cell.field, day(first) + midnight, day(first.addYears(1)) + midnight)};
  }
  return {QString(), true};
}

QStringList words(const QString &text) {
  TStringList list;
  // Splits on blanks with '"' passed as the quote character; blank tokens are dropped below.
  getTokenEx(list, text, QStringLiteral(" "), QStringLiteral("\""), false);
  QStringList result;
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].trimmed().isEmpty()) result << list[i];
  return result;
}

QString textPiece(const QString &field, const QString &text) {
  // "(leer)" in any case, with surrounding blanks, matches an empty or null field.
  if (text.trimmed().toUpper() == QLatin1String("(LEER)"))
    return QStringLiteral("(") + field + QStringLiteral(" = '' OR ") + field + QStringLiteral(" IS NULL ) ");
  const QStringList ws = words(text);
  QString c;
  for (const QString &word : ws) {
    QString w = maskToLikePattern(word, false);
    // Single quotes are doubled so the word stays inside its quoted LIKE pattern.
    w.replace(QLatin1Char('\''), QStringLiteral("''"));
    bool negated = false;
    // Only words of two or more characters lose a leading '+', or a leading '-' that negates their
    // piece; a lone "+" or "-" stays as it is.
    if (w.size() >= 2) {
      if (w.startsWith(QLatin1Char('+'))) w.remove(0, 1);
      if (w.startsWith(QLatin1Char('-'))) {
        w.remove(0, 1);
        negated = true;
      }
    }
    // With several words, each word isWildcard does not flag gets a leading '%'; every pattern
    // also gets a trailing '%'.
    if (ws.size() > 1 && !isWildcard(w)) w.prepend(QLatin1Char('%'));
    if (!c.isEmpty()) c += QStringLiteral(" AND ");
    if (negated) c += QStringLiteral(" not");
    c += QStringLiteral("(") + field + QStringLiteral(" like '") + w + QStringLiteral("%' ");
    // A single word that isWildcard flags also matches with its first character removed, joined by
    // OR.
    if (ws.size() == 1 && isWildcard(w))
      c += QStringLiteral(" OR ") + field + QStringLiteral(" like '") + w.mid(1) + QStringLiteral("%' ");
    c += QStringLiteral(" )");
  }
  return c;
}

}  // namespace

QString filterNumberFormatMessage() {
  // Lists the accepted number forms, one per CRLF-separated line; the date message below does the
  // same for dates.
  return QStringLiteral("Falsches Zahlenformat:") + kCrLf + QStringLiteral(">=9999") + kCrLf +
         QStringLiteral("<=9999") + kCrLf + QStringLiteral(">9999") + kCrLf + QStringLiteral("<9999") + kCrLf +
         QStringLiteral("9999");
}

QString filterDateFormatMessage() {
  return QStringLiteral("Falsches Datumsformat:") + kCrLf + QStringLiteral("99.99.9999") + kCrLf +
         QStringLiteral(".99.9999") + kCrLf + QStringLiteral(".9999");
}

FilterRowCondition buildFilterRowCondition(const std::vector<FilterCell> &cells) {
  FilterRowCondition r;
  for (const FilterCell &cell : cells) {
    // Blank cells give no piece and are left out of fieldNames and fieldTexts; text cells are
    // never wrong.
    if (cell.text.trimmed().isEmpty()) continue;
    r.fieldNames << cell.field;
    r.fieldTexts << cell.text;
    if (cell.kind == FilterFieldKind::Text) {
      appendPiece(r.condition, textPiece(cell.field, cell.text));
      continue;
    }
    // Blanks are removed from numeric and date cells before parsing, so "> = 5" reads as ">=5".
    const QString text = removeBlanks(cell.text, QStringLiteral(" "));
    const bool numeric = cell.kind == FilterFieldKind::Numeric;
    const Outcome o = numeric ? numericPiece(cell, text, r.warnings) : datePiece(cell, text);
    if (o.wrong) {
      r.condition.clear();
      // One information box per wrong cell; cells after it still add their pieces.
      r.infoBoxes << (numeric ? filterNumberFormatMessage() : filterDateFormatMessage());
    } else if (!o.piece.isEmpty()) {
      appendPiece(r.condition, o.piece);
    }
  }
  return r;
}

bool applyFilterRowCondition(TnmqDatasource &master, const QString &rowId, const FilterRowCondition &row) {
  // An empty condition only removes the row's item (and applies). Otherwise the old item is
  // removed without applying and the new one is added with applying, so the row's item is replaced
  // rather than duplicated and the filter is applied once, as kind 5 named "Filterzeile" under
  // rowId.
  if (row.condition.isEmpty()) return master.DelFilterByID(rowId, true);
  master.DelFilterByID(rowId, false);
  TStringList names;
  TStringList texts;
  names.AddStrings(row.fieldNames);
  texts.AddStrings(row.fieldTexts);
  return master.AddFilter(row.condition, true, QStringLiteral("Filterzeile"), 0, 5, QString(), QString(), &names,
                          &texts, rowId);
}
