// The command-line parameter reader.
#include "foundation/command_line.h"

#include "foundation/token_routines.h"
#include "platform/ansi_codec.h"
#include "platform/command_line_args.h"

namespace {

// The key matches the name, "/name" or "-name". With byFirstLetter, the name's first letter in the
// same three forms also matches, so "/v" matches the name "verbose". Both sides arrive
// lower-cased.
bool keyMatches(const QString &key, const QString &name, bool byFirstLetter) {
  const auto matches = [&](const QString &n) {
    return key == n || key == u'/' + n || key == u'-' + n;
  };
  return matches(name) || (byFirstLetter && matches(name.left(1)));
}

}  // namespace

bool getParamValue(const QString &name, QString &value, bool byFirstLetter, bool lowerCaseValue) {
  value.clear();
  if (name.isEmpty()) return false;
  const QString lowerName = ansiLowerCase(name);
  // i runs from 0, the program's path, up to ParamCount inclusive.
  for (int i = 0; i <= ParamCount(); ++i) {
    const QString parameter = ParamStr(i);
    const QString lower = ansiLowerCase(parameter);
    const QString key = getToken(lower, QStringLiteral("="), 1);
    // A parameter with an empty key, such as "=x" or a blank one, ends the search with false even
    // if a later parameter would match.
    if (key.isEmpty()) return false;
    if (keyMatches(key, lowerName, byFirstLetter)) {
      // The value comes from the original parameter unless lowerCaseValue is set. It is everything
      // after the first "=", so "/db=A=B" gives "A=B".
      value = getTokensFrom(lowerCaseValue ? lower : parameter, QStringLiteral("="), 2);
      return true;
    }
  }
  return false;
}
