// The progress dialog's window: components by name, layouts of the level
// kinds, and the windows each level disables while it runs.
#include "forms/progress_dialog_view.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>

#include "foundation/message_output.h"
#include "platform/ui_service.h"

namespace {

// Every layout keeps this width; only the height changes.
constexpr int clientWidth = 314;
constexpr int fullHeight = 145;

template <typename W>
W *named(QWidget *parent, const char *name) {
  auto *widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry) {
  QLabel *result = named<QLabel>(parent, name);
  result->setText(text);
  result->setGeometry(geometry);
  return result;
}

}  // namespace

TProgressDialogView::TProgressDialogView(TfrmProgressDlg &model) : model_(model) { build(); }

// Re-enables each level's windows, from the top level down, before deleting the dialog.
TProgressDialogView::~TProgressDialogView() {
  for (int i = int(disabled_.size()) - 1; i >= 0; --i) enableWindows(i);
  delete window_;
}

void TProgressDialogView::build() {
  // The dialog has no parent and is not modal. Without a close-button hint, it shows only a title.
  window_ = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window_->setObjectName(QStringLiteral("frmProgressDlg"));
  window_->setModal(false);
  window_->setWindowTitle(QStringLiteral("Bitte warten..."));
  window_->setFont(QFont(QStringLiteral("Tahoma"), 8));
  window_->setFixedSize(clientWidth, fullHeight);
  labelMessage_ = label(window_, "labelMessage", QStringLiteral("Daten werden aktualisiert..."),
                        QRect(8, 4, 298, 60));
  labelMessage_->setWordWrap(true);
  labelMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  progressBar1_ = named<QProgressBar>(window_, "ProgressBar1");
  progressBar1_->setGeometry(8, 66, 250, 16);
  progressBar1_->setTextVisible(false);
  labelProz1_ = label(window_, "LabelProz1", QStringLiteral("0 %"), QRect(264, 66, 42, 16));
  labelPos_ = label(window_, "LabelPos", QStringLiteral("0/0"), QRect(110, 90, 110, 16));
  labelTime_ = label(window_, "labelTime", QStringLiteral("00:00:00"), QRect(8, 90, 60, 16));
  labelTime1_ = label(window_, "LabelTime1", QString(), QRect(8, 108, 60, 16));
  labelTime1_->hide();
  progressBar2_ = named<QProgressBar>(window_, "ProgressBar2");
  progressBar2_->setGeometry(8, 48, 250, 12);
  progressBar2_->setTextVisible(false);
  progressBar2_->hide();
  labelProz2_ = label(window_, "labelProz2", QStringLiteral("0 %"), QRect(264, 46, 42, 16));
  QFont bold = labelProz2_->font();
  bold.setBold(true);
  labelProz2_->setFont(bold);
  labelProz2_->hide();
  btnCancel_ = named<QPushButton>(window_, "btnCancel");
  btnCancel_->setText(QStringLiteral("Abbrechen"));
  btnCancel_->setGeometry(230, 90, 76, 24);
  QObject::connect(btnCancel_, &QPushButton::clicked, window_, [this] { model_.RequestCancel(); });
  // Covers the row of the main bar. It is shown instead of the bar when the level has no maximum.
  labelProgress_ = label(window_, "labelProgress", QStringLiteral("Datenabfrage wird ausgeführt..."),
                         QRect(10, 66, clientWidth - 18, 22));
  labelProgress_->setFont(bold);
  labelProgress_->setAlignment(Qt::AlignCenter);
  labelProgress_->setStyleSheet(QStringLiteral("background-color: green; color: white;"));
  labelProgress_->hide();
}

// Each call pushes one list, one per level. QPointer lets windows destroyed in the meantime be
// skipped when the list is re-enabled.
void TProgressDialogView::disableOtherWindows() {
  std::vector<QPointer<QWidget>> list;
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (widget == window_ || !widget->isVisible() || !widget->isEnabled()) continue;
    widget->setEnabled(false);  // the dialog itself stays usable for Cancel
    list.emplace_back(widget);
  }
  disabled_.push_back(std::move(list));
}

// Re-enables only the list at level, then drops it along with any after it. For example, with
// lists 0 and 1, closing the second level passes 1, enables list 1, and leaves size 1.
void TProgressDialogView::enableWindows(int level) {
  if (level < 0 || level >= int(disabled_.size())) return;
  for (const QPointer<QWidget> &widget : disabled_[size_t(level)])
    if (widget) widget->setEnabled(true);
  disabled_.resize(size_t(level));
}

