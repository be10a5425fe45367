// TnmqStringList: ownership of attached objects and removal of blank lines.
#include "foundation/nmq_string_list.h"

#include "foundation/small_text_routines.h"
#include "platform/tobject.h"

// Calls this class's Clear (not a descendant's, which is gone by now), so
// owned objects never outlive the list.
TnmqStringList::~TnmqStringList() { TnmqStringList::Clear(); }

void TnmqStringList::Clear() {
  if (OwnsObjects) {
    for (Item &item : items_) {
      TObject *doomed = item.object;
      item.object = nullptr;
      delete doomed;
    }
  }
  TStringList::Clear();
}

void TnmqStringList::Delete(int index) {
  if (OwnsObjects) {
    checkIndex(index);
    TObject *doomed = items_[index].object;
    items_[index].object = nullptr;
    delete doomed;
  }
  TStringList::Delete(index);
}

void TnmqStringList::DeleteEmptyLines() {
  int i = 0;
  while (i < Count()) {
    if (isEmpty(Strings(i)))
      Delete(i);
    else
      ++i;
  }
}
