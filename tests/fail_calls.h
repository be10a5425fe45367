// Makes one system call of a child program fail: the preloaded library of
// tests/fail_calls/ (built beside the test programs) reads what to fail
// from the child's environment.
#pragma once

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QString>

struct FailCall {
  QString call;       // write, pwrite, fsync, fdatasync, rename, link, open, mkdir, unlink, ftruncate, close
  QString pathPart;   // a part the call's path (or its descriptor's) must hold
  int hit = 1;        // which matching call fails, from 1; 0 fails every one
  QString error = QStringLiteral("ENOSPC");  // or EIO, EACCES
  QString trace;      // a file that gets a line "call path" for each matching call
};

inline QString failCallsLibrary() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/libnmq_fail_calls.so");
}

inline void addFailCall(QProcessEnvironment &env, const FailCall &fail) {
  env.insert(QStringLiteral("LD_PRELOAD"), failCallsLibrary());
  // A sanitized program wants its runtime first among the loaded libraries.
  const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
  env.insert(QStringLiteral("NMQ_FAIL_CALL"), fail.call);
  env.insert(QStringLiteral("NMQ_FAIL_PATH"), fail.pathPart);
  env.insert(QStringLiteral("NMQ_FAIL_HIT"), QString::number(fail.hit));
  env.insert(QStringLiteral("NMQ_FAIL_ERRNO"), fail.error);
  if (!fail.trace.isEmpty()) env.insert(QStringLiteral("NMQ_FAIL_TRACE"), fail.trace);
}
