// TnmqPageControl: pages with Alt+letter switching, and on every change of
// the active page the standard form's display lock and, with UsePageSave,
// the form's refresh of the new page.
#pragma once

#include <QTabWidget>
#include <functional>

class TnmqPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TnmqPageControl(QWidget *parent = nullptr);

  bool UsePageSave = false;
  // The form's change handler (OnChange), run inside the display lock.
  std::function<void(TnmqPageControl *sender)> OnChange;

  // A dialog character: with Alt, switches to the first visible page whose
  // caption has the letter as accelerator and answers True; otherwise
  // False (the letter is left to others).
  bool DialogChar(QChar letter, bool alt);
  // The standard form's refresh of its detail pages for the active page;
  // -1 when the control stands on no standard form. Every call refreshes.
  int RefreshPage(bool force);
  // Tabs as flat buttons, or as tabs.
  void SetFlatButtons(bool flat);
  bool FlatButtons() const { return documentMode(); }

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void pageChanged();
};
