// The preloaded library that the program tests use to fail one system call
// fails the call named, with the error named, and no other.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/fail_calls.h"

namespace {

struct ShellRun {
  int exitCode = -1;
  QString errorText;
};

// Runs the script under /bin/sh -c with the current environment plus whatever addFailCall adds for
// the failure, and returns the exit code and the standard error decoded as local 8-bit text.
ShellRun runShell(const QString &script, const FailCall &fail) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  addFailCall(env, fail);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
  // A timeout of -1 waits without limit, so a script that hangs also hangs the test.
  process.waitForFinished(-1);
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(FailCalls, FailsTheNamedCallOnTheNamedPathWithTheNamedError) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("target.txt"));
  // conv=fsync makes dd call fsync on the output after its single 4-byte write, so open, write and
  // fsync on target.txt each happen once; status=none keeps dd's summary out of standard error.
  const QString write = QStringLiteral("dd if=/dev/zero of='%1' bs=4 count=1 conv=fsync status=none").arg(target);
  // The file is written under a .tmp name and then moved, so the rename case has a rename call
  // whose path contains target.txt.
  const QString move = QStringLiteral("echo x > '%1.tmp' && mv '%1.tmp' '%1'").arg(target);
  struct Case {
    QString script;
    FailCall fail;
    QString reason;
  } cases[] = {
      {write, {QStringLiteral("open"), QStringLiteral("target.txt"), 1, QStringLiteral("EACCES"), {}}, QStringLiteral("Permission denied")},
      {write, {QStringLiteral("write"), QStringLiteral("target.txt"), 1, QStringLiteral("ENOSPC"), {}}, QStringLiteral("No space left")},
      {write, {QStringLiteral("fsync"), QStringLiteral("target.txt"), 1, QStringLiteral("EIO"), {}}, QStringLiteral("Input/output error")},
      {move, {QStringLiteral("rename"), QStringLiteral("target.txt"), 1, QStringLiteral("EIO"), {}}, QStringLiteral("Input/output error")},
  };
  // Each case removes the target first, so the check after the passing runs shows that they
  // created it.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fail.call.toStdString());
    QFile::remove(target);
    const ShellRun failed = runShell(c.script, c.fail);
    EXPECT_NE(failed.exitCode, 0);
    // The reason is the system's text for the named error as the shell tool prints it, e.g. EACCES
    // gives "Permission denied".
    EXPECT_TRUE(failed.errorText.contains(c.reason)) << failed.errorText.toStdString();
    // Another path, or a later hit than any the script makes, passes.
    FailCall elsewhere = c.fail;
    elsewhere.pathPart = QStringLiteral("other.txt");
    // No call in the script touches a path containing other.txt, so nothing fails.
    EXPECT_EQ(runShell(c.script, elsewhere).exitCode, 0);
    FailCall later = c.fail;
    // The script makes far fewer than 99 matching calls, so the named hit never comes and the run
    // passes.
    later.hit = 99;
    EXPECT_EQ(runShell(c.script, later).exitCode, 0);
    EXPECT_TRUE(QFile::exists(target));
  }
}

// With hit 99 nothing fails, but every call matching the name and path part is still written to
// the trace file as "call path".
TEST(FailCalls, TracesEachMatchingCall) {
  QTemporaryDir dir;
  const QString trace = dir.filePath(QStringLiteral("trace"));
  const QString target = dir.filePath(QStringLiteral("target.txt"));
  const ShellRun run = runShell(QStringLiteral("echo a > '%1'; echo b >> '%1'").arg(target),
                           {QStringLiteral("open"), QStringLiteral("target.txt"), 99, QStringLiteral("EIO"), trace});
  EXPECT_EQ(run.exitCode, 0);
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Both redirections open the target, so there are two lines, each with the full path although
  // only the file name was given.
  EXPECT_EQ(file.readAll(), QStringLiteral("open %1\nopen %1\n").arg(target).toUtf8());
}

}  // namespace
