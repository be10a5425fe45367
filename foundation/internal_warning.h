// Internal warnings of the lowest layers: LogInternalWarning builds the line
// and hands it to the installed sink. The default sink writes to standard
// error; the program installs the message output's sink (message_output.h),
// so text routines warn without pulling in boxes, windows or sockets.
#pragma once

#include <QString>

class QObject;

// Receives every internal warning while installed.
class TInternalWarningSink {
 public:
  virtual ~TInternalWarningSink() = default;
  // line: the warning text and the components' paths (see
  // LogInternalWarning); force: the caller wants the developer to see it
  // even without a debugger. Must not throw.
  virtual void InternalWarning(const QString &line, bool force) = 0;
};

// Installs sink for all later warnings and answers the sink installed
// before (nullptr for the default). nullptr reinstalls the default, which
// writes "interne Warnung: " + line to standard error. The caller keeps
// ownership; the sink must stay alive while installed.
TInternalWarningSink *setInternalWarningSink(TInternalWarningSink *sink);

// Hands text + " " + ComponentPath(component) + " " + ComponentPath(component2)
// to the installed sink (two blanks follow the text when both are absent).
void LogInternalWarning(const QString &text, const QObject *component = nullptr,
                        const QObject *component2 = nullptr, bool force = false);

// "owner.owner.name" of a component, empty for none. The owner of a window
// without a parent is the application, which owns the forms.
QString ComponentPath(const QObject *object);
