// TnmqStringList: the framework's string list, which can own the objects
// attached to its entries.
#pragma once

#include "platform/string_list.h"

class TnmqStringList : public TStringList {
 public:
  TnmqStringList() = default;
  // Frees the owned objects (through Clear) when OwnsObjects is set.
  ~TnmqStringList() override;

  // With OwnsObjects: every attached object is freed before the entries go.
  void Clear() override;
  // With OwnsObjects: the entry's object is freed before the entry goes.
  void Delete(int index) override;
  // Deletes every blank entry (isEmpty).
  void DeleteEmptyLines();

  // While true, the list owns (and frees) the objects attached to entries.
  bool OwnsObjects = false;
};
