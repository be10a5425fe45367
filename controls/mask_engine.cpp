// The mask engine: parsing and rebuilding the mask text, the initial text
// with its filled runs, caret positions and the key protocol.
#include "controls/mask_engine.h"

#include "platform/ansi_codec.h"
#include "platform/ui/beep.h"
#include "platform/clock.h"

namespace {

// kMaskChars are the characters SetEditMask keeps as positions. kEditableChars are those the caret
// stops on outside admin mode. kFilledChars are those InitialText fills with run text instead of
// EmptyChar. Lower-case filled letters are in both of the last two sets; upper-case ones are only
// filled.
const QString kMaskChars = QStringLiteral("09ACDHLMNSWYZacdhlmnswyz");
const QString kEditableChars = QStringLiteral("09ACLacdhlmnswyz");
const QString kFilledChars = QStringLiteral("DHMNSWYZdhmnswyz");

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Characters of code 33 (or 32 with the space) to 128 and 160 to 255 of
// Windows-1252; a character outside the code page is refused.
bool isAnsiInRange(QChar c, int lowest) {
  if (!isAnsiChar(c)) return false;
  // The single converted byte is read as unsigned, so codes above 127 compare as 128 to 255 rather
  // than as negatives.
  const int code = static_cast<unsigned char>(toAnsi(QString(c)).at(0));
  return (code >= lowest && code <= 128) || (code >= 160 && code <= 255);
}

// Letters and digits are tested as ASCII only, so "L" refuses an accented letter that "C" accepts
// when the code page holds it. Of the filled characters, only the lower-case ones take a digit:
// "d" accepts "5", while "D" refuses every character.
bool maskAccepts(QChar mask, QChar c) {
  switch (mask.unicode()) {
    case u'0':
      return isAsciiDigit(c);
    case u'9':
      return isAsciiDigit(c) || c == u' ';
    case u'A':
      return isAsciiLetter(c) || isAsciiDigit(c);
    case u'a':
      return isAsciiLetter(c) || isAsciiDigit(c) || c == u' ';
    case u'L':
      return isAsciiLetter(c);
    case u'l':
      return isAsciiLetter(c) || c == u' ';
    case u'C':
      return isAnsiInRange(c, 33);
    case u'c':
      return isAnsiInRange(c, 32);
    default:
      return kFilledChars.contains(mask) && mask.isLower() && isAsciiDigit(c);
  }
}

QChar applyCase(TMaskCase rule, QChar c) {
  if (rule == TMaskCase::Upper) return c.toUpper();
  if (rule == TMaskCase::Lower) return c.toLower();
  return c;
}

// Pads with zeros on the left, and with truncation on keeps the leftmost characters: digits(5, 2)
// is "05".
QString digits(int value, int length) { return QString::number(value).rightJustified(length, u'0', true); }

// Monday of today's week (Sunday belongs to the week before); its day of
// the year divided by 7, plus 1; 53 counts as 1. Stored codes depend on
// this count, so it stays as it is rather than the ISO week.
int weekNumber(TDateTime today) {
  const TDateTime monday = IncDay(today, -((DayOfWeek(today) + 5) % 7));
  // A Monday on day 1 to 6 of the year gives week 1, day 7 gives week 2, and day 364 gives 53,
  // which then counts as 1.
  const int week = monday.ToQDate().dayOfYear() / 7 + 1;
  return week == 53 ? 1 : week;
}

// Emits the case signs that take the open section to want.
void switchCase(QString &out, TMaskCase &open, TMaskCase want) {
  // Leaving a section emits its opposite sign, then the wanted section's sign. From Upper to Lower
  // this gives "<<", which SetEditMask parses as Upper, then None, then Lower; from Upper to None
  // it gives "<".
  if (open == want) return;
  if (open == TMaskCase::Lower) out += u'>';
  if (open == TMaskCase::Upper) out += u'<';
  if (want == TMaskCase::Lower) out += u'<';
  if (want == TMaskCase::Upper) out += u'>';
  open = want;
}

void toggleQuote(QString &out, bool &open, bool want, QChar quote) {
  if (open == want) return;
  out += quote;
  open = want;
}

}  // namespace

// --- Mask text -----------------------------------------------------------

void TnmqCustomMaskEditor::SetEditMask(const QString &mask) {
  // Double quotes toggle fixed literals, which drop the case rule. Single quotes toggle default
  // text, kept as mask "c" with the character as literal. "<" and ">" switch the case section even
  // inside quotes. Spaces outside quotes and unknown characters are dropped, so they never come
  // back from EditMask.
  positions_.clear();
  bool fixed = false;
  bool defaultText = false;
  TMaskCase section = TMaskCase::None;
  for (const QChar c : mask) {
    if (c == u'"') {
      fixed = !fixed;
    } else if (c == u'\'') {
      defaultText = !defaultText;
    } else if (c == u'<') {
      section = section == TMaskCase::Upper ? TMaskCase::None : TMaskCase::Lower;
    } else if (c == u'>') {
      section = section == TMaskCase::Lower ? TMaskCase::None : TMaskCase::Upper;
    } else if (c == u' ' && !fixed && !defaultText) {
      continue;
    } else if (fixed) {
      positions_.append({QChar(), c, TMaskCase::None});
    } else if (defaultText) {
      positions_.append({QLatin1Char('c'), c, section});
    } else if (kMaskChars.contains(c)) {
      positions_.append({c, QChar(), section});
    }
  }
  // Resetting the counter makes the Z runs of the next InitialText start again at 1.
  FormerValue = 0;
  if (OnChange) OnChange();
}

