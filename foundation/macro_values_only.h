// Expansions whose macro tokens may only give values. While a
// TMacroValuesOnly lives, no expansion of the macro language (at any
// depth: texts that get_sql fetches, statements that lookup_sql runs,
// values of parameters put into a text) sets a parameter or runs a function
// with side effects: meeting such a token raises EMacroValuesOnly before
// any token of that text is evaluated. The query paths of the data layer
// also pass every statement they prepare to the scope's statement check
// before it is sent.
//
// GUI thread only; scopes nest, and a refusal counts for every scope that
// is open.
#pragma once

#include <QString>
#include <functional>

#include "foundation/nmq_exceptions.h"

// A refusal: the German reason as its message.
NMQ_DECLARE_EXCEPTION(EMacroValuesOnly, EnmqException)

class TMacroValuesOnly {
 public:
  // The reason a prepared statement may not be sent, empty when it may.
  using StatementCheck = std::function<QString(const QString &sql)>;

  // check may be empty: only the macro tokens are restricted then.
  explicit TMacroValuesOnly(StatementCheck check = {});
  ~TMacroValuesOnly();
  TMacroValuesOnly(const TMacroValuesOnly &) = delete;
  TMacroValuesOnly &operator=(const TMacroValuesOnly &) = delete;

  // The first refusal met while this scope was open; it stays even when a
  // caller on the way caught the exception.
  const QString &Fault() const { return fault_; }

  // True while a scope is open.
  static bool Active();
  // Notes reason in every open scope and raises EMacroValuesOnly with it.
  [[noreturn]] static void Refuse(const QString &reason);

 private:
  StatementCheck check_;
  QString fault_;

  friend void checkValuesOnlyStatement(const QString &sql);
};

// The German reason naming the first token of text that sets a parameter
// or runs a function with side effects (set_glo_var, set_glo_param and the
// functions that run only with executeFunctions); empty when there is none.
QString macroSideEffectFault(const QString &text);

// Passes the statement as it will be sent to the check of every open
// scope; raises with the first reason given. Nothing while none is open.
void checkValuesOnlyStatement(const QString &sql);
