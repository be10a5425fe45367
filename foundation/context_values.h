// Reads and writes of global and user parameters for routines that may run
// before the application context exists: without a context a read answers
// its default and a write does nothing.
#pragma once

#include <QString>

#include "foundation/context.h"

inline QString gloParamStr(const QString &name, const QString &def = {}) {
  TnmqContext *context = nmqContext();
  return context ? context->GetGloParam(name, def) : def;
}

inline bool gloParamBool(const QString &name, bool def = false) {
  TnmqContext *context = nmqContext();
  return context ? context->GetGloParamBool(name, def) : def;
}

inline int gloParamInt(const QString &name, int def = 0) {
  TnmqContext *context = nmqContext();
  return context ? context->GetGloParamInt(name, def) : def;
}

inline void setGloParamStr(const QString &name, const QString &value) {
  if (TnmqContext *context = nmqContext()) context->SetGloParamStr(name, value);
}

inline void setGloParamBool(const QString &name, bool value) {
  if (TnmqContext *context = nmqContext()) context->SetGloParamBool(name, value);
}

inline void setGloParamInt(const QString &name, int value) {
  if (TnmqContext *context = nmqContext()) context->SetGloParamInt(name, value);
}

// The two parameters every long run reads and writes: the cancel flag and
// the last error text.
inline bool gloCancel() { return gloParamBool(QStringLiteral("GloCancel")); }
inline void setGloCancel(bool on) { setGloParamBool(QStringLiteral("GloCancel"), on); }
inline QString gloError() { return gloParamStr(QStringLiteral("GloError")); }
inline void setGloError(const QString &text) { setGloParamStr(QStringLiteral("GloError"), text); }

inline QString gloVarStr(const QString &name, const QString &def) {
  TnmqContext *context = nmqContext();
  return context ? context->GetGloVar(name, def) : def;
}

inline void setGloVarStr(const QString &name, const QString &value) {
  if (TnmqContext *context = nmqContext()) context->SetGloVar(name, value);
}

// The effective function-area letters of a level for query access; empty
// without a context.
inline QString fbQueryLetters(TnmqFBLevel level) {
  TnmqContext *context = nmqContext();
  return context ? context->GetFBLetters(level, faQuery) : QString();
}
