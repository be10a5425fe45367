// TfrmAbfrageDlg and the run behind ShowChoiceDialog.
#include "foundation/ui/choice_dialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/ui/named_button.h"
#include "foundation/small_text_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"
#include "platform/ui_service.h"

namespace {

// Lower bound in pixels for the question memo's width, and for the option group's width when no
// question is shown; layoutQuestion uses it both ways.
constexpr int kMinimumWidth = 300;

// A ";"-list split into trimmed parts, empty parts and duplicates kept.
QStringList listOf(const QString &text) {
  TStringList parts;
  strToList(&parts, text, QStringLiteral(";"), true, true);
  return parts.toQStringList();
}

// Pads the list with empty strings or cuts it to count entries. For example, 2 descriptions for 3
// options gain an empty third, and 4 descriptions for 3 options lose the fourth. The list is taken
// by value, so the caller's list is not changed.
QStringList withCount(QStringList list, qsizetype count) {
  while (list.size() < count) list << QString();
  return list.mid(0, count);
}

}  // namespace

TfrmAbfrageDlg::TfrmAbfrageDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbfrageDlg"));
  setWindowTitle(QStringLiteral("Abfrage"));
  // Without a close-button hint the title bar carries no close button, so OK and Cancel are the
  // buttons that end the dialog.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setBackgroundRole(QPalette::Button);
  rbg = new QGroupBox(QStringLiteral("Abfrage"), this);
  rbg->setObjectName(QStringLiteral("rbg"));
  optionsLayout_ = new QVBoxLayout(rbg);
  panelButton = new QWidget(this);
  panelButton->setObjectName(QStringLiteral("panelButton"));
  btnOk = makeButton(QStringLiteral("btnOk"), QStringLiteral("OK"), panelButton);
  // As the default button, OK is triggered by Enter.
  btnOk->setDefault(true);
  btnCancel = makeButton(QStringLiteral("btnCancel"), QStringLiteral("Abbrechen"), panelButton);
  auto *buttons = new QVBoxLayout(panelButton);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto *left = new QVBoxLayout;
  left->addWidget(Memo1);
  left->addWidget(rbg, 1);
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addWidget(panelButton);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each option adds its radio button and then its label to the group's layout, so a label sits
// under its own button. An empty option hides its button but keeps its place, so the 1-based
// numbers still match positions in the ";"-list. A label is made for every option and is hidden
// when its text is empty.
void TfrmAbfrageDlg::buildOptions(const QStringList &options, const QStringList &descriptions,
                                  bool withDescriptions) {
  const QStringList texts = withCount(descriptions, options.size());
  for (qsizetype i = 0; i < options.size(); ++i) {
    auto *radio = new QRadioButton(options[i], rbg);
    radio->setObjectName(QStringLiteral("rb%1").arg(i + 1));
    QFont font = radio->font();
    // With descriptions present, option titles are bold to set them apart from the plain text
    // below them.
    font.setBold(withDescriptions);
    radio->setFont(font);
    radio->setVisible(!options[i].isEmpty());
    // Routes this button's events through eventFilter for the double-click choice.
    radio->installEventFilter(this);
    optionsLayout_->addWidget(radio);
    radios_ << radio;
    auto *label = new QLabel(texts[i], rbg);
    label->setObjectName(QStringLiteral("lbl%1").arg(i + 1));
    label->setWordWrap(true);
    // The left indent puts the description under the button's text rather than its circle; the
    // bottom margin separates it from the next option.
    label->setContentsMargins(18, 0, 0, 6);
    label->setVisible(!texts[i].isEmpty());
    optionsLayout_->addWidget(label);
    labels_ << label;
  }
}

void TfrmAbfrageDlg::checkOption(int number) {
  if (number >= 1 && number <= radios_.size()) radios_[number - 1]->setChecked(true);
}

// The buttons share one parent and are auto-exclusive, so the first checked one is the only one.
int TfrmAbfrageDlg::checkedOption() const {
  for (qsizetype i = 0; i < radios_.size(); ++i)
    if (radios_[i]->isChecked()) return static_cast<int>(i + 1);
  return 0;
}

bool TfrmAbfrageDlg::eventFilter(QObject *watched, QEvent *event) {
  // A double-click on an option chooses it and closes with OK.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (auto *radio = qobject_cast<QRadioButton *>(watched)) {
      radio->setChecked(true);
      accept();
      // Returning true consumes the double-click, so the button does not handle it again.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// Sizes the memo to its text: the widest line plus 8 pixels, but at least kMinimumWidth. The
// height is one line more than the text has, plus 8. For example, 3 lines at 13 pixels give 4*13+8
// = 60. An empty question hides the memo and gives the width minimum to the group box instead.
void layoutQuestion(TfrmAbfrageDlg &dialog, const QString &question) {
  if (isEmpty(question)) {
    dialog.Memo1->hide();
    dialog.rbg->setMinimumWidth(kMinimumWidth);
    return;
  }
  const QFontMetrics metrics(dialog.Memo1->font());
  int widest = 0;
  const QStringList lines = question.split(QLatin1Char('\n'));
  for (const QString &line : lines) widest = qMax(widest, metrics.horizontalAdvance(line));
  dialog.Memo1->setMinimumWidth(qMax(kMinimumWidth, widest + 8));
  dialog.Memo1->setFixedHeight((static_cast<int>(lines.size()) + 1) * metrics.height() + 8);
}

// A form taller than nine tenths of the screen gives up memo height and
// scrolls instead.
void fitScreen(TfrmAbfrageDlg &dialog) {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // For example, an available height of 1000 gives a limit of 900.
  const int limit = screen->availableGeometry().height() * 9 / 10;
  const int excess = dialog.sizeHint().height() - limit;
  if (excess <= 0 || !dialog.Memo1->isVisible()) return;
  // The memo shrinks by the excess but keeps at least two lines of the dialog font.
  dialog.Memo1->setFixedHeight(qMax(dialog.Memo1->height() - excess, dialog.fontMetrics().height() * 2));
  dialog.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  dialog.Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Steps in order: options must exist before checkOption, and the layout must be set before
// fitScreen measures the size hint. Answers the checked 1-based number after OK, and 0 after
// Cancel or when nothing was checked.
int runChoiceDialog(QWidget *owner, const QString &caption, const QString &question,
                    const QString &groupCaption, const QString &options,
                    const QString &descriptions, int preselected, bool showCancel) {
  const QStringList optionList = listOf(options);
  TfrmAbfrageDlg dialog(owner);
  dialog.setWindowTitle(caption);
  dialog.Memo1->setPlainText(question);
  dialog.rbg->setTitle(groupCaption);
  dialog.btnCancel->setVisible(showCancel);
  // Bold titles depend on the raw descriptions text being non-empty, not on how many parts it
  // splits into.
  dialog.buildOptions(optionList, listOf(descriptions), !descriptions.isEmpty());
  layoutQuestion(dialog, question);
  dialog.checkOption(preselected);
  fitScreen(dialog);
  const int result = uiService().execDialog(dialog);
  return result == QDialog::Accepted ? dialog.checkedOption() : 0;
}

}  // namespace

// Registers runChoiceDialog through setChoiceDialogProc.
void installChoiceDialog() { setChoiceDialogProc(runChoiceDialog); }
