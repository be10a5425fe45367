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

// A text and its mask, built once and searched as often as needed: a
// rewrite step searches the text it started from, so its cost grows with
// the text's length, not with the number of hits.
class TSqlSearchText {
 public:
  explicit TSqlSearchText(const QString &text) : text_(text), mask_(text) {}
  const QString &text() const { return text_; }

  // First occurrence of sub (ignoring case) at or after from that lies
  // wholly outside literals and comments.
  qsizetype find(const QString &sub, qsizetype from) const;
  // As find, for word standing between delimiters or the text's ends.
  qsizetype findWord(const QString &word, qsizetype from) const;
  // The ")" that closes the "(" at open, counting brackets outside literals
  // and comments; -1 when the text ends first.
  qsizetype closingBracket(qsizetype open) const;

 private:
  QString text_;
  TSqlTextMask mask_;
};

// The word delimiters of the converter's whole-word search: blank ; ( ) , .
// | CR LF.
bool isSqlWordDelimiter(QChar c);
