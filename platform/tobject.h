// Root of objects that a list or an owner may free through a base pointer
// (the objects attached to string-list entries, filter items, ...).
#pragma once

class TObject {
 public:
  virtual ~TObject() = default;
};
