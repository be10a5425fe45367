// Every registered window as its user sees it, opened offscreen in the
// reverse order of the screenshot run (so no window leans on one before
// it): no visible label, button, check box, header section or read-only
// edit whose text is wider than its room; every command of a tool bar and
// every menu command with an image index shows a picture, and no tool bar
// hides a command behind its extension button; Qt's own texts (standard
// buttons, the edits' context menus) are German.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "controls/actions.h"
#include "data/odac_connection.h"
#include "forms/screenshot_registry.h"
#include "manager/program_services.h"
#include "manager/syncomat_form.h"
#include "platform/ui_service.h"
#include "replication/ui/export_dialogs.h"

namespace {

// The text as drawn: without accelerator marks and without the run of
// leader dots that some captions end in to fill their room ("Server......"),
// which is meant to be cut.
QString plain(QString text) {
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text.remove(QRegularExpression(QStringLiteral("\\.{3,}\\s*$")));
}

// The widest line of the text in the widget's font.
int textWidth(const QWidget *widget, const QString &text) {
  int widest = 0;
  for (const QString &line : plain(text).split(u'\n'))
    widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
  return widest;
}

// A text with a letter or digit; a box captioned "." is a spacer.
bool hasCaption(const QString &text) { return plain(text).contains(QRegularExpression(QStringLiteral("\\w"))); }

bool shown(const QWidget *widget, const QWidget *window) {
  return widget->isVisibleTo(window) && widget->width() > 0 && widget->height() > 0;
}

QString where(const QWidget *widget) {
  QString name = widget->objectName();
  for (const QWidget *parent = widget->parentWidget(); parent && name.count(u'/') < 3; parent = parent->parentWidget())
    if (!parent->objectName().isEmpty()) name = parent->objectName() + u'/' + name;
  return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

class ScreenCheck {
 public:
  explicit ScreenCheck(const QString &screen) : screen_(screen) {}
  QStringList faults;

  void Label(const QLabel *label) {
    if (!hasCaption(label->text()) || label->textFormat() == Qt::RichText || label->wordWrap()) return;
    const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent() * (label->indent() > 0);
    if (textWidth(label, label->text()) > room) fault(label, label->text());
  }

  // The caption, its picture and the indicator or the frame must fit; the
  // style's padding around them may give way.
  void Button(const QAbstractButton *button) {
    if (!hasCaption(button->text())) return;
    const QStyle *style = button->style();
    int need = textWidth(button, button->text()) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    if (qobject_cast<const QCheckBox *>(button)) {
      need += style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    } else if (qobject_cast<const QRadioButton *>(button)) {
      need += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    } else if (auto *tool = qobject_cast<const QToolButton *>(button)) {
      if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
      need = tool->sizeHint().width();
    } else {
      need += 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
      if (auto *push = qobject_cast<const QPushButton *>(button); push && push->menu())
        need += style->pixelMetric(QStyle::PM_MenuButtonIndicator);
    }
    if (need > button->width()) fault(button, button->text());
  }

  void Header(const QHeaderView *header, const QWidget *window) {
    if (header->orientation() != Qt::Horizontal || !shown(header, window)) return;
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i) || header->sectionSize(i) == 0) continue;
      const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
      if (!text.isEmpty() && header->sectionSize(i) < header->sectionSizeHint(i)) fault(header, text);
    }
  }

  void ReadOnlyEdit(const QLineEdit *edit) {
    if (!edit->isReadOnly() || edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) return;
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = edit->rect();
    frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
    int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit).width() -
               edit->textMargins().left() - edit->textMargins().right() - 2 * 2;
    for (const QToolButton *side : edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
      if (side->isVisibleTo(edit)) room -= side->width();
    if (edit->fontMetrics().horizontalAdvance(edit->text()) > room) fault(edit, edit->text());
  }

  // Every command of a tool bar shows its picture, and none is hidden
  // behind the extension button.
  void ToolBar(const QToolBar *bar, const QWidget *window) {
    if (!shown(bar, window)) return;
    for (const QToolButton *button : bar->findChildren<QToolButton *>()) {
      if (button->objectName() == QLatin1String("qt_toolbar_ext_button")) {
        if (button->isVisibleTo(bar)) fault(bar, QStringLiteral("»"), QStringLiteral("hides commands"));
        continue;
      }
      if (!button->isVisibleTo(bar) || !button->defaultAction() || button->defaultAction()->isSeparator()) continue;
      if (button->icon().isNull()) fault(button, button->defaultAction()->text(), QStringLiteral("has no picture"));
    }
  }

  // A menu's commands that have an image index show a picture.
  void Menu(const QMenu *menu) {
    for (QAction *item : menu->actions()) {
      if (item->menu()) Menu(item->menu());
      if (item->isSeparator() && !item->text().isEmpty())
        fault(menu, item->text(), QStringLiteral("stands before a separator line"));
      auto *action = qobject_cast<TnmqAction *>(item);
      if (action && item->isVisible() && action->ImageIndex >= 0 && item->icon().isNull())
        fault(menu, item->text(), QStringLiteral("has no picture"));
    }
  }

  // Qt's own texts: the standard buttons and an edit's context menu.
  void QtTexts(const QWidget *window) {
    static const QStringList english = {"&Yes",  "&No",     "Cancel", "&Cancel", "Apply",  "&Apply",  "Close",
                                        "&Close", "Save",   "&Save",  "Open",    "&Open",  "Discard", "Help",
                                        "&Help",  "Reset",  "Abort",  "Retry",   "Ignore", "&Undo",   "&Redo",
                                        "Cu&t",   "&Copy",  "&Paste", "Delete",  "Select All"};
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
      if (english.contains(button->text())) fault(button, button->text(), QStringLiteral("is English"));
    const auto menuOf = [&](std::unique_ptr<QMenu> menu, const QWidget *owner) {
      for (const QAction *item : menu->actions())
        if (english.contains(item->text().section(u'\t', 0, 0)))
          fault(owner, item->text(), QStringLiteral("is English (context menu)"));
    };
    if (auto *edit = window->findChild<QLineEdit *>()) menuOf(std::unique_ptr<QMenu>(edit->createStandardContextMenu()), edit);
    if (auto *text = window->findChild<QPlainTextEdit *>())
      menuOf(std::unique_ptr<QMenu>(text->createStandardContextMenu()), text);
  }

 private:
  void fault(const QWidget *widget, const QString &text, const QString &what = QStringLiteral("is cut")) {
    faults << screen_ + QStringLiteral(": ") + where(widget) + QStringLiteral(" \"") + text + QStringLiteral("\" ") +
                  what;
  }
  QString screen_;
};

