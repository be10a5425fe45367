// Fast position search and occurrence count. Without case, both texts are
// folded once through the code page's upper-case mapping (which keeps their
// lengths), so positions in the folded texts are positions in the originals.
#include "platform/fast_search.h"

#include "platform/ansi_codec.h"

namespace {

struct SearchPair {
  QString sub;
  QString text;
};

SearchPair prepare(const QString &sub, const QString &text, bool caseSensitive) {
  if (caseSensitive) return {sub, text};
  return {ansiUpperCase(sub), ansiUpperCase(text)};
}

int searchForward(const SearchPair &p, int start) {
  if (start < 1) start = 1;
  if (p.sub.size() > p.text.size() - start + 1) return 0;
  return static_cast<int>(p.text.indexOf(p.sub, start - 1)) + 1;
}

int searchBackward(const SearchPair &p, int start) {
  const int last = static_cast<int>(p.text.size() - p.sub.size()) + 1;
  if (last < 1) return 0;
  if (start < 1 || start > last) start = last;
  return static_cast<int>(p.text.lastIndexOf(p.sub, start - 1)) + 1;
}

}  // namespace

int fastPos(const QString &sub, const QString &text, bool caseSensitive, int start,
            bool forward) {
  if (sub.isEmpty() || sub.size() > text.size()) return 0;
  const SearchPair pair = prepare(sub, text, caseSensitive);
  return forward ? searchForward(pair, start) : searchBackward(pair, start);
}

int fastCount(const QString &sub, const QString &text, bool caseSensitive) {
  if (sub.isEmpty()) return 0;
  const SearchPair pair = prepare(sub, text, caseSensitive);
  int count = 0;
  for (qsizetype at = pair.text.indexOf(pair.sub); at >= 0;
       at = pair.text.indexOf(pair.sub, at + pair.sub.size()))
    ++count;
  return count;
}
