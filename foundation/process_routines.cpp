// Documents and programs: the shell start with its error box, and running a
// program while the window stays responsive.
#include "foundation/process_routines.h"

#include "foundation/message_output.h"
#include "foundation/path_routines.h"

namespace {

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The error box of a failed start; False.
bool reportStartFailure(const QString &file, const QString &folder, int result) {
  // Always answers false, so a caller can return its result directly as the failure value; the
  // "in" part is left out when the folder is empty.
  QString text = QStringLiteral("Fehler beim Ausführen von ") + quoted(file);
  if (!folder.isEmpty()) text += QStringLiteral(" in ") + quoted(folder);
  showError(text + QStringLiteral(":\r\n\r\n") + shellErrorText(result));
  return false;
}

}  // namespace

bool shellExecuteFile(QWidget *, const QString &verb, const QString &file,
                      const QString &parameters, const QString &folder, int) {
  const QString f = file.trimmed();
  const QString dir = folder.trimmed();
  // A blank file name fails quietly: no start is tried and no box is shown.
  if (f.isEmpty()) return false;
  // Both the file and the folder go through unixPath; the parameters are passed as given.
  const int result = shellStart(verb, unixPath(f), parameters, unixPath(dir));
  // Results above 32 count as success; 0 to 32 are the failure codes that shellErrorText names.
  if (result > 32) return true;
  return reportStartFailure(f, dir, result);
}

bool startProgramWithArguments(const QString &program, const QStringList &arguments,
                               const QString &folder) {
  // Program and folder are used without trimming here; the || shows the box only when the start
  // failed, and the box's false becomes the answer.
  const int result = startProgramArguments(unixPath(program), arguments, unixPath(folder));
  return result > 32 || reportStartFailure(program, folder, result);
}

bool shellOpen(const QString &file) {
  // The three open helpers differ only in which of parameters and folder they pass; each uses the
  // "open" verb and the normal show mode.
  return shellExecuteFile(nullptr, QStringLiteral("open"), file, {}, {}, SW_SHOWNORMAL);
}

bool shellOpenParams(const QString &file, const QString &parameters) {
  return shellExecuteFile(nullptr, QStringLiteral("open"), file, parameters, {}, SW_SHOWNORMAL);
}

bool shellOpenIn(QWidget *window, const QString &file, const QString &parameters,
                 const QString &folder) {
  return shellExecuteFile(window, QStringLiteral("open"), file, parameters, folder, SW_SHOWNORMAL);
}

QString shellErrorText(int code) {
  switch (code) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
      return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
      return QStringLiteral(
          "The DDE transaction could not be completed because other DDE transactions were being "
          "processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    // Any code outside this table, every success value above 32 among them, gives an empty text,
    // so the box then ends after the two line breaks.
    default: return {};
  }
}

bool runAndWaitEx(const QString &program, const QString &parameters, int) {
  const QString path = unixPath(program.trimmed());
  // The program runs in the folder taken from its own trimmed, unixPath-converted path; the
  // parameters are passed on unchanged.
  return runProgramAndWait(path, parameters, excludeBackslash(getFilePath(path)));
}

bool runAndWait(const QString &program, const QString &parameters) {
  return runAndWaitEx(program, parameters, SW_SHOWNORMAL);
}
