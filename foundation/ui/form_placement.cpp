// Form placement, fonts as text, the record-position text and the mask
// search over a data source.
#include "foundation/ui/form_placement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "foundation/ini_routines.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/dataset/data_source.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/field.h"

namespace {

// The ini section that holds every form's placement.
const QString kView = QStringLiteral("View");

QSize screenSize() {
  QScreen *screen = QGuiApplication::primaryScreen();
  // Without a primary screen, 1024x768 is assumed.
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Forms marked with the dynamic property BorderStyle "bsDialog" keep their own size; only their
// position is restored.
bool dialogBorder(const QWidget *form) {
  return form->property("BorderStyle").toString() == QLatin1String("bsDialog");
}

// Positions are those of the client area, read and written alike.
void moveTo(QWidget *form, int left, int top) { form->setGeometry(QRect(QPoint(left, top), form->size())); }

bool isNormal(const QWidget *form) { return !(form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)); }

// A token's number, or the current value when the token is blank.
int tokenOr(const QString &text, int n, int current) {
  const QString token = getTokenSemi(text, n).trimmed();
  return token.isEmpty() ? current : strToIntSafe(token);
}

}  // namespace

// A normal form gives "width;height;left;top;Normal", e.g. "800;600;10;20;Normal". A maximized or
// minimized form keeps the first four tokens of the previous text and adds "Maximized", so its
// normal bounds survive.
QString formPlacementText(const QWidget *form, const QString &previous) {
  if (isNormal(form)) {
    return QStringLiteral("%1;%2;%3;%4;Normal").arg(form->width()).arg(form->height()).arg(form->geometry().x()).arg(form->geometry().y());
  }
  QStringList bounds;
  for (int n = 1; n <= 4; ++n) bounds << getTokenSemi(previous, n);
  return bounds.join(QLatin1Char(';')) + QStringLiteral(";Maximized");
}

void saveFormPlacement(QWidget *form, const QString &iniFile, const QString &key) {
  if (!form || iniFile.trimmed().isEmpty()) return;
  // The stored text is read first so that a maximized form can carry its old bounds forward.
  const QString previous = readIni(iniFile, kView, key, QString());
  writeIni(iniFile, kView, key, formPlacementText(form, previous), false);
}

// An empty ini name uses def directly. With no stored text, a form in normal state is kept within
// a 60-pixel margin and optionally centred; a maximized or minimized form is left as it is.
void restoreFormPlacement(QWidget *form, const QString &iniFile, const QString &key, const QString &def, bool centre) {
  if (!form) return;
  const QString text = iniFile.trimmed().isEmpty() ? def : readIni(iniFile, kView, key, def);
  if (!text.trimmed().isEmpty()) {
    applyFormPlacement(form, text);
    return;
  }
  if (!isNormal(form)) return;
  keepOnScreen(form, 60);
  if (centre) centerForm(form);
}

void applyFormPlacement(QWidget *form, const QString &text) {
  if (!dialogBorder(form)) {
    int width = tokenOr(text, 1, form->width());
    int height = tokenOr(text, 2, form->height());
    // A negative stored size becomes 100.
    form->resize(width < 0 ? 100 : width, height < 0 ? 100 : height);
  }
  const int left = tokenOr(text, 3, form->geometry().x());
  const int top = tokenOr(text, 4, form->geometry().y());
  moveTo(form, qMax(0, left), qMax(0, top));
  // Only "Normal", in any case, restores normal state. Any other fifth token, a blank one
  // included, maximizes the form after it is sized and moved.
  if (getTokenSemi(text, 5).trimmed().compare(QLatin1String("NORMAL"), Qt::CaseInsensitive) == 0) {
    form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    keepOnScreen(form, 60);
  } else {
    form->setWindowState(form->windowState() | Qt::WindowMaximized);
  }
}

