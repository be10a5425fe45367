// Environment, names, logon kind, debugger and developer tests, build
// configuration and priority class.
#include "foundation/system_information.h"

#include <QSysInfo>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/small_text_routines.h"
#include "foundation/string_routines.h"
#include "platform/debugger_check.h"
#include "platform/string_list.h"

// This is the POSIX global environment array, declared here for the loop in environmentLines.
extern char **environ;

namespace {

// The development domain and the marker variable of a developer machine.
const QString kDeveloperDomain = QStringLiteral("NMQ-ENTWICKLUNG");
// It is read with qEnvironmentVariable and compared exactly, so only the text "1" counts; "true"
// or " 1" do not.
const char *const kDeveloperMarker = "NMQ_DEVELOPER_MACHINE";

struct BuildSwitch {
  const char *name;
  bool on;
};

// The on/off values are constants of this table. BuildConfigurationText lists them in table order
// and does not query the build.
const BuildSwitch kSwitches[] = {
    {"EUREKALOG", true},        {"EUREKALOG_VER5", true},   {"DEVEXP_VCL5", true},
    {"DEVEXPR_KAVOR", false},   {"DEVEXPR_1_25", false},    {"COMPILER_VERSION", true},
    {"ODAC", true},             {"ORACLE_ODAC", true},      {"NEW_ZIP_COMPONENT", false},
    {"USE_REPORT", false},      {"RBTEECHART", false},      {"USESCINTILLA", false},
    {"RTF_TEXT", false},        {"USE_OLECONTAINER", false}, {"DLL_MODUS", false},
    {"DLL_NOGUI", false},
};

QString switchLine(const QString &name, const QString &value) {
  // For example, "USE_REPORT" is padded with padRightBlanks to 24 and followed by ": False".
  return padRightBlanks(name, 24) + QStringLiteral(": ") + value;
}

QStringList environmentLines() {
  QStringList lines;
  // The walk stops at the terminating null entry and also tolerates a null environ. Each entry is
  // decoded with the local 8-bit codec.
  for (char **entry = environ; entry && *entry; ++entry) lines << QString::fromLocal8Bit(*entry);
  return lines;
}

}  // namespace

bool environmentToList(TStringList &list, bool clear) {
  if (clear) list.Clear();
  for (const QString &line : environmentLines()) list.Add(line);
  // The answer is always true; clear decides only whether earlier entries survive.
  return true;
}

QString environmentText() {
  QString text;
  // Every line gets CR LF, including the last, so a non-empty result always ends with a line
  // break.
  for (const QString &line : environmentLines()) text += line + QStringLiteral("\r\n");
  return text;
}

QString getEnvVar(const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); }

bool setEnvVar(const QString &name, const QString &value) {
  // An empty name, or one containing "=", cannot form a single name=value entry, so it is refused
  // with false before qputenv.
  if (name.isEmpty() || name.contains(QLatin1Char('='))) return false;
  return qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

bool IsConsoleSession() {
  const QString session = getEnvVar(QStringLiteral("SESSIONNAME"));
  // An unset variable and an empty one both count as console, because getEnvVar yields an empty
  // text for both.
  return isEmpty(session) || isSameText(session, QStringLiteral("Console"));
}

bool IsDeveloperMachine() {
  if (isSameText(getEnvVar(QStringLiteral("USERDOMAIN")), kDeveloperDomain)) return true;
  return qEnvironmentVariable(kDeveloperMarker) == QLatin1String("1");
}

bool debuggerActive() { return debuggerAttached(); }

// Host names longer than 15 characters are cut to their first 15.
QString getComputerName() { return QSysInfo::machineHostName().left(15); }

QString getUserName() {
  // The name comes from the passwd entry of the effective user id. USER is used only when that
  // entry cannot be found.
  if (const passwd *entry = getpwuid(geteuid())) return QString::fromLocal8Bit(entry->pw_name).left(1024);
  return qEnvironmentVariable("USER").left(1024);
}

QString userAndComputer() {
  return getUserName() + QStringLiteral(" (") + getComputerName() + QLatin1Char(')');
}

QString BuildConfigurationText() {
  QStringList lines;
  for (const BuildSwitch &s : kSwitches)
    lines << switchLine(QString::fromLatin1(s.name), s.on ? QStringLiteral("True") : QStringLiteral("False"));
  return lines.join(QStringLiteral("\r\n"));
}

QString memoryManagerText() { return switchLine(QStringLiteral("MemoryManager"), QStringLiteral("ShareMem")); }

QString priorityClassNameFor(int policy, int niceValue) {
  // The order matters: a realtime policy wins over any nice value. Worked values: nice 19 gives
  // IDLE, nice 5 gives BELOW_NORMAL, nice -5 gives ABOVE_NORMAL and nice -11 gives HIGH.
  if (policy == SCHED_FIFO || policy == SCHED_RR) return QStringLiteral("REALTIME_PRIORITY_CLASS");
  if (policy == SCHED_IDLE || niceValue >= 15) return QStringLiteral("IDLE_PRIORITY_CLASS");
  if (niceValue > 0) return QStringLiteral("BELOW_NORMAL_PRIORITY_CLASS");
  if (niceValue == 0) return QStringLiteral("NORMAL_PRIORITY_CLASS");
  if (niceValue >= -10) return QStringLiteral("ABOVE_NORMAL_PRIORITY_CLASS");
  return QStringLiteral("HIGH_PRIORITY_CLASS");
}

QString priorityClassName() {
  const int policy = sched_getscheduler(0);
  // errno is cleared first because getpriority legitimately returns -1 for nice -1. Only -1
  // together with a set errno counts as a failure.
  errno = 0;
  const int niceValue = getpriority(PRIO_PROCESS, 0);
  if (policy < 0 || (niceValue == -1 && errno != 0)) return QStringLiteral("keine Prioritätsklasse gefunden");
  return priorityClassNameFor(policy, niceValue);
}