QStringList check(const QString &screen, QWidget *window) {
  ScreenCheck check(screen);
  QList<QWidget *> widgets = window->findChildren<QWidget *>();
  widgets.prepend(window);
  for (QWidget *widget : widgets) {
    if (!shown(widget, window)) continue;
    if (auto *label = qobject_cast<QLabel *>(widget)) check.Label(label);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget)) check.Button(button);
    else if (auto *header = qobject_cast<QHeaderView *>(widget)) check.Header(header, window);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget)) check.ReadOnlyEdit(edit);
    else if (auto *bar = qobject_cast<QToolBar *>(widget)) check.ToolBar(bar, window);
    else if (auto *menu = qobject_cast<QMenu *>(widget)) check.Menu(menu);
  }
  check.QtTexts(window);
  return check.faults;
}

TEST(ScreenCheck, EveryRegisteredWindowShowsItsTextsWholeItsPicturesAndGermanQtTexts) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  installProgramServices(false);
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  std::unique_ptr<TnmqODACConnection> connection = screenshotDemoConnection(work.path());
  ASSERT_TRUE(connection);
  registerFrameworkScreenshots();
  registerExportDialogScreenshots();
  registerManagerScreenshots();
  QList<TScreenshotEntry> entries = registeredScreenshots();
  std::reverse(entries.begin(), entries.end());
  QStringList faults;
  for (const TScreenshotEntry &entry : entries) {
    TScreenshotScope scope;
    std::unique_ptr<QWidget> window(entry.build(connection.get()));
    window->show();
    QApplication::processEvents();
    faults << check(entry.name, window.get());
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

}  // namespace
