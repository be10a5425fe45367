// Running numbers written one record at a time by a command (a move, a
// renumbering, the shift that makes room for a pasted copy). Each write is
// posted and remembered, so that a post that is refused or raises takes
// back what the command began: the records keep their order and numbers.
#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "platform/variant.h"

class TnmqDatasource;

class TRunningNumberWrites {
 public:
  TRunningNumberWrites(TnmqDatasource &ds, const QString &keyField, const QString &numberField)
      : ds_(ds), keyField_(keyField), numberField_(numberField) {}

  // Writes number into the current record and posts it (nothing when it
  // holds it already). A refused post cancels the record's edit, takes
  // back the earlier writes and answers false; a post that raises does the
  // same and raises on.
  bool Write(int number);
  // Takes back the writes so far, newest first, and forgets them.
  void Undo();
  // Cancels the current record's insert or edit, then Undo: for a step of
  // the command that is no running number (a pasted copy's post).
  void Abandon();

 private:
  TnmqDatasource &ds_;
  QString keyField_, numberField_;
  std::vector<std::pair<Variant, int>> written_;  // key and number before
};
