// The memo dialog, its two routines and the error-position arithmetic.
#include "controls/memo_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

#include "controls/bit_btn.h"
#include "controls/edit_control.h"
#include "controls/memo_controls.h"
#include "foundation/context_values.h"
#include "foundation/controls_services.h"
#include "foundation/message_output.h"
#include "foundation/sql_search.h"
#include "platform/ui_service.h"

namespace {

// Asked before the dialog only when the global parameter GloShowQueryForSQLError is on.
const QString kSqlErrorQuestion = QStringLiteral(
    "Es ist ein technischer Fehler in einer Datenbankabfrage aufgetreten. Benachrichtigen Sie bitte Ihren "
    "System-Administrator zur Aktualisierung Ihres Systems.\r\n\r\nWollen Sie Details zu dem Fehler ansehen?");

TnmqBitBtn *button(QWidget *parent, const char *name, const QString &caption, int left) {
  auto *result = new TnmqBitBtn(parent);
  result->setObjectName(QString::fromLatin1(name));
  result->setText(caption);
  // Every button sits at y 460 with a size of 100 by 25, the layout of the design size of 696 by
  // 491.
  result->setGeometry(left, 460, 100, 25);
  return result;
}

void setFixedFont(TnmqMemoBasic *memo) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  // Keeps the memo's point size; a font set in pixels (point size -1) gets 8 points.
  font.setPointSize(memo->font().pointSize() > 0 ? memo->font().pointSize() : 8);
  memo->setFont(font);
}

void setWrap(TnmqMemoBasic *memo, bool wordWrap) {
  memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The vertical bar is always shown; the horizontal bar is shown only when lines do not wrap.
  memo->setHorizontalScrollBarPolicy(wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// The start of line (from 1) in a CR LF text, -1 when it has fewer lines.
int lineStart(const QString &text, int line) {
  int start = 0;
  for (int n = 1; n < line; ++n) {
    const int found = int(text.indexOf(QLatin1String("\r\n"), start));
    if (found < 0) return -1;
    start = found + 2;
  }
  return start;
}

void showMemoDialog(const QString &caption, const QString &text, bool wordWrap) {
  // Without anyone to read the dialog, the text goes to the message output instead.
  if (!uiService().canPersonAnswer()) {
    showInfo(caption, text);
    return;
  }
  TnmqMemoDialog dialog;
  dialog.setWindowTitle(caption);
  setWrap(dialog.Memo, wordWrap);
  dialog.Memo->SetText(text);
  setFixedFont(dialog.Memo);
  dialog.Memo->setReadOnly(true);
  dialog.btnOk->setText(QStringLiteral("&Schließen"));
  dialog.btnOk->setDefault(true);
  uiService().execDialog(dialog);
}

bool showMemoDialogSQLError(const QString &caption, QString &statement, bool retry, const QString &errorPos) {
  // With the parameter on, answering No to the question ends here with False and the statement
  // unchanged.
  if (gloParamBool(QStringLiteral("GloShowQueryForSQLError"), false) && !askYesNo(kSqlErrorQuestion)) return false;
  if (!uiService().canPersonAnswer()) return false;
  TnmqMemoDialog dialog;
  dialog.setWindowTitle(caption);
  setWrap(dialog.Memo, false);
  setFixedFont(dialog.Memo);
  // The cancel button shows only when a retry is offered.
  dialog.btnCancel->setVisible(retry);
  if (retry) dialog.SetRetryButtons();
  const QString header = sqlErrorHeader(caption);
  // The header line is prepended, so the error position has to be moved past it before it is
  // shown.
  dialog.Memo->SetText(header + statement);
  dialog.ShowErrorPosition(adjustErrorPosForHeader(errorPos, header));
  if (uiService().execDialog(dialog) != mrRetry) return false;
  // Only a Retry gives the edited text back, with the header line taken out again.
  statement = removeSqlErrorHeader(dialog.Memo->Text(), header);
  return true;
}

}  // namespace

// --- The dialog ---------------------------------------------------------------

TnmqMemoDialog::TnmqMemoDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TnmqMemoDialog"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  resize(696, 491);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  Memo = new TnmqMemoBasic(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setGeometry(4, 4, 688, 450);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->EditControl()->ActiveColor = clWindow;
  Memo->OnKeyDown = [this](TnmqMemoBasic *sender, int &key, Qt::KeyboardModifiers shift) {
    MemoKeyDown(sender, key, shift);
  };
  btnOk = button(this, "btnOk", QStringLiteral("&Schließen"), 479);
  btnOk->setDefault(true);
  btnCancel = button(this, "btnCancel", QStringLiteral("A&bbrechen"), 585);
  btnCancel->hide();
  // The result is read from the property at click time, so SetRetryButtons can change it to
  // mrRetry later.
  connect(btnOk, &QPushButton::clicked, this, [this] { done(btnOk->property("ModalResult").toInt()); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  btnOk->setProperty("ModalResult", int(mrOk));
}

void TnmqMemoDialog::SetRetryButtons() {
  btnCancel->setText(QStringLiteral("Abbrechen"));
  btnCancel->show();
  // Stored so that resizeEvent keeps the Retry button at its new place, 110 to the left of Cancel.
  okLeft_ = 585 - 110;
  btnOk->setGeometry(btnCancel->x() - 110, btnCancel->y(), 100, btnOk->height());
  btnOk->setText(QStringLiteral("&Wiederholen"));
  btnOk->setProperty("ModalResult", int(mrRetry));
  btnOk->setDefault(false);
  btnOk->setAutoDefault(false);
  // Escape and closing now answer mrCancel instead of mrOk, so they never count as Retry.
  escapeResult_ = mrCancel;
}

void TnmqMemoDialog::MemoKeyDown(TnmqMemoBasic *sender, int &key, Qt::KeyboardModifiers) {
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && sender->ReadOnly()) {
    // Setting the key to 0 keeps the memo from handling the Enter it closes on.
    key = 0;
    done(mrOk);
  }
}

void TnmqMemoDialog::ShowErrorPosition(const QString &position) {
  int start = 0, length = 0;
  if (!errorPosSelection(Memo->Text(), position, start, length)) return;
  Memo->Select(start, length);
  const int lines = errorPosScrollLines(Memo->height(), Memo->CaretLine());
  QScrollBar *bar = Memo->verticalScrollBar();
  // The scroll bar's value is moved down by the lines from errorPosScrollLines, counted from where
  // it stands.
  bar->setValue(bar->value() + lines);
}

void TnmqMemoDialog::reject() { done(escapeResult_); }

void TnmqMemoDialog::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  // Resize events can arrive before the constructor has created the memo.
  if (!Memo) return;
  // Anchors: the memo on all four sides, the buttons right and bottom.
  const int dx = width() - 696, dy = height() - 491;
  Memo->setGeometry(4, 4, 688 + dx, 450 + dy);
  btnCancel->move(585 + dx, 460 + dy);
  btnOk->move(okLeft_ + dx, 460 + dy);
}

