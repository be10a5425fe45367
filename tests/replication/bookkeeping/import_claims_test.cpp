// Taking a file into "Import" while another run that reads the same input
// folder removes that folder once it found it empty, and a taken sidecar
// going back where a newer one of the name arrived meanwhile.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "platform/own_folder.h"
#include "replication/bookkeeping/import_claims.h"
#include "replication/bookkeeping/import_log.h"
#include "tests/worker_process.h"

namespace {

// What stands at "Import" when the file is taken, after the other run
// removed the folder.
enum class Replaced { Nothing, Link, File };

TEST(ImportClaims, AFileIsTakenIntoTheFolderAnotherRunRemovedAfterThisOneOpenedIt) {
  const QString name = QStringLiteral("REPLI_240307_100000_S_001_006.trp");
  const struct {
    Replaced replaced;
    QString identity;
  } cases[] = {{Replaced::Nothing, QStringLiteral("0123456789abcdef")},
               {Replaced::Nothing, QString()},
               {Replaced::Link, QStringLiteral("0123456789abcdef")},
               {Replaced::File, QStringLiteral("0123456789abcdef")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.replaced));
    SCOPED_TRACE(c.identity.toStdString());
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    for (const QString &file : {name, name + QStringLiteral(".md5")}) {
      QFile f(dir.filePath(file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Import")));
    TOwnFolder input;
    ASSERT_TRUE(input.Open(dir.path()));
    TImportClaims claims(input, c.identity);
    EXPECT_EQ(claims.Waiting(), 0);  // opens "Import"
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("Import")));  // the other run's end
    const QString folder = dir.filePath(QStringLiteral("Import"));
    QFile file(folder);
    if (c.replaced == Replaced::Link) {
      ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    } else if (c.replaced == Replaced::File) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString reason;
    ASSERT_EQ(claims.Lock(name, reason), TClaim::Taken) << reason.toStdString();
    const QString marked = c.identity.isEmpty() ? name : name + QLatin1Char('.') + c.identity;
    if (c.replaced == Replaced::Nothing) {
      ASSERT_TRUE(claims.Take(name, reason)) << reason.toStdString();
      EXPECT_TRUE(claims.Holds(name));
      EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{marked, marked + QStringLiteral(".md5")}));
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
      continue;
    }
    // Refused, as any link or file in its place: both stay where they were.
    EXPECT_FALSE(claims.Take(name, reason));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".trp")),
              (QStringList{name, name + QStringLiteral(".md5")}));
  }
}

const QString kName = QStringLiteral("REPLI_240307_100000_S_001_006.trp");
const QString kIdentity = QStringLiteral("0123456789abcdef");

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

std::string readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<fehlt>";
}

// Locks and takes the file of the folder NMQ_CLAIMS_INPUT; says whether it
// was taken.
TEST(ImportClaims, TakeWorker) {
  const QString folder = qEnvironmentVariable("NMQ_CLAIMS_INPUT");
  if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of ATakenSidecarNeverReplacesOneThatArrivedMeanwhile";
  TOwnFolder input;
  ASSERT_TRUE(input.Open(folder));
  TImportClaims claims(input, kIdentity);
  QString reason;
  ASSERT_EQ(claims.Lock(kName, reason), TClaim::Taken) << reason.toStdString();
  std::printf("\ngenommen=%s\n", claims.Take(kName, reason) ? "ja" : "nein");
  std::fflush(stdout);
}

// A sidecar of the name that arrived in the input folder while a run held
// the file came with the sender's newer delivery of it: the taken sidecar
// going back never replaces it, but goes. So when the failed file goes back
// (it lies there again, with the newer sidecar, until the newer file comes
// over it), and when the file could not be taken after its sidecar was:
// the sender took it back and delivers anew, the sidecar first.
TEST(ImportClaims, ATakenSidecarNeverReplacesOneThatArrivedMeanwhile) {
  for (const bool putBack : {true, false}) {
    SCOPED_TRACE(putBack ? "PutBack" : "Take");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(kName), "alt");
    writeFile(dir.filePath(kName + QStringLiteral(".md5")), "alte Summe");
    const auto arrive = [&] { writeFile(dir.filePath(kName + QStringLiteral(".md5")), "neue Summe"); };
    if (putBack) {
      TOwnFolder input;
      ASSERT_TRUE(input.Open(dir.path()));
      TImportClaims claims(input, kIdentity);
      QString reason;
      ASSERT_EQ(claims.Lock(kName, reason), TClaim::Taken) << reason.toStdString();
      ASSERT_TRUE(claims.Take(kName, reason)) << reason.toStdString();
      arrive();
      const TImportLog noLog(nullptr);
      EXPECT_TRUE(claims.PutBack(kName, noLog, reason)) << reason.toStdString();
      EXPECT_EQ(readFile(dir.filePath(kName)), "alt");
    } else {
      QProcessEnvironment env = workerEnvironment();
      env.insert(QStringLiteral("NMQ_CLAIMS_INPUT"), dir.path());
      env.insert(QStringLiteral("NMQ_FAULT_POINT"), QStringLiteral("import-sidecar-taken"));
      env.insert(QStringLiteral("NMQ_FAULT_ACTION"), QStringLiteral("stop"));
      QProcess worker;
      startWorker(worker, env, QStringLiteral("ImportClaims.TakeWorker"));
      ASSERT_TRUE(waitUntilHalted(worker)) << worker.readAll().toStdString();
      ASSERT_TRUE(QFile::remove(dir.filePath(kName)));
      arrive();
      ::kill(pid_t(worker.processId()), SIGCONT);
      ASSERT_TRUE(worker.waitForFinished(120000));
      EXPECT_TRUE(worker.readAllStandardOutput().contains("\ngenommen=nein\n"));
    }
    EXPECT_EQ(readFile(dir.filePath(kName + QStringLiteral(".md5"))), "neue Summe");
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Import"))).entryList(QDir::Files), QStringList());
  }
}

}  // namespace
