// Reading command-line parameters from an installed argument list.
#include "foundation/command_line.h"
#include "platform/command_line_args.h"

#include <gtest/gtest.h>

// ScopedCommandLine installs the list for this scope, and the first entry is the program path.
// Each case gives the name, whether the first letter alone may match, whether the value is
// lower-cased, and the expected result and value.
TEST(CommandLine, FindsParametersByNameFormAndCase) {
  const ScopedCommandLine args({"/opt/syncomat/syncomat", "/INIPATH=C:\\Daten", "-t",
                                "inifile = D:\\Ä.ini=x", "user=", "=stop", "after=1"});
  struct Case {
    const char *name;
    bool byFirstLetter, lowerCaseValue, found;
    const char *value;
  };
  const Case cases[] = {
      {"inipath", false, true, true, "c:\\daten"},
      {"InIpAtH", false, false, true, "C:\\Daten"},
      {"inifile", false, false, true, " D:\\Ä.ini=x"},
      {"inifile", false, true, true, " d:\\ä.ini=x"},
      {"terminate", false, false, false, ""},
      {"terminate", true, false, true, ""},  // "-t"
      {"user", false, false, true, ""},
      {"after", false, false, false, ""},    // behind a parameter with an empty key
      {"", false, false, false, ""},
      {"i", false, false, false, ""},
  };
  for (const Case &c : cases) {
    // Starts as "old" so each case also shows that a failed lookup leaves the value empty rather
    // than unchanged.
    QString value = "old";
    EXPECT_EQ(getParamValue(c.name, value, c.byFirstLetter, c.lowerCaseValue), c.found) << c.name;
    EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.name;
  }
}

TEST(CommandLine, BareSwitchAndInstalledListIsRestored) {
  // setCommandLineArgs returns the list it replaces, which is saved here and put back at the end.
  const QStringList before = setCommandLineArgs({});
  {
    const ScopedCommandLine args({"prog", "TERMINATE"});
    QString value;
    EXPECT_TRUE(getParamValue("terminate", value));
    EXPECT_EQ(value, "");
    // The count leaves out the program path, and an index past the last parameter gives an empty
    // string.
    EXPECT_EQ(ParamCount(), 1);
    EXPECT_EQ(ParamStr(2), "");
  }
  // Once the scope closes, the scoped list is no longer installed.
  EXPECT_NE(ParamStr(1), "TERMINATE");
  setCommandLineArgs(before);
}
