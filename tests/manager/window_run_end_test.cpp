// The window's run of one pass (the run setting "terminate=1" with a
// display): it ends as the scheduled run does, also when its profiles
// cannot be saved as it closes.
#include "tests/manager/customer_installation.h"

namespace {

using WindowRunEnd = CustomerProgramTest;

// Another process holds the database's write lock from the end of the pass
// on: the window cannot save its profiles as it closes, says so, and the
// program ends with exit code 1 as a scheduled run would.
TEST_F(WindowRunEnd, ProfilesNotSavedAsTheWindowClosesEndItWithExitCodeOne) {
  const QString name = QStringLiteral("window");
  installServer(name);
  execute(name, QStringLiteral("delete from kvd_s172201; insert into kvd_s172201 (id, sid, bez, params) "
                               "values ('O1', 1, 'Optionen', 'terminate=1')"));
  QProcessEnvironment env = faultEnvironment("participant-done", 2, "stop");
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess run;
  startProgram(run, name, env, {});
  ASSERT_TRUE(waitUntilHalted(run));
  const QByteArray said = finishWithDatabaseLocked(run, name);
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << said.data();
  EXPECT_EQ(run.exitCode(), 1) << said.data();
  EXPECT_TRUE(said.contains("Die Profile konnten nicht gespeichert werden.")) << said.data();
}

}  // namespace
