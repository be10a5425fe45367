// A test that runs one test of its own program in a child process (a
// worker that must be a process of its own) starts it through here: the
// child gets the environment without the sharding of a grouped run, so
// its filter picks the worker whatever group the parent runs in.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

inline QProcessEnvironment workerEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
    env.remove(QString::fromLatin1(name));
  return env;
}

// Starts the test `filter` of this program in process with env (from
// workerEnvironment, with the worker's own variables added). The worker's
// temporary files, its fixture's folder above all, go below tempFolder
// where one is given: a folder of the caller's, so that a worker that is
// killed leaves nothing behind the caller's own clean-up.
inline void startWorker(QProcess &process, QProcessEnvironment env, const QString &filter,
                        const QString &tempFolder = QString()) {
  if (!tempFolder.isEmpty() && QDir().mkpath(tempFolder)) env.insert(QStringLiteral("TMPDIR"), tempFolder);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + filter});
}

// Waits until the started process halts at a fault point with the action
// "stop" (SIGSTOP), two minutes at most, as long as a run may take even
// under load. False when it ended or ran on.
inline bool waitUntilHalted(QProcess &process) {
  if (!process.waitForStarted()) return false;
  const QString stat = QStringLiteral("/proc/%1/stat").arg(process.processId());
  for (int i = 0; i < 2400 && process.state() == QProcess::Running; ++i) {
    QFile file(stat);
    if (file.open(QIODevice::ReadOnly) && file.readAll().split(')').value(1).trimmed().startsWith('T')) return true;
    QThread::msleep(50);
  }
  return false;
}