// Uses the screen size minus margin. A width above that, or below twice the margin, is set to it;
// a height above it, or below one margin, is set to it. For example, a 1280-wide screen with
// margin 60 gives a limit of 1220, and a 100-wide form (below 120) becomes 1220 wide. A form that
// still overflows is centred.
void keepOnScreen(QWidget *form, int margin) {
  const QSize screen = screenSize();
  const int w = screen.width() - margin;
  if (w < form->width() || form->width() < 2 * margin) form->resize(w, form->height());
  const int h = screen.height() - margin;
  if (h < form->height() || form->height() < margin) form->resize(form->width(), h);
  const QRect bounds = form->geometry();
  if (bounds.y() + bounds.height() > screen.height() || bounds.x() + bounds.width() > screen.width()) centerForm(form);
}

void centerOffsets(const QWidget *form, int &left, int &top) {
  // Child widgets centre in their parent, windows on the screen; an axis where the form is the
  // larger gets offset 0.
  const QWidget *parent = form->isWindow() ? nullptr : form->parentWidget();
  const QSize outer = parent ? parent->size() : screenSize();
  left = outer.width() > form->width() ? (outer.width() - form->width()) / 2 : 0;
  top = outer.height() > form->height() ? (outer.height() - form->height()) / 2 : 0;
}

void centerForm(QWidget *form) {
  int left = 0, top = 0;
  centerOffsets(form, left, top);
  moveTo(form, left, top);
}

void controlScreenPos(const QWidget *control, int &left, int &top) {
  const QPoint origin = control->mapToGlobal(QPoint(0, 0));
  left = origin.x();
  top = origin.y();
}

// The format is "family;size;bold;italic;underline;strikeout;color;". Any non-empty flag token
// sets that style. A blank family leaves the font and color untouched, and a size of 0 or less
// keeps the current size. fontToStr writes the letters F, K, U and D, e.g. "Arial;10;F;;;;0;" for
// 10-point bold Arial.
QFont &strToFont(QFont &font, const QString &text, int *color) {
  const QString name = getTokenSemi(text, 1);
  if (name.isEmpty()) return font;
  font.setFamily(name);
  const int size = strToIntSafe(getTokenSemi(text, 2));
  if (size > 0) font.setPointSize(size);
  font.setBold(!getTokenSemi(text, 3).isEmpty());
  font.setItalic(!getTokenSemi(text, 4).isEmpty());
  font.setUnderline(!getTokenSemi(text, 5).isEmpty());
  font.setStrikeOut(!getTokenSemi(text, 6).isEmpty());
  if (color) *color = strToIntSafe(getTokenSemi(text, 7));
  return font;
}

QString fontToStr(const QFont *font, int color) {
  if (!font) return QString();
  QString text = font->family() + QLatin1Char(';') + QString::number(font->pointSize()) + QLatin1Char(';');
  text += font->bold() ? QStringLiteral("F;") : QStringLiteral(";");
  text += font->italic() ? QStringLiteral("K;") : QStringLiteral(";");
  text += font->underline() ? QStringLiteral("U;") : QStringLiteral(";");
  text += font->strikeOut() ? QStringLiteral("D;") : QStringLiteral(";");
  return text + QString::number(color) + QLatin1Char(';');
}

int textWidth(const QFont &font, const QString &text) { return QFontMetrics(font).horizontalAdvance(text); }

QString recordPositionTextOf(int recNo, int count, int packet, bool atEnd) {
  const QString suffix = QStringLiteral(" Sätze");
  if (recNo != -1) {
    // The total counts as known when packet is -1, or when packet is not 0 and either count is not
    // a multiple of packet or the data is at its end. For example, recNo 5, count 100, packet 50,
    // not at end gives "5/ ? Sätze", while count 120 gives "5/120 Sätze". Packet 0 always gives "/
    // ?".
    const bool complete = packet != 0 && (packet == -1 || count % packet != 0 || atEnd);
    return QString::number(recNo) + (complete ? QLatin1Char('/') + QString::number(count) : QStringLiteral("/ ?")) + suffix;
  }
  return count == -1 ? QString() : QString::number(count) + suffix;
}

QString recordPositionText(TDataSet *dataSet) {
  if (!dataSet || !dataSet->Active()) return QString();
  // Packet -1 marks the total as always known.
  return recordPositionTextOf(dataSet->RecNo(), dataSet->RecordCount(), -1, dataSet->Eof());
}

