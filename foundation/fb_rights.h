// Function-area rights: levels and accesses with their fixed codes, sets of
// function areas as 32-bit masks over the letters "HWFDPTRLAUKQG", and the
// rights matrix TnmqFB of the current user.
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

#include "foundation/nmq_classes.h"

enum TnmqFBLevel { flMandant = 16, flUser = 32, flMenu = 48, flObject = 64, flData = 80 };
enum TnmqFBAccess { faQuery = 16, faRead = 32, faWrite = 48, faAdmin = 64 };

// The alphabet of function areas; bit i stands for its i-th letter.
inline const QString FbAlphabet = QStringLiteral("HWFDPTRLAUKQG");
inline constexpr quint32 FbAllAreas = 0xFFFFFFFFu;  // written "%"

// Code checks: a code outside the tables raises EnmqException
// ("Unbekannter FB Level %s." / "Unbekannter FB Zugriff %s.").
TnmqFBLevel fbLevelFromCode(int code);
TnmqFBAccess fbAccessFromCode(int code);
// Index of a level (1..5) and of an access (0..3) in the matrix.
int fbLevelIndex(TnmqFBLevel level);
int fbAccessIndex(TnmqFBAccess access);

// "%" gives all areas at once; upper-case letters of the alphabet set their
// bits; everything else is ignored.
quint32 FbLettersToMask(const QString &letters);
// The letters of the set bits in alphabet order (all areas: every letter).
QString FbMaskToLetters(quint32 mask);

class TnmqFB : public TnmqObject {
 public:
  TnmqFB();
  // Levels 1..5 and accesses 0..3 as indexes; others raise EnmqException.
  void SetMask(int level, int access, quint32 mask);
  quint32 Mask(int level, int access) const;
  // All bits, narrowed by every level from the given one up to the first:
  // each grants the OR of its masks at this access and every higher one.
  quint32 EffectiveMask(int level, int access) const;
  // All: mask wholly within the effective mask; otherwise it may also just
  // share a bit with it (an empty mask always passes).
  virtual bool HasAccess(quint32 mask, int level, int access, bool all) const;
  virtual bool HasAccessLetters(const QString &letters, int level, int access, bool all) const;
  // The SQL condition on the FB column (alias prefix when given).
  virtual void FbSqlFilter(quint32 mask, const QString &alias, QString &condition) const;

 private:
  static int cell(int level, int access);
  std::array<quint32, 24> masks_{};
};
