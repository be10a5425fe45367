// The headless progress view's lines.
#include "foundation/progress_headless_view.h"

#include "foundation/message_output.h"

namespace {
// Minimum gap in milliseconds between two position lines; Refresh drops any changed position that
// arrives sooner.
constexpr int positionIntervalMs = 1000;
}

TProgressHeadlessView::TProgressHeadlessView(Sink sink) : sink_(std::move(sink)) {}

// The sink is checked on every line, so a view built without one writes each line through
// LogDebugLine.
void TProgressHeadlessView::emitLine(const QString &line) const {
  if (sink_)
    sink_(line);
  else
    LogDebugLine(line);
}

void TProgressHeadlessView::LevelOpened(const TfrmProgressDlg &dialog) {
  emitLine(QStringLiteral("Beginn: ") + dialog.Caption() + QStringLiteral(": ") +
           dialog.Current().message);
}

void TProgressHeadlessView::LevelClosed(const TfrmProgressDlg &dialog) {
  emitLine(QStringLiteral("Ende: ") + dialog.Caption());
}

void TProgressHeadlessView::MessageChanged(const TfrmProgressDlg &dialog) {
  emitLine(dialog.Current().message);
}

void TProgressHeadlessView::Refresh(const TfrmProgressDlg &dialog) {
  // With no level open there is no caption or position to report, so nothing is written.
  if (dialog.LevelCount() == 0) return;
  QString position = dialog.PositionText();
  if (dialog.SecondBarActive())
    position += QStringLiteral(" (") + QString::number(dialog.CountPosition()) +
                QLatin1Char('/') + QString::number(dialog.CountMax()) + QLatin1Char(')');
  // An empty position writes nothing, and neither does a position equal to the last one written,
  // so a steady position never repeats.
  if (position.isEmpty() || position == lastPosition_) return;
  // The timer is invalid until the first line, so the first position always passes. A dropped
  // position is not stored: "2" dropped at 400 ms is still written at a Refresh at 1200 ms.
  if (sincePosition_.isValid() && sincePosition_.elapsed() < positionIntervalMs) return;
  // The timer restarts only when a line is actually written, so the interval is measured between
  // written lines.
  sincePosition_.start();
  lastPosition_ = position;
  emitLine(dialog.Caption() + QStringLiteral(": ") + position + QLatin1Char(' ') +
           dialog.PercentText());
}
