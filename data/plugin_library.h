// TnmqDLL: runs the "Execute" export of a plug-in library with the host
// interface of platform/plugin_host.h, loading the library for the call and
// unloading it afterwards. EnmqDLLError carries every failure.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/exceptions.h"
#include "platform/shared_library.h"
#include "platform/string_list.h"

class TnmqCustomConnection;
struct InmqDLLCallback;

NMQ_DECLARE_EXCEPTION(EnmqDLLError, Exception)

// The file of a plug-in library name: an absolute name as it is, any other
// name (also a drive name "C:\...") in the program's plug-in folder,
// GloPlugPath ("Plugins/" while blank; a relative one in the program's
// folder); never in the current folder. A "\" reads as "/"; a blank name
// stays blank.
QString pluginLibraryFile(const QString &name);

class TnmqDLL : public QObject {
 public:
  explicit TnmqDLL(QObject *owner = nullptr);
  ~TnmqDLL() override;
  TnmqDLL(const TnmqDLL &) = delete;
  TnmqDLL &operator=(const TnmqDLL &) = delete;

  // Cleared when the connection is destroyed.
  TnmqCustomConnection *Connection() const { return connection_; }
  void SetConnection(TnmqCustomConnection *connection);
  QString FileName;  // the library, found as pluginLibraryFile says
  TStringList Params;

  // Loads the library, calls its "Execute" with Params as one text and
  // unloads it again, also when a step raises. Answers the plug-in's answer.
  bool Execute();
  // Loads and checks the library; nothing when it is loaded. A library that
  // cannot be loaded leaves the component inactive without an error.
  void Open();
  // Unloads the library; nothing when it is not loaded.
  void Close();
  bool Active() const { return handle_ != nullptr; }

  // The lines the plug-in added during the last Execute.
  const QStringList &Results() const { return results_; }

  virtual void AddResult(const QString &text);
  virtual void **GetApplication();
  virtual void **GetConnection();
  // Opens when not loaded; raises "%s ist nicht aktiv." when that failed.
  virtual void CheckActive();

  // Host interface lookup: the component's own interfaces, else the
  // global context's controller. Null when neither offers iid.
  void *QueryInterface(const QString &iid);

  // The host interface table handed to the plug-in.
  struct Host;

 private:
  [[noreturn]] void raise(const QString &text) const;
  QString componentName() const;

  TnmqCustomConnection *connection_ = nullptr;
  QMetaObject::Connection connectionWatch_;
  TModuleHandle handle_ = nullptr;
  QStringList results_;
  Host *host_;
};
