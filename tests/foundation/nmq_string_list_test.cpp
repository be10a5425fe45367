// TnmqStringList: ownership of attached objects and removal of blank lines.
#include "foundation/nmq_string_list.h"

#include <gtest/gtest.h>

#include "platform/tobject.h"

namespace {

// Counts its own destruction, so a test sees every free.
class Counted : public TObject {
 public:
  explicit Counted(int *freed) : freed_(freed) {}
  ~Counted() override { ++*freed_; }

 private:
  int *freed_;
};

}  // namespace

// Five objects go in at indices 0 to 4 and the objectless entry at index 5, so the count is 6.
// Delete(1) frees one object and leaves 5 entries, which moves the objectless entry to index 4.
// Deleting it frees nothing. Clear frees the remaining four, giving 5. The two objects added
// afterwards are freed only when the list is destroyed, giving 7.
TEST(NmqStringList, OwnedObjectsAreFreedOnceByDeleteClearAndDestruction) {
  int freed = 0;
  {
    TnmqStringList list;
    list.OwnsObjects = true;
    for (int i = 0; i < 5; ++i) list.AddObject(QString::number(i), new Counted(&freed));
    list.Add("no object");
    list.Delete(1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.Count(), 5);
    list.Delete(4);  // an entry without an object
    EXPECT_EQ(freed, 1);
    list.Clear();
    EXPECT_EQ(freed, 5);
    EXPECT_EQ(list.Count(), 0);
    list.AddObject("again", new Counted(&freed));
    list.AddObject("more", new Counted(&freed));
  }
  EXPECT_EQ(freed, 7);
}

TEST(NmqStringList, WithoutOwnershipNothingIsFreed) {
  int freed = 0;
  // a and b live on the stack, so a list without OwnsObjects must never delete them. Re-adding b
  // after Clear checks that the second attachment is not freed either.
  Counted a(&freed), b(&freed);
  {
    TnmqStringList list;
    list.AddObject("a", &a);
    list.AddObject("b", &b);
    list.Delete(0);
    list.Clear();
    list.AddObject("b", &b);
  }
  EXPECT_EQ(freed, 0);
}

TEST(NmqStringList, DeleteOfBadIndexRaisesAndFreesNothing) {
  int freed = 0;
  TnmqStringList list;
  list.OwnsObjects = true;
  list.AddObject("a", new Counted(&freed));
  // The list holds only index 0, so index 1 is out of range. The exception must leave the one
  // owned object alive.
  EXPECT_THROW(list.Delete(1), EStringListError);
  EXPECT_EQ(freed, 0);
}

TEST(NmqStringList, DeleteEmptyLinesRemovesBlankEntriesInARow) {
  int freed = 0;
  TnmqStringList list;
  list.OwnsObjects = true;
  // SetText splits at CRLF into lines that include an empty line and a tab-and-space line. The
  // object on index 1 sits on a blank line, so DeleteEmptyLines frees it. The added " " shows that
  // whitespace-only lines count as blank too.
  list.SetText("a\r\n\r\n \t\r\nb\r\n\r\n");
  list.SetObjects(1, new Counted(&freed));
  list.Add(" ");
  list.DeleteEmptyLines();
  EXPECT_EQ(list.Text(), "a\r\nb\r\n");
  EXPECT_EQ(freed, 1);
}
