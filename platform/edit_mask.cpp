// Parsing the platform's edit masks and converting between edit texts and
// values.
#include "platform/edit_mask.h"

namespace {

// The index of the first field separator ";" that no "\" escapes, or -1.
int fieldEnd(const QString &text, int from) {
  for (int i = from; i < text.size(); ++i) {
    // A backslash skips the character after it, so an escaped ";" stays in the field and never
    // ends it.
    if (text.at(i) == u'\\') ++i;
    else if (text.at(i) == u';') return i;
  }
  return -1;
}

bool isRequired(QChar mask) { return mask == u'L' || mask == u'A' || mask == u'C' || mask == u'0'; }

bool maskAccepts(QChar mask, QChar c) {
  switch (mask.unicode()) {
    case u'L':
    case u'l':
      return c.isLetter();
    case u'A':
    case u'a':
      return c.isLetterOrNumber();
    case u'C':
    case u'c':
      return c.isPrint();
    case u'0':
    case u'9':
      return c >= u'0' && c <= u'9';
    case u'#':
      return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
    default:
      return false;
  }
}

}  // namespace

void TEditMask::SetDefinition(const QString &definition) {
  definition_ = definition;
  positions_.clear();
  saveLiterals_ = true;
  blank_ = QLatin1Char('_');
  const int maskEnd = fieldEnd(definition, 0);
  // Without a ";" the whole definition is the mask, and saving literals and "_" as the blank stay
  // as set above.
  parseMask(maskEnd < 0 ? definition : definition.left(maskEnd));
  if (maskEnd < 0) return;
  const int saveEnd = fieldEnd(definition, maskEnd + 1);
  const QString save = definition.mid(maskEnd + 1, saveEnd < 0 ? -1 : saveEnd - maskEnd - 1);
  // Only a save field starting with "0" drops the literals; an empty or any other field keeps
  // them.
  saveLiterals_ = !save.startsWith(u'0');
  // The blank is the first character after the second separator: "000;1;." gives ".".
  if (saveEnd >= 0 && saveEnd + 1 < definition.size()) blank_ = definition.at(saveEnd + 1);
}

void TEditMask::parseMask(const QString &mask) {
  Case section = Case::None;
  for (int i = 0; i < mask.size(); ++i) {
    const QChar c = mask.at(i);
    if (c == u'!') continue;
    // The pair "<>" is checked before a single "<" or ">", so it resets the case instead of
    // turning on lower case.
    if (c == u'<' && i + 1 < mask.size() && mask.at(i + 1) == u'>') {
      section = Case::None;
      ++i;
    } else if (c == u'<' || c == u'>') {
      section = c == u'<' ? Case::Lower : Case::Upper;
    } else if (c == u'\\' && i + 1 < mask.size()) {
      positions_.append({QChar(), mask.at(++i), Case::None});
    } else if (QStringLiteral("LlAaCc09#").contains(c)) {
      positions_.append({c, QChar(), section});
    } else {
      const QChar shown = c == u'_' ? QChar(u' ') : c == u'/' ? QChar(u'.') : c;
      positions_.append({QChar(), shown, Case::None});
    }
  }
}

bool TEditMask::IsLiteral(int pos) const {
  return pos >= 0 && pos < positions_.size() && positions_.at(pos).mask.isNull();
}

QChar TEditMask::Accept(int pos, QChar c) const {
  if (pos < 0 || pos >= positions_.size() || IsLiteral(pos)) return QChar();
  const Position &p = positions_.at(pos);
  // The case rule applies before the check, so under ">" a typed "a" becomes "A" and is tested as
  // "A".
  const QChar cased = p.caseRule == Case::Upper ? c.toUpper() : p.caseRule == Case::Lower ? c.toLower() : c;
  return maskAccepts(p.mask, cased) ? cased : QChar();
}

int TEditMask::NextEditable(int pos) const {
  for (int i = qMax(pos, 0); i < positions_.size(); ++i)
    if (!IsLiteral(i)) return i;
  return positions_.size();
}

int TEditMask::PrevEditable(int pos) const {
  for (int i = qMin(pos, int(positions_.size())) - 1; i >= 0; --i)
    if (!IsLiteral(i)) return i;
  return -1;
}

QString TEditMask::EmptyText() const {
  QString text;
  for (const Position &p : positions_) text += p.mask.isNull() ? p.literal : blank_;
  return text;
}

QString TEditMask::EditTextOf(const QString &value) const {
  QString text = EmptyText();
  int from = 0;
  for (int i = 0; i < positions_.size() && from < value.size(); ++i) {
    // A saved literal takes a value character too, which is passed over unchecked whatever it
    // holds.
    if (IsLiteral(i)) {
      if (saveLiterals_) ++from;  // the value holds the literal here
      continue;
    }
    // Each value character goes to the next editable position; one the position refuses is used up
    // all the same and leaves the blank there.
    const QChar typed = Accept(i, value.at(from++));
    if (!typed.isNull()) text[i] = typed;
  }
  return text;
}

QString TEditMask::ValueOf(const QString &editText) const {
  // Without a mask the edit text is its own value.
  if (IsEmpty()) return editText;
  QString value;
  bool filled = false;
  for (int i = 0; i < positions_.size(); ++i) {
    // An edit text shorter than the mask reads as blanks past its end.
    const QChar c = i < editText.size() ? editText.at(i) : blank_;
    if (IsLiteral(i)) {
      // Literals come from the mask, not from the edit text, whatever that holds at their
      // positions.
      if (saveLiterals_) value += positions_.at(i).literal;
    } else if (c == blank_) {
      value += u' ';
    } else {
      value += c;
      filled = true;
    }
  }
  // With mask "00;0" the edit text "__" gives the empty value, not two spaces.
  return filled ? value : QString();
}

bool TEditMask::IsComplete(const QString &editText) const {
  for (int i = 0; i < positions_.size(); ++i)
    if (!IsLiteral(i) && isRequired(positions_.at(i).mask) && (i >= editText.size() || editText.at(i) == blank_))
      return false;
  return true;
}
