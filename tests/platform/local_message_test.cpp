// Messages to a viewer reach only a listener in the user's own runtime
// folder: not one at the shared temporary path, nor one in a runtime
// folder that is a link, open to others or another user's.
#include "platform/local_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/own_folder.h"
#include "platform/user_folders.h"

namespace {

// Sets an environment variable for the scope (empty: unset).
class ScopedVariable {
 public:
  // Records whether the variable was set, and its old value, before changing it, so the destructor
  // can restore either state.
  ScopedVariable(const char *name, const QString &value)
      : name_(name), was_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
    set(value);
  }
  ~ScopedVariable() {
    if (was_) qputenv(name_, saved_);
    else qunsetenv(name_);
  }
  // An empty value unsets the variable, so this class cannot set it to an empty string.
  void set(const QString &value) {
    if (value.isEmpty()) qunsetenv(name_);
    else qputenv(name_, QFile::encodeName(value));
  }

 private:
  const char *name_;
  bool was_;
  QByteArray saved_;
};

// mkdir's mode is reduced by the umask, so chmod then sets the exact bits; this fails if the path
// already exists.
bool makeFolder(const QString &path, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  return ::mkdir(name.constData(), mode) == 0 && ::chmod(name.constData(), mode) == 0;
}

TEST(LocalMessage, OnlyAListenerInTheUsersOwnFolderHears) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // TMPDIR points into the test folder, so a listener at dir/name stands for the shared temporary
  // path.
  ScopedVariable tempPath("TMPDIR", dir.path());
  ScopedVariable runtime("XDG_RUNTIME_DIR", QString());
  // The process id in the name keeps parallel runs from meeting each other's listeners.
  const QString name = QStringLiteral("viewer-") + QString::number(QCoreApplication::applicationPid());
  const QString own = dir.filePath("own"), open = dir.filePath("open"), other = dir.filePath("other");
  ASSERT_TRUE(makeFolder(own, 0700));
  ASSERT_TRUE(makeFolder(open, 0755));
  ASSERT_TRUE(QFile::link(own, dir.filePath("linked")));
  // Only root can hand a folder to another uid; otherwise that case is marked impossible and
  // skipped.
  const bool mayGiveAway = ::geteuid() == 0 && makeFolder(other, 0700) &&
                           ::chown(QFile::encodeName(other).constData(), 65534, 65534) == 0;
  TOwnFolder userTemp;
  // The user's temporary folder is used when no runtime folder is set; its Path() is joined to the
  // name without a separator.
  ASSERT_TRUE(openUserTempFolder(userTemp));
  const struct {
    const char *what;
    QString runtimeFolder;  // XDG_RUNTIME_DIR
    QString listener;       // where a listener waits
    bool hears;
    bool possible;  // for this user here
  } cases[] = {
      {"runtime folder", own, own + '/' + name, true, true},
      {"the shared temporary path", own, dir.filePath(name), false, true},
      {"runtime folder open to others", open, open + '/' + name, false, true},
      {"runtime folder that is a link", dir.filePath("linked"), own + '/' + name, false, true},
      {"another user's runtime folder", other, other + '/' + name, false, mayGiveAway},
      {"no runtime folder: the user's temporary folder", QString(), userTemp.Path() + name, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.possible) continue;
    runtime.set(c.runtimeFolder);
    // A new server each round closes the previous listener before the next case.
    QLocalServer server;
    // World access on the socket means a refused message comes from the checks on the folder, not
    // from the socket's own permissions.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(server.listen(c.listener)) << server.errorString().toStdString();
    EXPECT_EQ(sendLocalMessage(name, 1, QStringLiteral("COMMAND#init db_user=x")), c.hears);
    // A connection expected gets a second; one not expected is waited for only 100 ms to keep
    // those cases short.
    EXPECT_EQ(server.waitForNewConnection(c.hears ? 1000 : 100), c.hears);
  }
}

}  // namespace
