// Page switching by accelerator and the page refresh on change.
#include "controls/page_control.h"

#include <QKeyEvent>

#include "controls/form_hooks.h"

namespace {

// The accelerator of a caption: the character after a single "&".
QChar accelerator(const QString &caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return QChar();
}

}  // namespace

TnmqPageControl::TnmqPageControl(QWidget *parent) : QTabWidget(parent) {
  connect(this, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
}

bool TnmqPageControl::DialogChar(QChar letter, bool alt) {
  if (!alt) return false;
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i) || accelerator(tabText(i)) != letter.toUpper()) continue;
    if (isTabEnabled(i)) setCurrentIndex(i);
    return true;
  }
  return false;
}

void TnmqPageControl::keyPressEvent(QKeyEvent *event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (!event->text().isEmpty() && DialogChar(event->text().at(0), alt)) return;
  if (alt && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z &&
      DialogChar(QChar(u'A' + (event->key() - Qt::Key_A)), true))
    return;
  QTabWidget::keyPressEvent(event);
}

int TnmqPageControl::RefreshPage(bool) {
  TnmqStdFormHooks *form = stdFormHooksOf(this);
  return form ? form->DoRefreshDetailsPages(currentIndex()) : -1;
}

void TnmqPageControl::SetFlatButtons(bool flat) { setDocumentMode(flat && tabPosition() == QTabWidget::North); }

void TnmqPageControl::pageChanged() {
  TnmqStdFormHooks *form = stdFormHooksOf(this);
  if (form) form->LockUpdate();
  if (OnChange) OnChange(this);
  if (UsePageSave) RefreshPage(false);
  if (form) form->UnlockUpdate();
}
