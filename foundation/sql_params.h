// Named placeholders in texts: TSqlParams finds the placeholders of one
// text ("::NAME::", the nesting form "<:...:>", or "%NAME%" with another
// delimiter), holds a value for each and writes the values back.
// ReplaceSqlParams fills "::" placeholders from NAME=VALUE lines.
#pragma once

#include <QString>
#include <QStringList>

class TStringList;

// A value holding only this character keeps its placeholder in the text.
inline const QString SqlParamKeepMark = QString(QChar(2));

class TSqlParams {
 public:
  TSqlParams(const QString &text, const QString &delimiter);

  // Collects the placeholders once; answers how many there are (0 when the
  // text holds neither the delimiter nor "<:"). A later call only answers
  // the count. With "::" the last placeholder found comes first; a ":>"
  // with no "<:" open is ignored.
  int Parse();
  int Count() const { return raw_.size(); }

  // The name trimmed; found ignoring case, else as "#" + name. Index 0-based.
  bool IndexOf(const QString &name, int &index) const;
  bool SetValue(const QString &name, const QString &value);
  // The value of the placeholder at index, for lists whose names repeat
  // (raw texts that differ only in blanks share a name). False out of range.
  bool SetValueAt(int index, const QString &value);

  // Writes the values into text (the source text when text is null). names
  // is a ";"-list of the raw texts to replace (all when empty); a name also
  // selects its "#" form when that holds a non-empty value. Stores and
  // returns the result through result.
  void Replace(const QString *text, const QString &names, QString &result);
  // The text holds the delimiter or "<:" (ignoring case).
  bool HasParams(const QString &text) const;

  QString RawText(int index) const { return raw_.value(index); }
  QString Name(int index) const { return names_.value(index); }
  QString Argument(int index) const { return args_.value(index); }
  QString Value(int index) const { return values_.value(index); }
  const QString &LastResult() const { return lastResult_; }

 private:
  void collectColonForm(QStringList &found) const;
  void collectSplitForm(QStringList &found) const;
  void addPlaceholder(const QString &raw);
  void replaceOne(int index, bool namesGiven, QString &result) const;
  bool isWanted(int index, const QStringList &wanted) const;

  QString source_;
  QString delimiter_;
  QString lastResult_;
  bool parsed_ = false;
  QStringList raw_, names_, args_, values_;
};

// Fills the "::" placeholders of text from the NAME=VALUE lines of list (in
// list order; a name of more than two "."-parts also fills the name after
// its first "."). A null list or a text without placeholders: unchanged.
void ReplaceSqlParams(const QString &text, const TStringList *list, QString &result);