// maximum < 0 marks a level that shows only a message. The message gets 80 pixels when it is big;
// otherwise 43 with a second bar, or 60.
void TProgressDialogView::applyLayout(const TfrmProgressDlg &dialog) {
  const TfrmProgressDlg::Level &level = dialog.Current();
  const bool messageOnly = level.maximum < 0;
  const bool secondBar = dialog.SecondBarActive();
  int height = fullHeight;
  if (messageOnly && level.bigMessage) {
    labelMessage_->setFixedHeight(80);
  } else {
    labelMessage_->setFixedHeight(secondBar ? 43 : 60);
    // Compact shrinks the window to the Cancel button's bottom plus 8. The button spans 90 to 113,
    // so the height is 121.
    if (level.compact) height = btnCancel_->geometry().bottom() + 8;
  }
  window_->setFixedSize(clientWidth, height);
  const bool barShown = !messageOnly && !dialog.NoMaximum() && !dialog.MainBarHidden();
  progressBar1_->setVisible(barShown);
  labelProz1_->setVisible(barShown);
  labelPos_->setVisible(!messageOnly && !dialog.NoMaximum());
  labelTime_->setVisible(!(messageOnly && level.bigMessage) && !dialog.NoMaximum());
  labelProgress_->setVisible(!messageOnly && dialog.NoMaximum());
  progressBar2_->setVisible(secondBar);
  labelProz2_->setVisible(secondBar);
  btnCancel_->setEnabled(dialog.CancelEnabled());
  labelMessage_->setText(level.message);
}

void TProgressDialogView::LevelOpened(const TfrmProgressDlg &dialog) {
  // Only the first level sets the title.
  if (dialog.LevelCount() == 1) window_->setWindowTitle(dialog.Caption());
  applyLayout(dialog);
  labelTime_->setText(QStringLiteral("00:00:00"));
  labelProz1_->setText(QStringLiteral("0 %"));
  labelPos_->setText(QStringLiteral("0/0"));
  if (!window_->isVisible()) uiService().showModeless(*window_);
  disableOtherWindows();
  // Each level pushes one override cursor, which LevelClosed pops, so the pushes and pops stay
  // balanced.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
}

void TProgressDialogView::LevelClosed(const TfrmProgressDlg &dialog) {
  QApplication::restoreOverrideCursor();
  enableWindows(dialog.LevelCount());
  if (dialog.LevelCount() == 0) {
    window_->hide();
    return;
  }
  applyLayout(dialog);
}

void TProgressDialogView::Refresh(const TfrmProgressDlg &dialog) {
  if (dialog.LevelCount() == 0) return;
  window_->setWindowTitle(dialog.Caption());
  const TfrmProgressDlg::Level &level = dialog.Current();
  // The main bar is updated only when the maximum is positive.
  if (level.maximum > 0 && !dialog.NoMaximum()) {
    progressBar1_->setMaximum(level.maximum);
    progressBar1_->setValue(level.position);
  }
  // A level that gains a maximum after a message-only layout gets its layout applied again, which
  // brings the bar back.
  if (!dialog.NoMaximum() && level.maximum >= 0 && !progressBar1_->isVisible() &&
      !dialog.MainBarHidden())
    applyLayout(dialog);
  const QString elapsed = dialog.ElapsedText();
  labelTime_->setText(elapsed);
  // The percentage and position texts also update at the final position, so 100 % appears even
  // within the same second.
  if (elapsed != lastElapsed_ || level.position == level.maximum) {
    lastElapsed_ = elapsed;  // the texts follow at most once a second
    labelProz1_->setText(dialog.PercentText());
    labelPos_->setText(dialog.PositionText());
    if (labelTime1_->isVisible())
      labelTime1_->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
  }
  if (dialog.SecondBarActive()) {
    progressBar2_->setMaximum(dialog.CountMax());
    progressBar2_->setValue(qMin(dialog.CountPosition(), dialog.CountMax()));
    labelProz2_->setText(dialog.CountPercentText());
    // When the main bar is hidden, the position label shows the second counter.
    if (dialog.MainBarHidden())
      labelPos_->setText(QString::number(dialog.CountPosition()) + QLatin1Char('/') +
                         QString::number(dialog.CountMax()));
  }
}

void TProgressDialogView::MessageChanged(const TfrmProgressDlg &dialog) {
  labelMessage_->setText(dialog.Current().message);
}

void TProgressDialogView::SetCancelEnabled(bool enabled) { btnCancel_->setEnabled(enabled); }

void TProgressDialogView::ProcessMessages() { QCoreApplication::processEvents(); }

bool TProgressDialogView::ConfirmCancel() {
  return askYesNo(QStringLiteral("Wollen Sie den Vorgang abbrechen?"));
}

// Every progress dialog model created from now on gets this Qt view.
void installQtProgressView() {
  setProgressViewFactory(
      [](TfrmProgressDlg &model) { return std::make_unique<TProgressDialogView>(model); });
}
