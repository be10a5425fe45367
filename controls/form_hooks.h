// What the controls ask of the standard form they stand on. The standard
// form implements it; a control finds it through the window it lies in
// (FindParentForm) and does nothing on any other window.
#pragma once

#include <Qt>

class QObject;
class QWidget;
class TnmqPanel;
class TnmqScrollBox;

class TnmqStdFormHooks {
 public:
  virtual ~TnmqStdFormHooks() = default;
  // Suspends painting of the form; True when granted.
  virtual bool LockUpdate() = 0;
  virtual void UnlockUpdate() = 0;
  // The form's refresh of its detail pages for a page index.
  virtual int DoRefreshDetailsPages(int page) = 0;
  virtual void PanelClicked(TnmqPanel *panel, Qt::MouseButton button) = 0;
  virtual void ScrollBoxClicked(TnmqScrollBox *scrollBox, Qt::MouseButton button) = 0;
  // The form's connection (SetFormConnection); null clears it.
  virtual void SetFormConnectionObject(QObject *connection) = 0;
};

// The standard form the control stands on, else null.
TnmqStdFormHooks *stdFormHooksOf(const QWidget *control);
