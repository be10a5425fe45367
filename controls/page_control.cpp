// The page control: its drawn tabs, page switching by accelerator and the
// page refresh on change.
#include "controls/page_control.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include "controls/form_hooks.h"
#include "platform/image_list.h"
#include "platform/ui/tcolor.h"

namespace {

// The accelerator of a caption: the character after a single "&".
QChar accelerator(const QString &caption) {
  // The loop stops one short of the end, so a trailing "&" has no accelerator. "&&" is a literal
  // ampersand and both characters are skipped. Example: "Daten && &Adressen" gives 'A'; without
  // any accelerator a null QChar is returned.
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

// The tab row: the style draws each tab's shape, the control its inside.
class TnmqPageTabBar : public QTabBar {
 public:
  explicit TnmqPageTabBar(TnmqPageControl *pages) : QTabBar(pages), pages_(pages) {}

 protected:
  QSize tabSizeHint(int index) const override {
    QSize size = QTabBar::tabSizeHint(index);
    // Every "&" is removed before measuring. The width is 2 + image + text + 2 + 8 pixels, and the
    // style's own hint is kept when it is wider.
    const int text = fontMetrics().horizontalAdvance(QString(tabText(index)).remove(u'&'));
    size.setWidth(std::max(size.width(), 2 + imageWidth(index) + text + 2 + 8));
    return size;
  }

  // Text and icon are cleared so the style draws only the tab's frame; drawTab paints everything
  // inside it. Hidden tabs are skipped.
  void paintEvent(QPaintEvent *) override {
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
      if (!isTabVisible(i)) continue;
      QStyleOptionTab shape;
      initStyleOption(&shape, i);
      shape.text.clear();
      shape.icon = QIcon();
      painter.drawControl(QStyle::CE_TabBarTabShape, shape);
      // Inside the shape's border, so the active tab stays joined to its page.
      drawTab(painter, i, tabRect(i).adjusted(2, 2, -2, -1), i == currentIndex());
    }
  }

 private:
  // An index outside Images, or no Images at all, counts as no image (width 0); otherwise the
  // image width plus a 4-pixel gap.
  int imageWidth(int index) const {
    const int image = pages_->TabImageIndex(index);
    return image >= 0 && pages_->Images && image < pages_->Images->Count() ? pages_->Images->Width() + 4 : 0;
  }

  // Inactive tabs use the button face and window text. The current tab uses the active-caption
  // colours with focus and the inactive-caption colours without it. A disabled tab, or a page not
  // enabled relative to the control, gets grey text.
  void drawTab(QPainter &painter, int index, const QRect &rect, bool active) {
    QColor brush = toQColor(clBtnFace), text = toQColor(clWindowText);
    if (active && pages_->ShowsActiveColours()) {
      brush = toQColor(clActiveCaption);
      text = toQColor(clCaptionText);
    } else if (active) {
      brush = toQColor(clInactiveCaption);
      text = toQColor(clInactiveCaptionText);
    }
    const QWidget *page = pages_->widget(index);
    const bool enabled = isTabEnabled(index) && (!page || page->isEnabledTo(pages_));
    if (!enabled) text = toQColor(clGrayText);
    // With a form handler there is no fill and no image; the caption is drawn centred over
    // whatever the handler painted.
    if (pages_->OnDrawTab) {
      pages_->OnDrawTab(pages_, painter, index, rect, active);
      painter.setPen(text);
      painter.drawText(rect, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(index));
      return;
    }
    painter.fillRect(rect, brush);
    QRect textArea = rect;
    QPixmap image;
    // If the bitmap cannot be fetched, the text keeps the full width.
    if (const int imageIndex = pages_->TabImageIndex(index);
        imageIndex >= 0 && pages_->Images && pages_->Images->GetBitmap(imageIndex, image)) {
      const QIcon icon(image);
      painter.drawPixmap(rect.left() + 4, rect.top() + 2,
                         icon.pixmap(image.size(), enabled ? QIcon::Normal : QIcon::Disabled));
      textArea.setLeft(textArea.left() + image.width() + 4);
    }
    painter.setPen(text);
    painter.drawText(textArea.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine |
                                                          Qt::TextShowMnemonic, tabText(index));
  }

  TnmqPageControl *pages_;
};

}  // namespace

TnmqPageControl::TnmqPageControl(QWidget *parent) : QTabWidget(parent) {
  setTabBar(new TnmqPageTabBar(this));
  // Every change of the current page, including one made by the program, goes through pageChanged.
  connect(this, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
  // The active tab's colours follow the focus.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    // Repaints only when the focus enters or leaves the control or its tab row, the only case in
    // which ShowsActiveColours changes.
    if (old == this || old == tabBar() || now == this || now == tabBar()) tabBar()->update();
  });
}

// The focus leaves the widgets while they are taken down; the watch must
// not see that.
TnmqPageControl::~TnmqPageControl() { disconnect(focusWatch_); }

void TnmqPageControl::SetTabImageIndex(int tab, int imageIndex) {
  tabBar()->setTabData(tab, imageIndex);
  tabBar()->update();
}

int TnmqPageControl::TabImageIndex(int tab) const {
  // The image index is kept as the tab's data; a tab that never got one answers -1.
  const QVariant index = tabBar()->tabData(tab);
  return index.isValid() ? index.toInt() : -1;
}

bool TnmqPageControl::ShowsActiveColours() const {
  const QWidget *focus = QApplication::focusWidget();
  return focus && (focus == this || focus == tabBar());
}

// The letter is compared in upper case. A matching but disabled tab still answers true without
// switching, so the letter is consumed.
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
  // The typed character is tried first. With Alt the text can be empty or differ from the letter,
  // so Key_A..Key_Z is then mapped to 'A' plus the offset; for example Alt+D gives 'D'.
  if (!event->text().isEmpty() && DialogChar(event->text().at(0), alt)) return;
  if (alt && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z &&
      DialogChar(QChar(u'A' + (event->key() - Qt::Key_A)), true))
    return;
  QTabWidget::keyPressEvent(event);
}

int TnmqPageControl::RefreshPage(bool) {
  TnmqStdFormHooks *form = stdFormHooksOf(this);
  // The force argument is not used.
  return form ? form->DoRefreshDetailsPages(currentIndex()) : -1;
}

// Flat buttons apply only to tabs on top; any other position turns them off.
void TnmqPageControl::SetFlatButtons(bool flat) { setDocumentMode(flat && tabPosition() == QTabWidget::North); }

// The form is looked up once, so lock and unlock go to the same form, with OnChange and the
// refresh between them.
void TnmqPageControl::pageChanged() {
  TnmqStdFormHooks *form = stdFormHooksOf(this);
  if (form) form->LockUpdate();
  if (OnChange) OnChange(this);
  if (UsePageSave) RefreshPage(false);
  if (form) form->UnlockUpdate();
}
