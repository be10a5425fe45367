// The shell-execute stand-in: programs through QProcess with an argument
// list, documents through xdg-open.
#include "platform/shell_start.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// 42 is above 32, the threshold that shellStart's callers test for success. The other constants
// are the shell's error numbers.
constexpr int kSuccess = 42;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;
// xdg-open usually hands over and ends at once; one that keeps running has
// started the document's application.
constexpr int kOpenerWaitMs = 5000;

// A function-local static, so the hook exists before any call that needs it, whatever the order of
// static initialisation.
ShellStartHook &hook() {
  static ShellStartHook h;
  return h;
}

bool isUrl(const QString &file) {
  const QUrl url(file);
  // A scheme of one letter, as in "c:/file", is not taken as a URL, and a plain path has no scheme
  // at all.
  return url.isValid() && url.scheme().length() > 1;
}

int startProgram(const QString &program, const QString &parameters, const QString &folder) {
  const bool started = QProcess::startDetached(program, QProcess::splitCommand(parameters), folder);
  return started ? kSuccess : kAccessDenied;
}

int openDocument(const QString &file, const QString &folder) {
  QProcess opener;
  opener.setWorkingDirectory(folder);
  opener.start(QStringLiteral("xdg-open"), {file});
  if (!opener.waitForStarted()) return kNoAssociation;
  if (!opener.waitForFinished(kOpenerWaitMs)) {
    opener.kill();  // only the opener; what it started lives on
    opener.waitForFinished();
    return kSuccess;
  }
  // xdg-open ends with 2 when the file is missing; every other failure code is reported as no
  // association.
  switch (opener.exitCode()) {
    case 0: return kSuccess;
    case 2: return kFileNotFound;
    default: return kNoAssociation;
  }
}

int startFile(const QString &file, const QString &parameters, const QString &folder) {
  // A folder that is given must exist. It is also the working directory of what gets started.
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) return kPathNotFound;
  if (isUrl(file)) return openDocument(file, folder);
  // A relative file name is resolved against folder, unless folder is empty, in which case it
  // stays relative to the current directory.
  const QFileInfo info(folder.isEmpty() || QFileInfo(file).isAbsolute() ? file
                                                                        : folder + QLatin1Char('/') + file);
  if (!info.exists()) {
    // Only a bare name is searched on PATH; a name with "/" that does not exist is reported as not
    // found.
    const QString onPath = file.contains(QLatin1Char('/')) ? QString() : QStandardPaths::findExecutable(file);
    return onPath.isEmpty() ? kFileNotFound : startProgram(onPath, parameters, folder);
  }
  // Folders, and files without execute permission, go to xdg-open.
  if (info.isFile() && info.isExecutable()) return startProgram(info.absoluteFilePath(), parameters, folder);
  return openDocument(info.absoluteFilePath(), folder);
}

}  // namespace

int shellStart(const QString &verb, const QString &file, const QString &parameters,
               const QString &folder) {
  // The verb reaches only the hook; startFile treats every verb alike.
  if (hook()) return hook()(verb, file, parameters, folder);
  return startFile(file, parameters, folder);
}

int startProgramArguments(const QString &program, const QStringList &arguments,
                          const QString &folder) {
  // A bare program name is not searched on PATH here, so it answers 2 unless a file of that name
  // exists.
  if (!QFileInfo(program).isFile()) return kFileNotFound;
  return QProcess::startDetached(program, arguments, folder) ? kSuccess : kAccessDenied;
}

ShellStartHook installShellStartHook(ShellStartHook h) {
  // The old hook is moved out before the new one is stored, so the caller gets it back intact.
  ShellStartHook previous = std::move(hook());
  hook() = std::move(h);
  return previous;
}

bool runProgramAndWait(const QString &program, const QString &parameters, const QString &folder) {
  constexpr int kWaitSliceMs = 400;
  QProcess process;
  // The program's output goes straight to this process's stdout and stderr rather than collecting
  // unread in QProcess's buffers.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.setWorkingDirectory(folder);
  process.start(program, QProcess::splitCommand(parameters));
  if (!process.waitForStarted()) return false;
  // The wait runs in 400 ms slices, with events processed between them. The state check stops the
  // loop once the process has ended. The answer is true whatever the exit code.
  while (!process.waitForFinished(kWaitSliceMs)) {
    if (process.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents();
  }
  return true;
}
