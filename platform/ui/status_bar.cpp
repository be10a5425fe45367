// The status bar's panels: labels of fixed width in a row, each showing
// its text shortened in the middle where it does not fit.
#include "platform/ui/status_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace {

const char kFullText[] = "nmqPanelText";

// Shows the panel's text whole where it fits, else shortened in the middle
// ("/tmp/…/syncomat.db"), with the whole text as the panel's tooltip.
void showText(QLabel *panel) {
  const QString text = panel->property(kFullText).toString();
  const int room = panel->contentsRect().width() - 2 * panel->margin() - 4;
  const QString shown = panel->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, room));
  panel->setText(shown);
  panel->setToolTip(shown == text ? QString() : text);
}

class Panel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void resizeEvent(QResizeEvent *event) override {
    QLabel::resizeEvent(event);
    showText(this);
  }
};

}  // namespace

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  setFixedHeight(19);
}

void TStatusBar::SetPanelWidths(const QList<int> &widths) {
  qDeleteAll(panels_);
  panels_.clear();
  auto *row = static_cast<QHBoxLayout *>(layout());
  for (int width : widths) {
    auto *panel = new Panel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedWidth(qMax(0, width));
    row->insertWidget(int(panels_.size()), panel);
    panels_.append(panel);
  }
}

int TStatusBar::PanelWidth(int index) const {
  return index >= 0 && index < panels_.size() ? panels_[index]->width() : 0;
}

void TStatusBar::SetPanelWidth(int index, int width) {
  if (index >= 0 && index < panels_.size()) panels_[index]->setFixedWidth(qMax(0, width));
}

QString TStatusBar::PanelText(int index) const {
  return index >= 0 && index < panels_.size() ? panels_[index]->property(kFullText).toString() : QString();
}

void TStatusBar::SetPanelText(int index, const QString &text) {
  if (index < 0 || index >= panels_.size()) return;
  panels_[index]->setProperty(kFullText, text);
  showText(panels_[index]);
}

int TStatusBar::PanelAt(int x) const {
  int left = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    left += panels_[i]->width();
    if (x < left) return i;
  }
  return -1;
}
