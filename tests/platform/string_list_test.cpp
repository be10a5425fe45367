// TStringList: sorted lists, name=value entries and the text forms.
#include "platform/string_list.h"

#include <gtest/gtest.h>

// Adding "a" to a sorted list that holds "A" returns 0, the existing entry's index, because the
// list's comparison ignores case. With dupError the duplicate throws, and Insert into the sorted
// list throws too.
TEST(StringList, SortedListIgnoresDuplicatesAndFinds) {
  TStringList l;
  l.SetSorted(true);
  l.Add("b");
  l.Add("A");
  EXPECT_EQ(l.Add("a"), 0);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l[0], "A");
  EXPECT_EQ(l.IndexOf("B"), 1);
  l.Duplicates = dupError;
  EXPECT_THROW(l.Add("b"), EStringListError);
  EXPECT_THROW(l.Insert(0, "x"), EStringListError);
}

// SetText splits at CRLF, LF and a lone CR, and Values splits at the first "=" with
// case-insensitive names. SetValues with an empty value removes the entry, an unknown name appends
// it, and Text ends every line with CRLF.
TEST(StringList, NameValueEntries) {
  TStringList l;
  l.SetText("a=1\r\nB=2=3\nc\r");
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Values("b"), "2=3");
  EXPECT_EQ(l.Names(2), "");
  l.SetValues("a", "");
  l.SetValues("d", "4");
  EXPECT_EQ(l.Text(), "B=2=3\r\nc\r\nd=4\r\n");
  EXPECT_THROW(l.Strings(3), EStringListError);
}

// Unless strict, spaces split entries as commas do. Quotes keep a delimiter inside an entry, ""
// stands for one quote, and a trailing comma gives an empty last entry.
TEST(StringList, DelimitedTextForms) {
  struct Case { const char *in; const char *joined; int count; };
  const Case cases[] = {
      {"a,b c,\"d,e\"", "a,b,c,\"d,e\"", 4},
      {" a , \"x\"\"y\" ,", "a,\"x\"\"y\",", 3},
      {"", "", 0},
  };
  for (const Case &c : cases) {
    TStringList l;
    l.SetCommaText(c.in);
    EXPECT_EQ(l.Count(), c.count) << c.in;
    EXPECT_EQ(l.CommaText(), c.joined) << c.in;
  }
  TStringList strict;
  strict.Delimiter = ';';
  strict.StrictDelimiter = true;
  strict.SetDelimitedText("a b;c");
  EXPECT_EQ(strict.Count(), 2);
  EXPECT_EQ(strict[0], "a b");
}
