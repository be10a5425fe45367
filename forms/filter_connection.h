// The filter connection: links each dynamic control of the filter dialog
// to the criterion it feeds and copies the control's values into that
// criterion whenever the control reports a change. Nothing flows back.
#pragma once

#include <memory>
#include <vector>

#include "platform/tobject.h"

class TDynamicControl;
class TFilterCriteria;
class TFilterModel;

struct TFilterControlLink : public TObject {
  TFilterCriteria *Criterion = nullptr;  // not owned
  TDynamicControl *Control = nullptr;    // not owned
};

class TFilterConnection : public TObject {
 public:
  explicit TFilterConnection(TFilterModel *model) : Model(model) {}

  std::vector<std::unique_ptr<TFilterControlLink>> Links;
  TFilterModel *Model;

  // The new link's index; -1 (nothing added) when either is null.
  int Link(TFilterCriteria *criterion, TDynamicControl *control);
  // The first link of the control, or null.
  TFilterControlLink *FindLink(const TDynamicControl *control) const;
  // The change handler: copies the control's visibility and values into
  // its linked criterion; nothing for a control without link.
  void ControlChanged(TDynamicControl *sender);
};
