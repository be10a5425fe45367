// A push button carrying its component name, as every form's code finds it.
#pragma once

class QPushButton;
class QString;
class QWidget;

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent);
