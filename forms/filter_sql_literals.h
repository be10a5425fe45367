// TSqlLiterals: keeps typed values out of the SQL text of a filter until the
// text is finished. A value is put in as an opaque mark; the parameter
// replacement, the "::#" line removal and the macro language then pass the
// mark by, and Resolve writes the value in last, quoted for the place it
// stands in. So a value holding "'", "::NAME::" or "::#" reaches the
// condition as the literal text the user typed.
#pragma once

#include <QString>
#include <QStringList>

class TSqlLiterals {
 public:
  // A mark for value: inside a single-quoted literal of the finished text
  // it becomes the value with its quotes doubled; outside one, a number
  // ("12", "-1.5") stays bare and anything else becomes a quoted literal.
  // A "::" or "<:" in the value is split by concatenation ('a:' || ':b'),
  // since statements pass the macro language once more when they are sent.
  QString Mark(const QString &value);
  // A mark for a text that is SQL of its own (built by the engine from
  // values that were quoted already): written back unchanged.
  QString MarkSql(const QString &sql);
  // The text with every mark replaced as described above; marks of other
  // instances are left alone.
  QString Resolve(const QString &text) const;

 private:
  QStringList values_;
  QList<bool> raw_;
};

// The text of a number for SQL ("1.5"), from a text with decimal comma or
// point; empty when the text is no number.
QString sqlNumberText(const QString &text);
