// TStringList: texts with attached objects, and their text forms.
#include "platform/string_list.h"

#include "platform/ansi_codec.h"

#include <algorithm>

// Every indexed accessor calls this first. Valid indexes run from 0 to Count() - 1.
void TStringList::checkIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError(
        QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString &TStringList::Strings(int index) const {
  checkIndex(index);
  return items_[index].text;
}

void TStringList::SetStrings(int index, const QString &s) {
  checkIndex(index);
  items_[index].text = s;
}

TObject *TStringList::Objects(int index) const {
  checkIndex(index);
  return items_[index].object;
}

void TStringList::SetObjects(int index, TObject *object) {
  checkIndex(index);
  items_[index].object = object;
}

// When case matters, QString's code-unit order decides; otherwise compareTextAnsi decides.
// Sorting, Find, IndexOf and IndexOfName all compare through here.
int TStringList::CompareStrings(const QString &a, const QString &b) const {
  if (CaseSensitive)
    return a.compare(b);
  return compareTextAnsi(a, b);
}

int TStringList::AddObject(const QString &s, TObject *object) {
  int index = Count();
  // A sorted list inserts at the index Find answers, which keeps the order. Under dupAccept an
  // equal entry does not stop the insertion, and the new entry goes in front of the first equal
  // one.
  if (sorted_) {
    if (Find(s, index)) {
      if (Duplicates == dupIgnore)
        return index;
      if (Duplicates == dupError)
        throw EStringListError("String list does not allow duplicates");
    }
  }
  items_.insert(items_.begin() + index, Item{s, object});
  return index;
}

void TStringList::InsertObject(int index, const QString &s, TObject *object) {
  if (sorted_)
    throw EStringListError("Operation not allowed on sorted list");
  // An index equal to Count() appends. Any index outside 0 to Count() reaches checkIndex, which
  // throws.
  if (index < 0 || index > Count())
    checkIndex(index);
  items_.insert(items_.begin() + index, Item{s, object});
}

void TStringList::AddStrings(const TStringList &other) {
  // Each entry goes through AddObject, so this list's sorting and Duplicates rules apply. A
  // skipped duplicate also drops its object.
  for (const Item &item : other.items_)
    AddObject(item.text, item.object);
}

void TStringList::AddStrings(const QStringList &other) {
  for (const QString &s : other)
    Add(s);
}

// Only entries are taken over; Sorted, Duplicates, CaseSensitive and the delimiters stay this
// list's own.
void TStringList::Assign(const TStringList &other) {
  Clear();
  AddStrings(other);
}

void TStringList::Delete(int index) {
  checkIndex(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(int a, int b) {
  checkIndex(a);
  checkIndex(b);
  std::swap(items_[a], items_[b]);
}

void TStringList::Move(int from, int to) {
  if (from == to)
    return;
  checkIndex(from);
  checkIndex(to);
  // The target index counts in the list after the removal: Move(0, 2) on a, b, c takes out a and
  // inserts it at 2, giving b, c, a.
  Item item = items_[from];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

int TStringList::IndexOf(const QString &s) const {
  // A sorted list uses the binary search. An unsorted one scans from the front, so the first equal
  // entry wins.
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[i].text, s) == 0)
      return i;
  return -1;
}

int TStringList::IndexOfName(const QString &name) const {
  for (int i = 0; i < Count(); ++i) {
    // The name is the text before the first separator; an entry without a separator never matches.
    const qsizetype p = items_[i].text.indexOf(NameValueSeparator);
    if (p >= 0 && CompareStrings(items_[i].text.left(p), name) == 0)
      return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject *object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].object == object)
      return i;
  return -1;
}

bool TStringList::Find(const QString &s, int &index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  // Searching a, b, c for b: mid 1 compares equal, hi becomes 0 and lo becomes 1, so the loop ends
  // with index 1. Under dupAccept lo is not pinned, and the search keeps going left to the first
  // equal entry.
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(items_[mid].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != dupAccept)
          lo = mid;
      }
    }
  }
  // When nothing is equal, lo is the insertion index, or Count() when s sorts last.
  index = lo;
  return found;
}

void TStringList::SetSorted(bool sorted) {
  // Switching sorting on sorts the present entries once and keeps duplicates already there.
  // Switching it off leaves the order unchanged.
  if (sorted && !sorted_) {
    sorted_ = false;
    Sort();
  }
  sorted_ = sorted;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const Item &a, const Item &b) {
    return CompareStrings(a.text, b.text) < 0;
  });
}

void TStringList::CustomSort(const std::function<int(const TStringList &, int, int)> &compare) {
  // Sort a permutation so the callback sees indexes of the unsorted list.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return compare(*this, a, b) < 0; });
  // items_ is untouched until the swap, so the indexes the callback sees stay valid throughout the
  // sort.
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order)
    sorted.push_back(items_[i]);
  items_.swap(sorted);
}

QString TStringList::Names(int index) const {
  const QString &s = Strings(index);
  // For a=b=c the name is a and the value is b=c. An entry without a separator has an empty name
  // and an empty value.
  const qsizetype p = s.indexOf(NameValueSeparator);
  return p < 0 ? QString() : s.left(p);
}