QString TnmqCustomMaskEditor::EditMask() const {
  // For each position, it emits the case signs, then closes the other quote before opening its
  // own, then writes the literal or the mask character.
  QString out;
  bool doubleQuote = false;
  bool singleQuote = false;
  TMaskCase section = TMaskCase::None;
  for (const TMaskPosition &p : positions_) {
    switchCase(out, section, p.caseRule);
    const bool isFixed = p.mask.isNull();
    const bool isDefault = !isFixed && !p.literal.isNull();
    // Close the other quote before opening one, so the toggles never nest.
    if (!isFixed) toggleQuote(out, doubleQuote, false, u'"');
    if (!isDefault) toggleQuote(out, singleQuote, false, u'\'');
    toggleQuote(out, doubleQuote, isFixed, u'"');
    toggleQuote(out, singleQuote, isDefault, u'\'');
    out += isFixed || isDefault ? p.literal : p.mask;
  }
  // Closes an open case section with its opposite sign and closes any open quote, so the text
  // parses back to the same positions.
  if (section == TMaskCase::Lower) out += u'>';
  if (section == TMaskCase::Upper) out += u'<';
  if (doubleQuote) out += u'"';
  if (singleQuote) out += u'\'';
  return out;
}

// --- Initial text --------------------------------------------------------

QString TnmqCustomMaskEditor::InitialText() {
  // Positions with a literal show it, default-text positions included. A run of one filled mask
  // character without literals becomes one runText call: "DD" gives today's day as two digits.
  // Every other position shows EmptyChar.
  QString text;
  for (int i = 0; i < positions_.size();) {
    const TMaskPosition &p = positions_.at(i);
    if (!p.literal.isNull()) {
      text += p.literal;
      ++i;
    } else if (kFilledChars.contains(p.mask)) {
      int end = i + 1;
      while (end < positions_.size() && positions_.at(end).literal.isNull() && positions_.at(end).mask == p.mask) ++end;
      text += runText(p.mask, end - i);
      i = end;
    } else {
      text += EmptyChar;
      ++i;
    }
  }
  return text;
}

QString TnmqCustomMaskEditor::runText(QChar mask, int n) {
  const char16_t kind = mask.toUpper().unicode();
  if (kind == u'Z') {
    // Each Z run advances the counter once, and the increment wraps through unsigned arithmetic.
    // The number's leftmost n digits are padded with zeros: counter 7 with n 3 gives "007",
    // counter 12345 gives "123".
    FormerValue = static_cast<qint32>(static_cast<quint32>(FormerValue) + 1u);
    return QString::number(FormerValue).left(n).rightJustified(n, u'0');
  }
  const QString zeros(n, u'0');
  const bool isDate = kind == u'D' || kind == u'M' || kind == u'Y' || kind == u'W';
  // Date kinds need ActualDate and time kinds need ActualTime; otherwise the run is zeros. Only
  // the lengths listed give a value, so "DDDD" gives "0000".
  if (isDate ? !ActualDate : !ActualTime) return zeros;
  if (isDate) {
    const QDate today = Date().ToQDate();
    if (kind == u'D' && n == 2) return digits(today.day(), 2);
    if (kind == u'D' && n == 3) return digits(today.dayOfYear(), 3);
    if (kind == u'M' && n == 2) return digits(today.month(), 2);
    // Year 2024 gives "24" for two digits and "2024" for four.
    if (kind == u'Y' && (n == 2 || n == 4)) return digits(today.year() % (n == 2 ? 100 : 10000), n);
    if (kind == u'W' && n == 2) return digits(weekNumber(Date()), 2);
    return zeros;
  }
  if (n != 2) return zeros;
  int hour, minute, second, msec;
  DecodeTime(Time(), hour, minute, second, msec);
  // H gives the hour, N the minute, and any other time kind the second.
  return digits(kind == u'H' ? hour : kind == u'N' ? minute : second, 2);
}

// --- Caret positions -----------------------------------------------------

bool TnmqCustomMaskEditor::qualifies(int pos) const {
  // In admin mode, every position with a mask character qualifies, default text and filled runs
  // included. Otherwise, only positions without a literal and with an editable mask character
  // qualify, so upper-case filled positions are skipped.
  const TMaskPosition &p = positions_.at(pos);
  if (adminMode_) return !p.mask.isNull();
  return p.literal.isNull() && kEditableChars.contains(p.mask);
}

