// Function-area rights: code conversions, letters and masks, and the rights
// matrix with its effective masks and SQL condition.
#include "foundation/fb_rights.h"

#include "foundation/nmq_exceptions.h"

// Valid codes are the multiples of 16 from 16 to 80. For example, 40 fails the modulo test and 96
// fails the range test.
TnmqFBLevel fbLevelFromCode(int code) {
  if (code % 16 != 0 || code < flMandant || code > flData)
    throw EnmqException(QStringLiteral("Unbekannter FB Level %1.").arg(code));
  return TnmqFBLevel(code);
}

TnmqFBAccess fbAccessFromCode(int code) {
  if (code % 16 != 0 || code < faQuery || code > faAdmin)
    throw EnmqException(QStringLiteral("Unbekannter FB Zugriff %1.").arg(code));
  return TnmqFBAccess(code);
}

// Level index is code / 16 (flUser 32 gives 2). Access index is code / 16 - 1 (faQuery 16 gives 0,
// faAdmin 64 gives 3).
int fbLevelIndex(TnmqFBLevel level) { return int(fbLevelFromCode(int(level))) / 16; }
int fbAccessIndex(TnmqFBAccess access) { return int(fbAccessFromCode(int(access))) / 16 - 1; }

// A "%" anywhere answers all bits at once, whatever letters came before it. indexOf compares
// case-sensitively, so a lower-case letter finds no bit. For example, "HF" sets bits 0 and 2,
// giving 5.
quint32 FbLettersToMask(const QString &letters) {
  quint32 mask = 0;
  for (const QChar c : letters) {
    if (c == QLatin1Char('%')) return FbAllAreas;
    const int bit = FbAlphabet.indexOf(c);
    if (bit >= 0) mask |= 1u << bit;
  }
  return mask;
}

// Only the alphabet's 13 bits are tested, so FbAllAreas gives every letter and higher bits are
// dropped.
QString FbMaskToLetters(quint32 mask) {
  QString letters;
  for (int bit = 0; bit < FbAlphabet.size(); ++bit)
    if (mask & (1u << bit)) letters += FbAlphabet[bit];
  return letters;
}

TnmqFB::TnmqFB() = default;

// Level 1..5 and access 0..3 map to access * 6 + level, at most 23, which fits the 24 cells. The
// error texts turn indexes back into codes, so level 2 is reported as 32.
int TnmqFB::cell(int level, int access) {
  if (level < 1 || level > 5) throw EnmqException(QStringLiteral("Unbekannter FB Level %1.").arg(level * 16));
  if (access < 0 || access > 3)
    throw EnmqException(QStringLiteral("Unbekannter FB Zugriff %1.").arg((access + 1) * 16));
  return access * 6 + level;
}

void TnmqFB::SetMask(int level, int access, quint32 mask) { masks_[size_t(cell(level, access))] = mask; }

quint32 TnmqFB::Mask(int level, int access) const { return masks_[size_t(cell(level, access))]; }

quint32 TnmqFB::EffectiveMask(int level, int access) const {
  // Called only to reject bad indexes before the loops read the matrix.
  cell(level, access);
  quint32 result = FbAllAreas;
  // For example, level 3 with access 1: each of levels 3, 2 and 1 grants the OR of its masks at
  // accesses 1 to 3. An area survives the AND only if every one of these levels grants it.
  for (int l = level; l >= 1; --l) {
    quint32 granted = 0;
    for (int a = access; a <= 3; ++a) granted |= Mask(l, a);
    result &= granted;
  }
  return result;
}

bool TnmqFB::HasAccess(quint32 mask, int level, int access, bool all) const {
  const quint32 effective = EffectiveMask(level, access);
  const bool within = (mask & effective) == mask;
  return all ? within : (within || (mask & effective) != 0);
}

bool TnmqFB::HasAccessLetters(const QString &letters, int level, int access, bool all) const {
  return HasAccess(FbLettersToMask(letters), level, access, all);
}

// One UPPER(FB) LIKE per letter, ORed together, then the clause that also accepts an FB that is
// NULL, "%" or empty. For example, alias "t" and mask 5 give "UPPER(t.FB) LIKE '%H%' OR
// UPPER(t.FB) LIKE '%F%' OR NVL(t.FB, '%') = '%' OR t.FB = ''".
void TnmqFB::FbSqlFilter(quint32 mask, const QString &alias, QString &condition) const {
  const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  const QString letters = FbMaskToLetters(mask);
  condition.clear();
  if (!letters.contains(QLatin1Char('%'))) {
    for (const QChar letter : letters) {
      if (!condition.isEmpty()) condition += QStringLiteral(" OR ");
      condition += QStringLiteral("UPPER(%1FB) LIKE '%%2%'").arg(prefix, QString(letter));
    }
  }
  if (!condition.isEmpty()) condition += QStringLiteral(" OR ");
  condition += QStringLiteral("NVL(%1FB, '%') = '%' OR %1FB = ''").arg(prefix);
}
