// TQtProgressBar and TQtLabel.
#include "forms/progress_controls_qt.h"

#include <QLabel>
#include <QProgressBar>

int TQtProgressBar::Min() const { return bar_.minimum(); }
int TQtProgressBar::Max() const { return bar_.maximum(); }
void TQtProgressBar::SetMax(int value) { bar_.setMaximum(value); }
int TQtProgressBar::Position() const { return bar_.value(); }
void TQtProgressBar::SetPosition(int value) { bar_.setValue(value); }
// The new value is clamped to the maximum. For example, value 9 with step 5 and maximum 10 gives
// 10.
void TQtProgressBar::StepIt() {
  const int from = qMax(bar_.value(), bar_.minimum());  // a fresh bar holds minimum - 1
  bar_.setValue(qMin(from + step_, bar_.maximum()));
}
void TQtProgressBar::SetHint(const QString &text) { bar_.setToolTip(text); }

QString TQtLabel::Caption() const { return label_.text(); }
void TQtLabel::SetCaption(const QString &text) { label_.setText(text); }