// --- Routines and arithmetic -------------------------------------------------------

void installMemoDialogs() { setMemoDialogs(showMemoDialog, showMemoDialogSQLError); }

QString sqlErrorHeader(const QString &caption) {
  return QStringLiteral("-- ") + caption + QStringLiteral("\r\n");
}

QString adjustErrorPosForHeader(const QString &position, const QString &header) {
  // A bare number is shifted by the header's length, e.g. 17 with the 11 characters of "--
  // Fehler\r\n" becomes 28; "3;5" becomes "4;5", because the header adds one line.
  if (position.isEmpty()) return position;
  bool number = false;
  const int value = position.trimmed().toInt(&number);
  if (number) return QString::number(value + header.size());
  const int separator = int(position.indexOf(QLatin1Char(';')));
  bool lineOk = false;
  const int line = position.left(separator).trimmed().toInt(&lineOk);
  // Text without a ";" or with no number before it is returned unchanged.
  if (separator < 0 || !lineOk) return position;
  return QString::number(line + 1) + position.mid(separator);
}

QString removeSqlErrorHeader(const QString &text, const QString &header) {
  QString result = text;
  // Every occurrence is removed, including a matching line in the statement itself; an empty
  // header removes nothing.
  if (!header.isEmpty()) result.remove(header, Qt::CaseInsensitive);
  return result;
}

bool errorPosSelection(const QString &text, const QString &position, int &start, int &length) {
  if (position.isEmpty()) return false;
  bool number = false;
  const int value = position.trimmed().toInt(&number);
  if (number) {
    // A plain number is already a position in the CR LF text.
    start = value;
  } else {
    const int separator = int(position.indexOf(QLatin1Char(';')));
    bool lineOk = false, columnOk = false;
    const int line = position.left(separator).trimmed().toInt(&lineOk);
    const int column = position.mid(separator + 1).trimmed().toInt(&columnOk);
    // A position without ";", a line or column that is not a number, or a line below 1 selects
    // nothing.
    if (separator < 0 || !lineOk || !columnOk || line < 1) return false;
    if (line == 1) {
      // Column 1 of the first line is position 0.
      start = column - 1;
    } else {
      const int first = lineStart(text, line);
      if (first < 0) return false;
      // E.g. in "select x\r\nfrom y", "2;6" gives 10 + 6 - 1 = 15, the 'y'.
      start = first + column - 1;  // columns count from 1 on every line
    }
  }
  // A negative position is moved to 0; the length is at least 1 even where no word characters
  // follow.
  start = qMax(0, start);
  length = qMax(1, countWordChars(text, start + 1));
  return true;
}

int errorPosScrollLines(int memoHeight, int caretLine) {
  if (memoHeight <= 50) return 0;
  const int inView = (memoHeight - 51) / 14;
  return caretLine - inView - 2 >= 0 ? caretLine - inView - 1 : 0;
}
