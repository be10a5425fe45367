// User parameters without a logged-in user: the program ini.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/context.h"
#include "foundation/context_storer.h"
#include "foundation/global_params.h"
#include "foundation/user_params.h"

namespace {

// GloUserSID values "-1", "" and " -5" all mean no logged-in user, and in each case the parameter
// is written to and read back from the ini named by GloIniFile. The last argument of
// readUserParam, "0", never comes back, because the written 80 is found.
TEST(UserParams, WithoutUserTheProgramIni) {
  TnmqContextStorer storer;
  // The context is created on the storer before initGloVars, and the later nmqContext() calls
  // reach it.
  CreateNmqContext(&storer);
  initGloVars();
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("app.ini"));
  nmqContext()->SetGloParamStr(QStringLiteral("GloIniFile"), ini);
  QString value;

  for (const char *noUser : {"-1", "", " -5"}) {
    nmqContext()->SetGloParamStr(QStringLiteral("GloUserSID"), QLatin1String(noUser));
    writeUserParam(QStringLiteral("Main"), QStringLiteral("Grid"), QStringLiteral("Breite"), QStringLiteral("80"));
    EXPECT_EQ(readUserParam(QStringLiteral("Main"), QStringLiteral("Grid"), QStringLiteral("Breite"), value,
                            QStringLiteral("0")),
              QStringLiteral("80"));
  }
  // The value must be on disk in the program ini itself, as "Breite=80".
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Breite=80"));
}

}  // namespace