void TnmqCustomMaskEditor::beep() const {
  if (BeepOnError) MessageBeep();
}

int TnmqCustomMaskEditor::FirstEditPos() const {
  if (!HasMask()) return 0;
  for (int i = 0; i < positions_.size(); ++i) {
    const TMaskPosition &p = positions_.at(i);
    // Outside admin mode, the first position without a literal counts, whatever its mask
    // character; if none is found, the result is one past the end.
    if (adminMode_ ? !p.mask.isNull() : p.literal.isNull()) return i;
  }
  return positions_.size();
}

// One past the last position, so End puts the caret after the text.
int TnmqCustomMaskEditor::LastEditPos() const { return positions_.size(); }

int TnmqCustomMaskEditor::NextEditPos(int pos) const {
  if (!HasMask()) return pos + 1;
  // Beeps when the caret is already past the last position; the search then finds nothing and
  // returns the count.
  if (pos > positions_.size() - 1) beep();
  // The lower bound of 0 lets callers pass selStart - 1, so that selStart itself can be found.
  for (int i = qMax(pos + 1, 0); i < positions_.size(); ++i)
    if (qualifies(i)) return i;
  return positions_.size();
}

int TnmqCustomMaskEditor::PrevEditPos(int pos) const {
  const int first = FirstEditPos();
  // At or before the first editable position, it beeps and stays there. Otherwise it searches
  // downwards, giving 0 if nothing qualifies.
  if (pos <= first) {
    beep();
    return first;
  }
  for (int i = qMin(pos, int(positions_.size())) - 1; i >= 0; --i)
    if (qualifies(i)) return i;
  return 0;
}

bool TnmqCustomMaskEditor::Accepts(int pos, QChar c) const {
  if (pos < 0 || pos >= positions_.size()) return false;
  const TMaskPosition &p = positions_.at(pos);
  return !p.mask.isNull() && maskAccepts(p.mask, c);
}

// --- Keys and mouse ------------------------------------------------------

void TnmqCustomMaskEditor::KeyDown(int &key, Qt::KeyboardModifiers shift, int &selLength, int &selStart,
                                   QString &text) {
  if (!HasMask()) return;
  // Admin mode is toggled before the snap below, so the snap already uses the new mode.
  if (ShortCut(key, shift) == AdminKey) adminMode_ = !adminMode_;
  // First snaps the caret forward to the nearest qualifying position at or after it. Only
  // unmodified keys then move it; a key with modifiers just snaps.
  selStart = NextEditPos(selStart - 1);
  if (!(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    switch (key) {
      case Qt::Key_Backspace:
        // Backspace steps back, then falls through to blank that position as Delete does.
        selStart = PrevEditPos(selStart);
        [[fallthrough]];
      case Qt::Key_Delete:
        if (selStart < text.size()) text[selStart] = EmptyChar;
        break;
      case Qt::Key_End:
        selStart = LastEditPos();
        break;
      case Qt::Key_Home:
        selStart = FirstEditPos();
        break;
      case Qt::Key_Left:
        selStart = PrevEditPos(selStart);
        break;
      case Qt::Key_Right:
        // From a wider selection, Right starts at its last character, so the caret passes the
        // whole selection.
        selStart = NextEditPos(selLength > 1 ? selStart + selLength - 1 : selStart);
        break;
      default:
        break;
    }
  }
  if (selLength > 1) selStart = NextEditPos(selStart - 1);
  // Exactly one position stays selected, and key is zeroed so the edit does no handling of its
  // own.
  selLength = 1;
  key = 0;
}

void TnmqCustomMaskEditor::KeyPress(QChar &key, QString &text, int &selLength, int &selStart) {
  Q_UNUSED(selLength);
  if (!HasMask()) return;
  if (selStart >= positions_.size()) beep();
  // Applies the position's case rule before the check, so "a" typed at an upper-case "L" becomes
  // "A" and passes. Backspace is left to KeyDown. The key is cleared either way, so the edit
  // inserts nothing.
  if (key != u'\b' && selStart < text.size() && selStart < positions_.size()) {
    const QChar typed = applyCase(positions_.at(selStart).caseRule, key);
    if (Accepts(selStart, typed)) {
      text[selStart] = typed;
      selStart = NextEditPos(selStart);
    } else {
      beep();
    }
  }
  key = QChar();
}

void TnmqCustomMaskEditor::KeyUp(int &key, Qt::KeyboardModifiers, int &selLength, int &, QString &) {
  // Keeps the one-position selection after any key but Tab, whose selection stays as it is.
  if (HasMask() && key != Qt::Key_Tab) selLength = 1;
}

void TnmqCustomMaskEditor::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int &selLength, int &selStart, QString &,
                                   int, int) {
  // Only a click without a dragged selection snaps the caret to the next qualifying position at or
  // after it and selects that position; a dragged selection stays.
  if (!HasMask() || selLength != 0) return;
  selStart = NextEditPos(selStart - 1);
  selLength = 1;
}
