// The two styles of a lookup edit: the selection dialog as a modal window,
// or its grid as the edit's drop-down list (the name is spelled so); and
// what a drop-down edit offers the dialog whose grid it shows.
#pragma once

enum TMatchStyle { mtstyl_MatchDialog, mtstyl_DrownDown };

// The dialog closes the edit's list by accepting (click, double click,
// Enter) or by cancelling (Escape).
class TMatchDropDownHost {
 public:
  virtual ~TMatchDropDownHost() = default;
  virtual void CloseDropDown(bool accept) = 0;
};
