// The root of the form family: TnmqCustomForm and TnmqForm. Forms are
// dialogs so that a modal run can go through the message-output object;
// each class carries Q_OBJECT, so its class name (metaObject) is the name
// under which the form opening finds and caches it.
#pragma once

#include <QDialog>

// Selects the container constructor: TfrmX(CreateContainer, owner).
struct TnmqContainerCreation {
  explicit constexpr TnmqContainerCreation() = default;
};
inline constexpr TnmqContainerCreation CreateContainer{};

class TnmqCustomForm : public QDialog {
  Q_OBJECT

 public:
  // Create: the form with its owner, which frees it; each class builds its
  // own components in its constructor.
  explicit TnmqCustomForm(QWidget *owner = nullptr);
  // CreateContainer: constructs exactly as Create. The form opening takes
  // it for forms of style "0" (container).
  TnmqCustomForm(TnmqContainerCreation, QWidget *owner);
};

class TnmqForm : public TnmqCustomForm {
  Q_OBJECT

 public:
  using TnmqCustomForm::TnmqCustomForm;
};