namespace {

bool isWildcardChar(QChar c) { return c == u'#' || c == u'%' || c == u'*' || c == u'?'; }

// A "?" in the mask matches any one character; a mask that would run past the text's end never
// matches.
bool matchesAt(const QString &text, int at, const QString &mask) {
  if (at < 0 || at + mask.size() > text.size()) return false;
  for (int i = 0; i < mask.size(); ++i)
    if (mask[i] != u'?' && mask[i] != text[at + i]) return false;
  return true;
}

}  // namespace

// A trailing ".." keeps one literal dot, while a single trailing "." anchors the end. One leading
// wildcard (#, %, *, ?) frees the start, and one trailing wildcard is dropped. For example,
// "*abc." is EndsWith "abc", "%ab%" is Contains "ab", and "abc" is BeginsWith.
TSearchMask::TSearchMask(const QString &mask, bool ignoreCase) : ignoreCase_(ignoreCase) {
  QString m = mask;
  bool fixedEnd = false;
  if (m.endsWith(QLatin1String(".."))) m.chop(1);
  else if (m.endsWith(QLatin1Char('.'))) {
    m.chop(1);
    fixedEnd = true;
  }
  bool leading = false;
  if (!m.isEmpty() && isWildcardChar(m.front())) {
    m.remove(0, 1);
    leading = true;
  }
  if (!m.isEmpty() && isWildcardChar(m.back())) m.chop(1);
  mode_ = leading ? (fixedEnd ? Mode::EndsWith : Mode::Contains) : (fixedEnd ? Mode::Exact : Mode::BeginsWith);
  text_ = ignoreCase ? m.toLower() : m;
}

bool TSearchMask::Matches(const QString &text) const {
  const QString t = ignoreCase_ ? text.toLower() : text;
  switch (mode_) {
    // Exact requires equal length as well as a match from the start.
    case Mode::Exact: return t.size() == text_.size() && matchesAt(t, 0, text_);
    case Mode::BeginsWith: return matchesAt(t, 0, text_);
    case Mode::EndsWith: return matchesAt(t, int(t.size() - text_.size()), text_);
    case Mode::Contains:
      for (int at = 0; at + text_.size() <= t.size(); ++at)
        if (matchesAt(t, at, text_)) return true;
      return false;
  }
  return false;
}

// Walks from the current record, or the next, towards the end without wrapping, for at most
// RecordCount steps. A search stops on the first match and stays there. With replace, every match
// gets the mask text replaced ignoring case, and the data returns to the start record, as it does
// when nothing matched.
bool findInDataSource(TDataSource *source, const QString &fieldName, const QString &mask,
                      const QString &replacement, bool replace, bool fromNext, bool ignoreCase) {
  TDataSet *data = source ? source->DataSet() : nullptr;
  if (!data || !data->Active() || !data->FindField(fieldName)) return false;
  const int start = data->RecNo();
  data->DisableControls();
  const TSearchMask parsed(mask, ignoreCase);
  if (fromNext) data->Next();
  bool found = false;
  for (int n = data->RecordCount(); n > 0 && !data->Eof(); --n) {
    TField *field = data->FieldByName(fieldName);
    if (parsed.Matches(field->AsString())) {
      found = true;
      if (!replace) break;
      data->Edit();
      QString value = field->AsString();
      value.replace(parsed.Text(), replacement, Qt::CaseInsensitive);
      field->SetAsString(value);
      data->Post();
    }
    data->Next();
  }
  if (!found || replace) data->SetRecNo(start);
  data->EnableControls();
  return found;
}

bool textMatches(const QString &sub, const QString &text, bool anywhere) {
  // An empty sub never matches.
  if (sub.isEmpty()) return false;
  return anywhere ? text.contains(sub, Qt::CaseInsensitive) : text.startsWith(sub, Qt::CaseInsensitive);
}

QWidget *findFormByName(const QString &name) {
  QWidget *found = nullptr;
  // With several forms of one name, the last one listed wins.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == name) found = w;
  return found;
}

// Reads the keyboard state at the time of the call, not from an event.
bool isCtrlDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
bool isShiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