QString TStringList::ValueFromIndex(int index) const {
  const QString &s = Strings(index);
  const qsizetype p = s.indexOf(NameValueSeparator);
  return p < 0 ? QString() : s.mid(p + 1);
}

QString TStringList::Values(const QString &name) const {
  const int i = IndexOfName(name);
  return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString &name, const QString &value) {
  const int i = IndexOfName(name);
  // An empty value removes the name. Otherwise the entry is rewritten in place or appended, so
  // SetValues("x", "1") turns x=0 into x=1.
  if (value.isEmpty()) {
    if (i >= 0)
      Delete(i);
    return;
  }
  const QString entry = name + NameValueSeparator + value;
  if (i < 0)
    Add(entry);
  else
    items_[i].text = entry;
}

// Every entry, the last one included, ends with CR LF, and an empty list gives an empty text.
QString TStringList::Text() const {
  QString out;
  for (const Item &item : items_)
    out += item.text + QLatin1String("\r\n");
  return out;
}

void TStringList::SetText(const QString &text) {
  Clear();
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    qsizetype p = start;
    while (p < n && text[p] != QLatin1Char('\r') && text[p] != QLatin1Char('\n'))
      ++p;
    Add(text.mid(start, p - start));
    // CR LF counts as one break but LF followed by CR counts as two, which yields an empty entry.
    // A break at the very end adds no entry.
    if (p < n && text[p] == QLatin1Char('\r'))
      ++p;
    if (p < n && text[p] == QLatin1Char('\n'))
      ++p;
    start = p;
  }
}

namespace {
QString quoted(const QString &s, QChar quote) {
  QString doubled = s;
  doubled.replace(quote, QString(2, quote));
  return quote + doubled + quote;
}
}  // namespace

QString TStringList::DelimitedText() const {
  // A lone empty entry is written as two quote characters, since an empty text would read back as
  // no entry at all.
  if (Count() == 1 && items_[0].text.isEmpty())
    return QString(2, QuoteChar);
  QStringList parts;
  for (const Item &item : items_) {
    bool needsQuotes = false;
    for (QChar c : item.text) {
      // An entry is quoted when it holds the quote character or the delimiter. Without
      // StrictDelimiter, any character up to the blank also forces quotes, so entries a and "b c"
      // give a,"b c".
      if (c == QuoteChar || c == Delimiter || (!StrictDelimiter && c.unicode() <= ' ')) {
        needsQuotes = true;
        break;
      }
    }
    parts << (needsQuotes ? quoted(item.text, QuoteChar) : item.text);
  }
  return parts.join(Delimiter);
}

void TStringList::SetDelimitedText(const QString &text) {
  Clear();
  const qsizetype n = text.size();
  qsizetype p = 0;
  auto isBlank = [&](qsizetype i) {
    // Codes 1 to 32 count as blanks; NUL does not.
    return i < n && text[i].unicode() >= 1 && text[i].unicode() <= ' ';
  };
  if (!StrictDelimiter)
    while (isBlank(p))
      ++p;
  while (p < n) {
    QString s;
    if (text[p] == QuoteChar) {
      ++p;
      while (p < n) {
        if (text[p] == QuoteChar) {
          // A doubled quote reads as one quote character. A quote that is never closed takes the
          // rest of the text.
          if (p + 1 < n && text[p + 1] == QuoteChar) {
            s += QuoteChar;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text[p++];
      }
    } else {
      const qsizetype start = p;
      // Without StrictDelimiter a blank also ends an unquoted entry, so "a b" reads as two
      // entries.
      while (p < n && text[p] != Delimiter && (StrictDelimiter || text[p].unicode() > ' '))
        ++p;
      s = text.mid(start, p - start);
    }
    Add(s);
    if (!StrictDelimiter)
      while (isBlank(p))
        ++p;
    if (p < n && text[p] == Delimiter) {
      // A delimiter as the last character stands for an empty last entry, which the loop would
      // otherwise never reach.
      if (p + 1 == n)
        Add(QString());
      do
        ++p;
      while (!StrictDelimiter && isBlank(p));
    }
  }
}

QString TStringList::CommaText() const {
  // The comma settings go on a copy, so this list's own Delimiter, QuoteChar and StrictDelimiter
  // stay as they are.
  TStringList copy;
  copy.AddStrings(*this);
  copy.Delimiter = QLatin1Char(',');
  copy.QuoteChar = QLatin1Char('"');
  copy.StrictDelimiter = false;
  return copy.DelimitedText();
}

void TStringList::SetCommaText(const QString &text) {
  const QChar d = Delimiter, q = QuoteChar;
  const bool strict = StrictDelimiter;
  Delimiter = QLatin1Char(',');
  QuoteChar = QLatin1Char('"');
  StrictDelimiter = false;
  SetDelimitedText(text);
  Delimiter = d;
  QuoteChar = q;
  StrictDelimiter = strict;
}

QStringList TStringList::toQStringList() const {
  QStringList out;
  out.reserve(Count());
  for (const Item &item : items_)
    out << item.text;
  return out;
}
