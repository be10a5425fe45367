// The root form classes: both constructors build the same form.
#include "forms/custom_form.h"

TnmqCustomForm::TnmqCustomForm(QWidget *owner) : QDialog(owner) {}

TnmqCustomForm::TnmqCustomForm(TnmqContainerCreation, QWidget *owner) : TnmqCustomForm(owner) {}
