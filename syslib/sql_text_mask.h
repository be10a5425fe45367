// Searches in SQL text that skip single-quoted literals and comments, for the
// dialect converter. Positions here are 0-based string indexes; -1 means
// not found.
#pragma once

#include <QString>

#include <vector>

// For each character of a text: does it lie inside a single-quoted literal
// (quotes included; '' inside a literal is an escaped quote), a "--" line
// comment or a "/* */" block comment?
class TSqlTextMask {
 public:
  explicit TSqlTextMask(const QString &text);
  bool hidden(qsizetype i) const { return hidden_[static_cast<size_t>(i)]; }
  bool anyHidden(qsizetype from, qsizetype count) const;

 private:
  std::vector<bool> hidden_;
};

// The word delimiters of the converter's whole-word search: blank ; ( ) , .
// | CR LF.
bool isSqlWordDelimiter(QChar c);

// First occurrence of sub (ignoring case) at or after from that lies wholly
// outside literals and comments.
qsizetype findOutside(const QString &text, const QString &sub, qsizetype from);

// As findOutside, for word standing between delimiters or the text's ends.
qsizetype findWordOutside(const QString &text, const QString &word, qsizetype from);

// The ")" that closes the "(" at open, counting brackets outside literals
// and comments; -1 when the text ends first.
qsizetype findClosingBracket(const QString &text, qsizetype open);
