// The framework's plug-in call.
#include "data/plugin_call.h"

#include "data/custom_connection.h"
#include "data/default_connection.h"
#include "data/plugin_library.h"
#include "foundation/controls_services.h"
#include "foundation/file_routines.h"
#include "foundation/macro_language.h"
#include "foundation/text_values.h"
#include "platform/string_list.h"

#include <QFileInfo>

namespace {

// Lines that name the call itself, and empty lines, are not the plug-in's.
void removeCallLines(TStringList &params) {
  // Walks backwards so that deleting a line does not shift the indexes still to be visited.
  for (int i = params.Count() - 1; i >= 0; --i) {
    const QString &line = params[i];
    if (line.isEmpty() || line.startsWith(QLatin1String("exec_object=")) ||
        line.startsWith(QLatin1String("plugin_name=")))
      params.Delete(i);
  }
}

}  // namespace

bool ExecPlugin(TStringList &params, bool batch) {
  QString text = params.Text();
  QString expanded;
  // Macros in the whole text are expanded before any key is read, so plugin_name may itself come
  // from a macro.
  strReplaceGloVar(text, false, nullptr, true, true, false, expanded);
  params.SetText(expanded);
  QString name;
  getListValue(params, QStringLiteral("plugin_name"), QString(), QStringLiteral("="), name);
  const QString file = pluginLibraryFile(name);
  if (!checkFileExists(file)) return false;
  removeCallLines(params);
  // Appended after the call lines are removed, so it reaches the plug-in.
  if (batch) params.Add(QStringLiteral("exec_batch=1"));
  // A zero-byte file is not loaded; its path and the parameters it would have got are shown
  // instead, and the answer is false.
  if (QFileInfo(file).size() == 0) {
    ShowMemoDlg(QStringLiteral("Exec_Plugin"), file + QStringLiteral("\r\n\r\n") + params.Text(), false);
    return false;
  }
  TnmqDLL dll;
  dll.SetConnection(DefaultConnection());
  dll.FileName = file;
  dll.Params.Assign(params);
  return dll.Execute();
}
