// The functions of the macro language with side effects (files, ini files,
// programs, plug-ins, waits) and the resolution of their arguments.
#include "foundation/context_values.h"
#include "foundation/file_routines.h"
#include "foundation/file_text.h"
#include "foundation/ini_routines.h"
#include "foundation/macro_dispatcher.h"
#include "foundation/macro_fixed_tokens.h"
#include "foundation/macro_services.h"
#include "foundation/message_output.h"
#include "foundation/process_routines.h"
#include "foundation/string_routines.h"
#include "foundation/token_routines.h"
#include "platform/string_list.h"

namespace {

// The text each function here answers once its work is done; readIniValue answers the value it
// read instead.
const QString kDash = QStringLiteral("--");
// A parameter whose value holds its own token must not resolve for ever.
constexpr int kMaxArgumentPasses = 10;

// Decides whether resolveMacroArguments needs another pass; the match ignores case and is made
// after removeBlanks, so blanks inside the token do not hide it.
bool holdsGetGloVar(const QString &text) {
  return removeBlanks(text, QStringLiteral(" "))
      .contains(QStringLiteral(":get_glo_var"), Qt::CaseInsensitive);
}

// The value of a get_glo_var or get_glo_param token inside arguments; the
// keep mark for any other token.
QString argumentTokenValue(const QString &raw, const QString &args) {
  const QString name = macroTokenName(raw);
  // The first argument and the rest after the first comma go to the look-up as its two values, so
  // commas in that rest stay together.
  if (name.compare(QStringLiteral("get_glo_var"), Qt::CaseInsensitive) == 0)
    return gloVarStr(macroFirstArgument(args), macroRestAfterFirstComma(args));
  if (name.compare(QStringLiteral("get_glo_param"), Qt::CaseInsensitive) == 0)
    return macroGloParam(macroFirstArgument(args), macroRestAfterFirstComma(args));
  return SqlParamKeepMark;
}

// The n-th of the resolved arguments.
class Arguments {
 public:
  // Arguments are resolved once, here, and only then split at commas, so a resolved value holding
  // a comma moves the later arguments; callers count from 1.
  explicit Arguments(const QString &args) : text_(resolveMacroArguments(args)) {}
  QString operator[](int n) const { return getToken(text_, QStringLiteral(","), n); }
  const QString &text() const { return text_; }

 private:
  QString text_;
};

// QString::toInt answers 0 for text that is no number, so "abc" waits 0 ms.
int milliseconds(const QString &text) { return text.trimmed().toInt(); }

}  // namespace

// The name is trimmed and compared ignoring case, so " glopassw " also answers def.
QString macroGloParam(const QString &name, const QString &def) {
  // The password must not reach SQL texts, their logs and protocols.
  if (name.trimmed().compare(QStringLiteral("GloPassw"), Qt::CaseInsensitive) == 0) return def;
  return gloParamStr(name.trimmed(), def);
}

QString resolveMacroArguments(const QString &args) {
  QString text = args;
  // Fixed tokens go first, so a get_glo_var token inside a fixed token's value is caught by the
  // passes below.
  replaceFixedTokens(text);
  // At most kMaxArgumentPasses passes, each resolving every "::" token found; a value bringing
  // another get_glo_var gets a further pass.
  for (int pass = 0; pass < kMaxArgumentPasses && holdsGetGloVar(text); ++pass) {
    TSqlParams params(text, QStringLiteral("::"));
    params.Parse();
    for (int i = 0; i < params.Count(); ++i)
      params.SetValueAt(i, argumentTokenValue(params.RawText(i), params.Argument(i)));
    QString next;
    params.Replace(&text, QString(), next);
    // A pass that changes nothing ends the loop early, e.g. when only kept tokens are left.
    if (next == text) break;
    text = next;
  }
  return text;
}

QString TMacroDispatcher::execPlugin(const TMacroToken &t) {
  TStringList lines;
  // The raw arguments, not resolved, become one line each; the plug-in's result is ignored.
  strToList(&lines, t.args, QStringLiteral(","), true, true);
  macroServices().ExecPlugin(lines, false);
  return kDash;
}

QString TMacroDispatcher::noAction(const TMacroToken &) { return kDash; }

QString TMacroDispatcher::shellOpen(const TMacroToken &t) {
  const Arguments a(t.args);
  shellOpenIn(nullptr, a[1], a[2], a[3]);
  return kDash;
}

QString TMacroDispatcher::fileCopy(const TMacroToken &t) {
  const Arguments a(t.args);
  // Only a third argument starting with '1' sets the last flag: "1" gives true, "0" or empty gives
  // false.
  copyFile(a[1], a[2], a[3].startsWith(QLatin1Char('1')));
  return kDash;
}

QString TMacroDispatcher::fileDelete(const TMacroToken &t) {
  // The whole resolved argument text, trimmed, is one file name; it is not split at commas.
  deleteFileQuiet(Arguments(t.args).text().trimmed());
  return kDash;
}

QString TMacroDispatcher::readIniValue(const TMacroToken &t) {
  const Arguments a(t.args);
  return readIni(a[1], a[2], a[3], a[4]);
}

QString TMacroDispatcher::writeIniValue(const TMacroToken &t) {
  const Arguments a(t.args);
  // Unlike the other functions, this one answers the value read.
  writeIni(a[1], a[2], a[3], a[4], true);
  return kDash;
}

QString TMacroDispatcher::wait(const TMacroToken &t) {
  // The raw arguments are used unresolved, as one number of milliseconds.
  waitWithMessages(milliseconds(t.args));
  return kDash;
}

QString TMacroDispatcher::waitForFile(const TMacroToken &t) {
  ::waitForFile(milliseconds(getToken(t.args, QStringLiteral(","), 1)),
                getToken(t.args, QStringLiteral(","), 2));
  return kDash;
}

QString TMacroDispatcher::execAndWait(const TMacroToken &t) {
  const Arguments a(t.args);
  // A program that cannot start is only logged with its name; the token still answers "--".
  if (!runAndWait(a[1], a[2]))
    LogInternalWarning(QStringLiteral("execAndWait : Programm konnte nicht gestartet werden: ") + a[1]);
  return kDash;
}
