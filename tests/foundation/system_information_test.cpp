// Environment, logon kind, build configuration, priority classes and
// property access.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QSlider>

#include "foundation/property_access.h"
#include "foundation/system_information.h"
#include "platform/debugger_check.h"
#include "platform/string_list.h"

namespace {

// Sets or unsets a variable for one test and restores it afterwards.
class EnvGuard {
 public:
  // Records whether the variable was set, and its old value, before the test changes it.
  explicit EnvGuard(const char *name) : name_(name), had_(qEnvironmentVariableIsSet(name)),
                                        old_(qgetenv(name)) {}
  // Unsetting a variable that was unset keeps it apart from one set to empty, which qgetenv alone
  // cannot tell.
  ~EnvGuard() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char *name_;
  bool had_;
  QByteArray old_;
};

// An empty value reads back empty, and a name holding = is refused. With true, the list is cleared
// before the variables are added. A value holding = comes back whole.
TEST(EnvironmentTest, ReadAndWriteVariables) {
  EnvGuard guard("NMQ_TEST_VAR");
  qunsetenv("NMQ_TEST_VAR");
  EXPECT_EQ(getEnvVar(QStringLiteral("NMQ_TEST_VAR")), QString());
  EXPECT_TRUE(setEnvVar(QStringLiteral("NMQ_TEST_VAR"), QString()));
  EXPECT_EQ(getEnvVar(QStringLiteral("NMQ_TEST_VAR")), QString());
  EXPECT_TRUE(setEnvVar(QStringLiteral("NMQ_TEST_VAR"), QStringLiteral("Wert=ä")));
  EXPECT_EQ(getEnvVar(QStringLiteral("NMQ_TEST_VAR")), QStringLiteral("Wert=ä"));
  EXPECT_FALSE(setEnvVar(QStringLiteral("A=B"), QStringLiteral("x")));

  TStringList list;
  list.Add(QStringLiteral("alt"));
  EXPECT_TRUE(environmentToList(list, true));
  EXPECT_EQ(list.IndexOf(QStringLiteral("alt")), -1);
  EXPECT_EQ(list.Values(QStringLiteral("NMQ_TEST_VAR")), QStringLiteral("Wert=ä"));
  EXPECT_TRUE(environmentText().contains(QStringLiteral("NMQ_TEST_VAR=Wert=ä\r\n")));
}

// SESSIONNAME unset, empty, or console with surrounding blanks counts as a console session. With
// the marker set to 0, the domain alone, trimmed of blanks, still marks a developer machine.
TEST(EnvironmentTest, ConsoleSessionAndDeveloperMachine) {
  EnvGuard session("SESSIONNAME"), domain("USERDOMAIN"), marker("NMQ_DEVELOPER_MACHINE");
  struct Case {
    const char *value;  // null: unset
    bool console;
  };
  const Case cases[] = {{nullptr, true}, {"", true}, {" console ", true}, {"RDP-Tcp#3", false}};
  for (const Case &c : cases) {
    if (c.value)
      qputenv("SESSIONNAME", c.value);
    else
      qunsetenv("SESSIONNAME");
    EXPECT_EQ(IsConsoleSession(), c.console) << (c.value ? c.value : "unset");
  }
  qunsetenv("USERDOMAIN");
  qunsetenv("NMQ_DEVELOPER_MACHINE");
  EXPECT_FALSE(IsDeveloperMachine());
  qputenv("NMQ_DEVELOPER_MACHINE", "1");
  EXPECT_TRUE(IsDeveloperMachine());
  qputenv("NMQ_DEVELOPER_MACHINE", "0");
  qputenv("USERDOMAIN", " nmq-entwicklung ");
  EXPECT_TRUE(IsDeveloperMachine());
}

// The build text is compared byte for byte with a stored file.
TEST(SystemInformationTest, NamesAndBuildTexts) {
  EXPECT_LE(getComputerName().size(), 15);
  EXPECT_FALSE(getUserName().isEmpty());
  // The user name comes first, then the computer name in parentheses.
  EXPECT_EQ(userAndComputer(), getUserName() + QStringLiteral(" (") + getComputerName() + QStringLiteral(")"));
  QFile golden(QStringLiteral(NMQ_FIXTURES "/build_configuration.txt"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(BuildConfigurationText().toUtf8(), golden.readAll());
  EXPECT_EQ(memoryManagerText(), QStringLiteral("MemoryManager           : ShareMem"));
  {
    const FixedDebuggerCheck attached(true);
    // The scoped check replaces the installed one only until the block ends.
    ScopedDebuggerCheck check(attached);
    EXPECT_TRUE(debuggerActive());
  }
  EXPECT_FALSE(debuggerActive());  // the test main installs a check that says no
}

// For SCHED_OTHER the nice value picks the class: 0 normal, 5 below normal, 19 idle, -5 above
// normal, -15 high. SCHED_IDLE gives idle and SCHED_FIFO realtime.
TEST(SystemInformationTest, PriorityClasses) {
  struct Case {
    int policy, nice;
    const char *name;
  };
  const Case cases[] = {{SCHED_OTHER, 0, "NORMAL_PRIORITY_CLASS"},
                        {SCHED_OTHER, 5, "BELOW_NORMAL_PRIORITY_CLASS"},
                        {SCHED_OTHER, 19, "IDLE_PRIORITY_CLASS"},
                        {SCHED_IDLE, 0, "IDLE_PRIORITY_CLASS"},
                        {SCHED_OTHER, -5, "ABOVE_NORMAL_PRIORITY_CLASS"},
                        {SCHED_OTHER, -15, "HIGH_PRIORITY_CLASS"},
                        {SCHED_FIFO, 0, "REALTIME_PRIORITY_CLASS"}};
  for (const Case &c : cases)
    EXPECT_EQ(priorityClassNameFor(c.policy, c.nice), QString::fromLatin1(c.name)) << c.nice;
  // The class of the running process must carry the same suffix.
  EXPECT_TRUE(priorityClassName().endsWith(QStringLiteral("_PRIORITY_CLASS")));
}

// The text 42 is converted for the int property, and an unknown name returns false.
TEST(PropertyAccessTest, ReadAndWriteByName) {
  QSlider slider;
  slider.setRange(0, 100);
  slider.setOrientation(Qt::Horizontal);
  EXPECT_TRUE(setPropValue(&slider, QStringLiteral("value"), QStringLiteral("42")));
  EXPECT_EQ(slider.value(), 42);
  EXPECT_FALSE(setPropValue(&slider, QStringLiteral("gibtEsNicht"), 1));

  QPushButton button(QStringLiteral("Ok"));
  struct Case {
    const QObject *object;
    const char *name;
    QVariant expected;
  };
  // One output variant, overwritten by each call.
  QVariant value;
  const Case cases[] = {
      {&slider, "value", QVariant(42)},
      {&button, "text", QVariant(QStringLiteral("Ok"))},
      {&button, "checkable", QVariant(false)},
      {&slider, "orientation", QVariant(true)},  // Qt::Horizontal = 1: begins with "1"
      {&button, "windowOpacity", QVariant(1.0)},
      {&button, "font", QVariant(QStringLiteral("Vorgabe"))},  // other kinds keep the default
      {&button, "fehlt", QVariant(QStringLiteral("Vorgabe"))},
  };
  for (const Case &c : cases) {
    // Known kinds come back typed. A missing name yields the default passed in.
    getPropValue(c.object, QString::fromLatin1(c.name), QVariant(QStringLiteral("Vorgabe")), value);
    EXPECT_EQ(value, c.expected) << c.name;
  }
  slider.setOrientation(Qt::Vertical);  // 2 does not begin with "1"
  getPropValue(&slider, QStringLiteral("orientation"), QVariant(), value);
  EXPECT_EQ(value, QVariant(false));
}

}  // namespace
