// Building the input dialog's form, its keys and its Ok check.
#include "forms/input_dialog_form.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <algorithm>

#include "controls/bit_btn.h"
#include "controls/control_walkers.h"
#include "controls/panels.h"
#include "forms/input_dialog.h"
#include "forms/input_dialog_editors.h"
#include "foundation/context.h"
#include "foundation/message_output.h"
#include "platform/ui/control_align.h"
#include "platform/ui/control_anchors.h"

namespace {

// Buttons are 91 by 25, placed 96 apart along the bottom bar or 29 apart in the right bar, and 8
// pixels in from the bar's edge.
constexpr int kButtonWidth = 91;
constexpr int kButtonHeight = 25;
constexpr int kBottomButtonStep = 96;
constexpr int kRightButtonStep = 29;
constexpr int kButtonMargin = 8;

TnmqPanel *newPanel(QWidget *parent, const QString &name, TAlign align, int width, int height) {
  auto *panel = new TnmqPanel(parent);
  if (!name.isEmpty()) panel->setObjectName(name);
  panel->setFrameStyle(QFrame::NoFrame);
  panel->resize(width, height);
  setAlign(panel, align);
  return panel;
}

TnmqBitBtn *newButton(QWidget *parent, const char *name, const QString &caption) {
  auto *button = new TnmqBitBtn(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  // No button is default or auto-default, so Return in an editor presses nothing; Ctrl+Enter
  // reaches Ok through eventFilter.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// One entry per item in collection order, so the indexes that placeInputItems returns are item
// indexes for Items().
QList<TInputItemPlace> itemPlaces(const TnmqInputControls &controls) {
  QList<TInputItemPlace> places;
  for (int i = 0; i < controls.Count(); ++i) {
    const TnmqInputControl *item = controls.Items(i);
    places << TInputItemPlace{item->Panel, item->Column, inputItemHeight(*item)};
  }
  return places;
}

// The height the buttons of a right-hand bar need, so that a short dialog
// does not push its upper buttons out of sight; 0 for the bottom bar.
int buttonStackHeight(const TnmqInputDialog &dialog) {
  if (dialog.ButtonStyle != dbsRight) return 0;
  // Example: Ok, Cancel and Help need 3 * 29 + 8 = 95.
  const int buttons = 1 + (dialog.ShowCancelButton ? 1 : 0) + (dialog.ShowHelpButton ? 1 : 0);
  return buttons * kRightButtonStep + kButtonMargin;
}

// The dialog's width at which no caption of a label, check box or radio
// button is cut: the widest column's need in every column, and the button
// bar at the right.
int widthForCaptions(const TnmqInputDialog &dialog, const TInputPlacement &placement, const QFont &font) {
  const auto need = [&](const TInputColumnPlace &column) {
    int widest = 0;
    for (const TInputGroupPlace &group : column.groups)
      for (int index : group.items)
        widest = std::max(widest, inputCaptionWidth(*dialog.Controls().Items(index), font));
    // A column with no caption item asks for nothing, not even the margin.
    return widest == 0 ? 0 : widest + kInputColumnMargin;
  };
  const int columns = dialog.ColumnStyle == dcsDouble ? 2 : 1;
  // Every column gets the wider column's need. Example: left needs 150, right 120, double style
  // gives 300, plus the bar's width when the buttons are at the right.
  return columns * std::max(need(placement.left), need(placement.right)) +
         (dialog.ButtonStyle == dbsRight ? kInputButtonBarWidth : 0);
}

}  // namespace

TnmqInputDialogForm::TnmqInputDialogForm(TnmqInputDialog &dialog) : dialog_(dialog) {
  setObjectName(dialog.FormName());
  setWindowTitle(dialog.Caption);
  setProperty("BorderStyle", QStringLiteral("bsDialog"));
  QFont tahoma(QStringLiteral("Tahoma"));  // the framework dialogs' font, for which the widths are made
  tahoma.setPointSize(8);
  setFont(tahoma);
  const TInputPlacement placement =
      placeInputItems(itemPlaces(dialog.Controls()), dialog.ColumnStyle, dialog.ButtonStyle);
  // The client height is never less than the right bar's button stack.
  const int clientHeight = std::max(placement.clientHeight, buttonStackHeight(dialog));
  // dialog.Width is a minimum that only captions can raise. font() is the Tahoma 8 set above, so
  // captions are measured in the font the form shows.
  resize(std::max(dialog.Width, widthForCaptions(dialog, placement, font())), clientHeight);
  // The button panel is created before the column panels, and the columns exist before fillColumn
  // reads their widths.
  buildButtons();
  buildColumns(clientHeight);
  fillColumn(panelLeft, placement.left, clientHeight);
  if (panelRight) fillColumn(panelRight, placement.right, clientHeight);
  if (nmqContext()) InitEditStyleController(this);
  // The application-wide filter lets the form see key presses aimed at its editors; the destructor
  // removes it again.
  qApp->installEventFilter(this);
}

TnmqInputDialogForm::~TnmqInputDialogForm() { qApp->removeEventFilter(this); }

void TnmqInputDialogForm::buildButtons() {
  const bool bottom = dialog_.ButtonStyle == dbsBottom;
  panelButtons = newPanel(this, QStringLiteral("panelButtons"), bottom ? alBottom : alRight,
                          bottom ? width() : kInputButtonBarWidth, bottom ? kInputButtonBarHeight : height());
  btnOk = newButton(panelButtons, "btnOk", QStringLiteral("Ok"));
  connect(btnOk, &QPushButton::clicked, this, &TnmqInputDialogForm::OkClick);
  if (dialog_.ShowCancelButton) {
    btnCancel = newButton(panelButtons, "btnCancel", QStringLiteral("Abbrechen"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  if (dialog_.ShowHelpButton) {
    btnHelp = newButton(panelButtons, "btnHelp", QStringLiteral("Hilfe"));
    connect(btnHelp, &QPushButton::clicked, this, [this] {
      // OnHelp receives the help button as sender.
      if (dialog_.OnHelp) dialog_.OnHelp(btnHelp);
    });
  }
  placeButtons();
}

// Bottom bar: from the right edge leftwards, the last button rightmost.
// Right bar: from the bottom upwards, the last button lowest.
void TnmqInputDialogForm::placeButtons() {
  QList<TnmqBitBtn *> buttons;
  for (TnmqBitBtn *button : {btnOk, btnCancel, btnHelp})
    if (button) buttons << button;
  const bool bottom = dialog_.ButtonStyle == dbsBottom;
  for (int i = 0; i < buttons.size(); ++i) {
    // With three buttons in the bottom bar, Ok sits at width - 288, Cancel at width - 192 and Help
    // at width - 96.
    const int fromEnd = int(buttons.size()) - i;
    if (bottom) {
      buttons[i]->setGeometry(panelButtons->width() - fromEnd * kBottomButtonStep, kButtonMargin, kButtonWidth,
                              kButtonHeight);
      // The anchors keep the buttons at the bar's right edge, or at its bottom edge in the right
      // bar, when the bar resizes.
      setAnchors(buttons[i], akTop | akRight);
    } else {
      buttons[i]->setGeometry(kButtonMargin, panelButtons->height() - fromEnd * kRightButtonStep, kButtonWidth,
                              kButtonHeight);
      setAnchors(buttons[i], akLeft | akBottom);
    }
  }
}

void TnmqInputDialogForm::buildColumns(int clientHeight) {
  panelInput = newPanel(this, QStringLiteral("panelInput"), alClient, width(), clientHeight);
  // In double style the right column takes half of the input panel, and the left column takes the
  // rest.
  if (dialog_.ColumnStyle == dcsDouble)
    panelRight = newPanel(panelInput, QStringLiteral("panelRight"), alRight, panelInput->width() / 2,
                          panelInput->height());
  panelLeft = newPanel(panelInput, QStringLiteral("panelLeft"), alClient, panelInput->width(), panelInput->height());
  // The alignments are applied here, before fillColumn reads the column widths.
  panelInput->ArrangeChildPanels();
  alignChildren(panelInput);
}

void TnmqInputDialogForm::fillColumn(TnmqPanel *column, const TInputColumnPlace &place, int columnHeight) {
  // side names the groups, for example "grpLeft1" or "grpRight2", and the column's filler panel.
  const QString side = column == panelLeft ? QStringLiteral("Left") : QStringLiteral("Right");
  for (int g = 0; g < place.groups.size(); ++g) {
    const TInputGroupPlace &groupPlace = place.groups[g];
    // A panel's name only groups the items; the user never sees it.
    auto *group = new QGroupBox(column);
    group->setObjectName(QStringLiteral("grp%1%2").arg(side).arg(g + 1));
    group->resize(column->width(), groupPlace.height);
    setAlign(group, alTop);
    for (int i = 0; i < groupPlace.items.size(); ++i)
      createInputEditor(dialog_, *dialog_.Controls().Items(groupPlace.items[i]), group, groupPlace.itemTops[i],
                        inputUsableWidth(column->width()));
  }
  // The bottom bar counts against the column's height. When room is left, a filler panel takes the
  // rest of the column below the groups.
  const int used = place.height + (dialog_.ButtonStyle == dbsBottom ? kInputButtonBarHeight : 0);
  if (used < columnHeight) newPanel(column, QStringLiteral("panelFiller") + side, alClient, column->width(), 0);
}

bool TnmqInputDialogForm::CheckRequired() {
  for (int i = 0; i < dialog_.Controls().Count(); ++i) {
    const TnmqInputControl &item = *dialog_.Controls().Items(i);
    // Items without EmptyMessage are never checked. The first empty required item, in collection
    // order, shows its message and ends the check.
    if (item.EmptyMessage.isEmpty() || !inputEditorIsEmpty(item, this)) continue;
    showError(item.EmptyMessage);
    return false;
  }
  return true;
}

void TnmqInputDialogForm::OkClick() {
  // Typed text still pending in every editor is taken over before the required check and before
  // Execute reads the editors back.
  for (int i = 0; i < dialog_.Controls().Count(); ++i) postInputEditor(*dialog_.Controls().Items(i), this);
  // When the check fails, the form stays open.
  if (CheckRequired()) done(QDialog::Accepted);
}

// The form previews the keys of its editors: Ctrl+Enter closes it with Ok.
bool TnmqInputDialogForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto *widget = qobject_cast<QWidget *>(watched);
  // Keys aimed at other windows pass on untouched.
  if (!widget || widget->window() != this) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  // The keypad modifier is ignored so the number pad's Enter counts too; any modifier other than
  // Ctrl alone means no match.
  const Qt::KeyboardModifiers shift = key->modifiers() & ~Qt::KeypadModifier;
  if (shift != Qt::ControlModifier || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) return false;
  OkClick();
  // The key is consumed even when CheckRequired fails and the form stays open.
  return true;
}
