// TStringList: the class library's list of texts, each with an optional
// attached object. Sorting, duplicates, name=value entries and the Text /
// CommaText / DelimitedText forms follow the class library, as stored
// texts and their readers expect.
// The list never owns attached objects (see TnmqStringList for that).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/exceptions.h"

class TObject;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Misuse (an index out of range, a duplicate under dupError, an insertion
// into a sorted list) raises EStringListError.
class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList &) = delete;
  TStringList &operator=(const TStringList &) = delete;
  virtual ~TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  const QString &Strings(int index) const;
  const QString &operator[](int index) const { return Strings(index); }
  void SetStrings(int index, const QString &s);
  TObject *Objects(int index) const;
  void SetObjects(int index, TObject *object);

  // Add answers the new index; in a sorted list under dupIgnore an equal
  // entry's index is answered and nothing is added.
  int Add(const QString &s) { return AddObject(s, nullptr); }
  int AddObject(const QString &s, TObject *object);
  void Insert(int index, const QString &s) { InsertObject(index, s, nullptr); }
  void InsertObject(int index, const QString &s, TObject *object);
  void AddStrings(const TStringList &other);
  void AddStrings(const QStringList &other);
  void Assign(const TStringList &other);
  virtual void Delete(int index);
  virtual void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);

  int IndexOf(const QString &s) const;
  int IndexOfName(const QString &name) const;
  int IndexOfObject(const TObject *object) const;
  // Binary search of a sorted list: true and the index when found, else
  // false and the insertion index.
  bool Find(const QString &s, int &index) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  void Sort();
  void CustomSort(const std::function<int(const TStringList &, int, int)> &compare);

  // name=value entries (separator NameValueSeparator).
  QString Names(int index) const;
  QString ValueFromIndex(int index) const;
  QString Values(const QString &name) const;
  // An empty value deletes the entry; a new name is added at the end.
  void SetValues(const QString &name, const QString &value);

  // Each entry followed by CR LF. Setting splits at CR LF, CR or LF.
  QString Text() const;
  void SetText(const QString &text);
  QString CommaText() const;
  void SetCommaText(const QString &text);
  QString DelimitedText() const;
  void SetDelimitedText(const QString &text);
  QStringList toQStringList() const;

  // Compares two texts the way this list does (CaseSensitive or not).
  int CompareStrings(const QString &a, const QString &b) const;

  QChar Delimiter = QLatin1Char(',');
  QChar QuoteChar = QLatin1Char('"');
  QChar NameValueSeparator = QLatin1Char('=');
  bool StrictDelimiter = false;
  bool CaseSensitive = false;
  TDuplicates Duplicates = dupIgnore;

 protected:
  struct Item {
    QString text;
    TObject *object = nullptr;
  };
  void checkIndex(int index) const;
  std::vector<Item> items_;

 private:
  bool sorted_ = false;
};
