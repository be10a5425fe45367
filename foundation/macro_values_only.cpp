// The open values-only scopes, their refusals and statement checks.
#include "foundation/macro_values_only.h"

#include <vector>

#include "foundation/macro_dispatcher.h"
#include "foundation/sql_params.h"

namespace {

// Raw pointers in the order the scopes opened; each scope adds itself on construction and removes
// itself in its destructor.
std::vector<TMacroValuesOnly *> &openScopes() {
  static std::vector<TMacroValuesOnly *> scopes;
  return scopes;
}

}  // namespace

TMacroValuesOnly::TMacroValuesOnly(StatementCheck check) : check_(std::move(check)) {
  openScopes().push_back(this);
}

// std::erase removes this scope wherever it stands, so scopes closed out of order still leave the
// list right.
TMacroValuesOnly::~TMacroValuesOnly() { std::erase(openScopes(), this); }

bool TMacroValuesOnly::Active() { return !openScopes().empty(); }

void TMacroValuesOnly::Refuse(const QString &reason) {
  // Only scopes without a fault take the reason, so each keeps the first refusal met while it was
  // open.
  for (TMacroValuesOnly *scope : openScopes())
    if (scope->fault_.isEmpty()) scope->fault_ = reason;
  throw EMacroValuesOnly(reason);
}

QString macroSideEffectFault(const QString &text) {
  // Every "::" token of the text is checked before any is evaluated; the first one with side
  // effects is named with its colons.
  TSqlParams tokens(text, QStringLiteral("::"));
  tokens.Parse();
  for (int i = 0; i < tokens.Count(); ++i)
    if (TMacroDispatcher::HasSideEffects(macroTokenName(tokens.RawText(i))))
      return QStringLiteral("Makrofunktion mit Nebenwirkung ist hier nicht zulässig: ::") + tokens.RawText(i) +
             QStringLiteral("::");
  return QString();
}

void checkValuesOnlyStatement(const QString &sql) {
  // A copy, so the loop is not disturbed if a check opens or closes scopes; the first reason given
  // raises, and later checks do not run.
  const std::vector<TMacroValuesOnly *> scopes = openScopes();
  for (TMacroValuesOnly *scope : scopes) {
    if (!scope->check_) continue;
    const QString reason = scope->check_(sql);
    if (!reason.isEmpty()) TMacroValuesOnly::Refuse(reason);
  }
}
