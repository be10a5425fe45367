// The server participant and the direction of definition lines.
#include "replication/rules/replication_direction.h"

#include "foundation/text_values.h"

// Only the first character is tested, with its letter case: a code beginning "s" is a client.
bool isServerParticipant(const QString &code) { return code.startsWith(QLatin1Char('S')); }

QString lineDirection(const QString &params) {
  QString value;
  return getTextValue(params, QStringLiteral("DIRECTION"), QStringLiteral("BOTH"), QStringLiteral("\r\n"), value)
      .toUpper();
}

bool lineLeavesSide(const QString &direction, bool serverSide) {
  // Directions are compared exactly, in the upper case lineDirection gives. Any other text, such
  // as "NONE", leaves both sides.
  if (direction == QLatin1String("TOSERVER")) return !serverSide;
  if (direction == QLatin1String("TOCLIENT")) return serverSide;
  return true;
}
