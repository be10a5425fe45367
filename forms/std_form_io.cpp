// The standard form's debug keys (previewed over all its widgets), its
// read and write messages to the caller, and its stop-watch.
#include <QApplication>
#include <QKeyEvent>

#include "controls/control_walkers.h"
#include "forms/std_form.h"
#include "foundation/clipboard.h"
#include "foundation/context.h"
#include "foundation/date_routines.h"
#include "foundation/message_output.h"
#include "platform/clock.h"

namespace {

// Shown by F7 when no active control can be found.
const QString kNoControl = QStringLiteral("Es konnte kein aktuelles Eingabeelement ermittelt werden.");

void copyAndShow(const QString &text) {
  copyToClipboard(text);
  showInfo(text);
}

}  // namespace

// "S1722.CODE" for "KVD_S1722.CODE"; "???.NAME" for an unbound name.
QString fieldNameForDisplay(const QString &bound) {
  // Only the first dot and the first underscore count. A table part without an underscore is kept
  // whole, so "t.a.b" gives "T.A.B".
  const QString upper = bound.toUpper();
  const int dot = int(upper.indexOf(QLatin1Char('.')));
  if (dot < 0) return QStringLiteral("???.") + upper;
  QString table = upper.left(dot);
  const int underscore = int(table.indexOf(QLatin1Char('_')));
  if (underscore >= 0) table = table.mid(underscore + 1);
  return table + QLatin1Char('.') + upper.mid(dot + 1);
}

bool TfrmnmqStdForm::eventFilter(QObject *watched, QEvent *event) {
  // Keys pressed in other windows pass on untouched. The keypad flag is removed so that keypad
  // keys match the same combinations.
  if (event->type() != QEvent::KeyPress) return TnmqForm::eventFilter(watched, event);
  auto *widget = qobject_cast<QWidget *>(watched);
  if (!widget || widget->window() != this) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  return KeyDown(key->key(), key->modifiers() & ~Qt::KeypadModifier);
}

bool TfrmnmqStdForm::KeyDown(int key, Qt::KeyboardModifiers shift) {
  // Ctrl+Alt+R sets the global flag S0141, runs the dictionary hook and consumes the key.
  if (key == Qt::Key_R && shift == (Qt::ControlModifier | Qt::AltModifier)) {
    if (TnmqContext *context = nmqContext()) context->SetGloVarBool(QStringLiteral("S0141"), true);
    runDictionaryHook();
    return true;
  }
  // Every F7 combination is consumed, including those that do nothing.
  if (key != Qt::Key_F7) return false;
  QWidget *active = GetActiveControl(this);
  // Shift+Alt copies the form name, Alt the active control's field name, and Ctrl+Shift+Alt the
  // control's object name. Without an active control, every combination except Shift+Alt shows
  // kNoControl.
  if (shift == (Qt::ShiftModifier | Qt::AltModifier)) {
    const QString name = params_.Formname.isEmpty() ? objectName() : params_.Formname;
    if (!name.isEmpty()) copyAndShow(name);
  } else if (shift == Qt::AltModifier && active) {
    copyAndShow(fieldNameForDisplay(GetControlFieldName(active)));
  } else if (shift == (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier) && active) {
    if (!active->objectName().isEmpty()) copyAndShow(active->objectName());
  } else if (!active) {
    showInfo(kNoControl);
  }
  return true;
}

// --- Read and write messages ---------------------------------------------------

Variant TfrmnmqStdForm::sendReadMessage(int type, const QString &section, const QString &ident, const Variant &def,
                                        int size) {
  // Message 12 carries the type, the form name, the section, the ident, the default, an empty
  // reply slot and the size; the caller's value is read back from slot 5.
  TnmqParams params{type, objectName(), section, ident, def, Variant(), size};
  SendCallBack(12, params);
  return params.value(5);
}

Variant TfrmnmqStdForm::sendWriteMessage(int type, const QString &section, const QString &ident, const Variant &value,
                                         int size) {
  // Message 13 uses the same layout, with the value in place of the default; the reply is read
  // from slot 5.
  TnmqParams params{type, objectName(), section, ident, value, Variant(), size};
  SendCallBack(13, params);
  return params.value(5);
}

// Blocks of bytes travel as Latin-1 texts of the bytes.
QByteArray TfrmnmqStdForm::ReadBinary(const QString &section, const QString &ident, int size) {
  // Type codes 1 to 6 (binary, boolean, date-time, float, integer, string) are the same for reads
  // and writes.
  return sendReadMessage(1, section, ident, Variant(), size).ToString().toLatin1();
}

bool TfrmnmqStdForm::ReadBoolean(const QString &section, const QString &ident, bool def) {
  return sendReadMessage(2, section, ident, def, 0).ToBool();
}

TDateTime TfrmnmqStdForm::ReadDateTime(const QString &section, const QString &ident, TDateTime def) {
  return sendReadMessage(3, section, ident, def, 0).ToDouble();
}

double TfrmnmqStdForm::ReadFloat(const QString &section, const QString &ident, double def) {
  return sendReadMessage(4, section, ident, def, 0).ToDouble();
}

int TfrmnmqStdForm::ReadInteger(const QString &section, const QString &ident, int def) {
  return sendReadMessage(5, section, ident, def, 0).ToInt();
}

QString TfrmnmqStdForm::ReadString(const QString &section, const QString &ident, const QString &def) {
  return sendReadMessage(6, section, ident, def, 0).ToString();
}

int TfrmnmqStdForm::WriteBinary(const QString &section, const QString &ident, const QByteArray &value) {
  // The byte count goes as the size, and the caller's reply comes back as the result.
  return sendWriteMessage(1, section, ident, QString::fromLatin1(value), int(value.size())).ToInt();
}

void TfrmnmqStdForm::WriteBoolean(const QString &section, const QString &ident, bool value) {
  sendWriteMessage(2, section, ident, value, 0);
}

void TfrmnmqStdForm::WriteDateTime(const QString &section, const QString &ident, TDateTime value) {
  sendWriteMessage(3, section, ident, value, 0);
}

void TfrmnmqStdForm::WriteFloat(const QString &section, const QString &ident, double value) {
  sendWriteMessage(4, section, ident, value, 0);
}

void TfrmnmqStdForm::WriteInteger(const QString &section, const QString &ident, int value) {
  sendWriteMessage(5, section, ident, value, 0);
}

void TfrmnmqStdForm::WriteString(const QString &section, const QString &ident, const QString &value) {
  sendWriteMessage(6, section, ident, value, 0);
}

// --- Stop-watch -------------------------------------------------------------------

bool TfrmnmqStdForm::doStopTimeStart() {
  // Only the first start sets the clock, kept at 1 or more because 0 means stopped. Each later
  // start adds one nesting level instead.
  if (stopStart_ == 0) {
    stopStart_ = qMax<qint64>(1, GetTickCount());
    return true;
  }
  ++stopNesting_;
  return false;
}

void TfrmnmqStdForm::getStopTimeString(qint64 start, QString &text) {
  // A nested stop only removes one level and leaves text unchanged. With start, start, stop, stop,
  // the second stop measures the time.
  if (stopNesting_ > 0) {
    --stopNesting_;
    return;
  }
  // With an explicit start, the time is measured from that start and the running stop-watch is
  // left untouched.
  const qint64 from = start != 0 ? start : stopStart_;
  text = msToTimeStr(qint64(GetTickCount()) - from, true);
  if (start == 0) stopStart_ = 0;
}
