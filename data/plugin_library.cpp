// The plug-in library component and its host interface table.
#include "data/plugin_library.h"

#include "data/custom_connection.h"
#include "foundation/context.h"
#include "foundation/context_interfaces.h"
#include "foundation/context_values.h"
#include "foundation/path_routines.h"
#include "foundation/small_text_routines.h"
#include "foundation/sys_dll_loader.h"
#include "platform/plugin_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <vector>

// What the plug-in holds as its callback object. callback must stay the first member so that a
// pointer to it can be cast back to the Host.
struct TnmqDLL::Host {
  InmqDLLCallback callback;  // first, so the table's self is the Host
  TnmqDLL *owner;
  // Starts at 1 for the reference the TnmqDLL itself holds.
  uint32_t references = 1;
};

namespace {

TnmqDLL &ownerOf(InmqDLLCallback *self) { return *reinterpret_cast<TnmqDLL::Host *>(self)->owner; }

// The C entries must not let an exception into the plug-in's frames.
int32_t hostQueryInterface(InmqDLLCallback *self, const char *iid, void **object) {
  if (!object) return NMQ_E_NOINTERFACE;
  *object = nullptr;
  // A null iid becomes empty text, which parses to a null UUID and matches nothing; an exception
  // during the lookup leaves the object null.
  try {
    *object = ownerOf(self).QueryInterface(QString::fromUtf8(iid ? iid : ""));
  } catch (...) {
    *object = nullptr;
  }
  return *object ? NMQ_S_OK : NMQ_E_NOINTERFACE;
}

uint32_t hostAddRef(InmqDLLCallback *self) { return ++reinterpret_cast<TnmqDLL::Host *>(self)->references; }

uint32_t hostRelease(InmqDLLCallback *self) {
  uint32_t &count = reinterpret_cast<TnmqDLL::Host *>(self)->references;
  // The count never drops below 1 and the Host is never freed here, because TnmqDLL deletes it.
  // For example, two AddRefs reach 3, then four Releases give 2, 1, 1, 1.
  return count > 1 ? --count : 1;
}

void hostAddResult(InmqDLLCallback *self, const char *text) {
  try {
    ownerOf(self).AddResult(QString::fromUtf8(text ? text : ""));
  } catch (...) {
  }
}

void **hostGetConnection(InmqDLLCallback *self) { return ownerOf(self).GetConnection(); }
void **hostGetApplication(InmqDLLCallback *self) { return ownerOf(self).GetApplication(); }

// Aggregate initialisation fills the table's fields in declaration order, so these entries must
// follow the order of InmqDLLCallbackVtbl.
const InmqDLLCallbackVtbl kHostTable = {hostQueryInterface, hostAddRef,        hostRelease,
                                        hostAddResult,      hostGetConnection, hostGetApplication};

bool sameInterface(const QString &asked, const char *iid) {
  // Takes an iid with or without braces, wrapping a bare one in braces before parsing. Text that
  // does not parse gives a null UUID, which never matches.
  const QUuid a = QUuid::fromString(asked.startsWith(QLatin1Char('{')) ? asked : QLatin1Char('{') + asked + QLatin1Char('}'));
  return !a.isNull() && a == QUuid::fromString(QLatin1String(iid));
}

// The context interface of the global context's controller for iid.
void *contextInterface(const QString &iid) {
  TnmqContext *context = nmqContext();
  QObject *controller = context ? context->Controller() : nullptr;
  if (!controller) return nullptr;
  // dynamic_cast gives null when the controller does not implement the interface asked for, so the
  // answer is null, not a mistyped pointer.
  if (sameInterface(iid, NMQ_IID_CONTEXT_CALL)) return dynamic_cast<InmqContextCall *>(controller);
  if (sameInterface(iid, NMQ_IID_CONTEXT_CONFIG)) return dynamic_cast<InmqContextConfig *>(controller);
  if (sameInterface(iid, NMQ_IID_CONTEXT_RIGHTS)) return dynamic_cast<InmqContextRights *>(controller);
  if (sameInterface(iid, NMQ_IID_CONTEXT_PARAMS)) return dynamic_cast<InmqContextParams *>(controller);
  if (sameInterface(iid, NMQ_IID_CONTEXT_SETTINGS)) return dynamic_cast<InmqContextSettings *>(controller);
  if (sameInterface(iid, NMQ_IID_CONTEXT_GLOBALS)) return dynamic_cast<InmqContextGlobals *>(controller);
  return nullptr;
}

}  // namespace

// The Host is allocated with the shared table and this object as owner, with reference count 1.
TnmqDLL::TnmqDLL(QObject *owner) : QObject(owner), host_(new Host{{&kHostTable}, this}) {}

TnmqDLL::~TnmqDLL() {
  Close();
  delete host_;
}

void TnmqDLL::SetConnection(TnmqCustomConnection *connection) {
  // The previous watch is cut first so that destroying an earlier connection cannot clear the new
  // one.
  QObject::disconnect(connectionWatch_);
  connection_ = connection;
  if (connection)
    connectionWatch_ = QObject::connect(connection, &QObject::destroyed, this, [this] { connection_ = nullptr; });
}

QString TnmqDLL::componentName() const { return objectName(); }

void TnmqDLL::raise(const QString &text) const { throw EnmqDLLError(text); }

QString pluginLibraryFile(const QString &name) {
  // A blank name stays empty and an absolute path is kept. A relative name is joined to
  // GloPlugPath (Plugins/ by default), which is itself taken relative to the application folder
  // when not absolute.
  const QString file = unixPath(name.trimmed());
  if (file.isEmpty() || QDir::isAbsolutePath(file)) return file;
  QString folder = unixPath(gloParamStr("GloPlugPath"));
  if (isEmpty(folder)) folder = QStringLiteral("Plugins/");
  if (!QDir::isAbsolutePath(folder)) folder = applicationPath() + folder;
  return joinPath(folder, file);
}

void TnmqDLL::Open() {
  // Does nothing when the library is already loaded.
  if (handle_) return;
  const QFileInfo file(pluginLibraryFile(FileName));
  if (file.fileName().isEmpty() || !file.isFile())
    raise(QStringLiteral("Die Funktionsbibliothek %1 konnte nicht gefunden werden.").arg(file.fileName()));
  // By its absolute path: a bare name would let the loader search elsewhere.
  handle_ = loadSharedLibrary(file.absoluteFilePath());
  // When loading fails, handle_ stays null and Open returns quietly; CheckActive then raises the
  // not-active error.
  if (!handle_) return;
  QString message;
  // A library that fails the compatibility check is unloaded before the error is raised, so no
  // handle is kept.
  if (CheckSysDllCompatibility(handle_, message) != 0) {
    Close();
    raise(QStringLiteral("Ungültige DLL: %1\r\nFehler: %2").arg(componentName(), message));
  }
}

void TnmqDLL::Close() {
  if (!handle_) return;
  freeSharedLibrary(handle_);
  handle_ = nullptr;
}

void TnmqDLL::CheckActive() {
  if (!handle_) Open();
  if (!handle_) raise(QStringLiteral("%1 ist nicht aktiv.").arg(componentName()));
}

bool TnmqDLL::Execute() {
  // Results from an earlier run are discarded before the call.
  results_.clear();
  try {
    CheckActive();
    const QByteArray text = Params.Text().toUtf8();
    // Copies the text into a zero-terminated buffer that lives for the whole call, e.g. 10 UTF-8
    // bytes give an 11-byte buffer ending in 0.
    std::vector<char> buffer(size_t(text.size()) + 1, '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    auto execute = reinterpret_cast<nmqPluginExecuteProc>(sharedLibrarySymbol(handle_, "Execute"));
    if (!execute) raise(QStringLiteral("%1: Einstiegspunkt Execute nicht gefunden.").arg(componentName()));
    const bool answer = execute(&host_->callback, buffer.data());
    // The library is unloaded after every call, on success and on any exception, so each Execute
    // loads it afresh through CheckActive.
    Close();
    return answer;
  } catch (...) {
    Close();
    throw;
  }
}

void TnmqDLL::AddResult(const QString &text) { results_.append(text); }

void **TnmqDLL::GetApplication() {
  // The static slot outlives the call, so the returned address stays valid for the plug-in; each
  // call refreshes it with the current application.
  static void *application = nullptr;
  application = QCoreApplication::instance();
  return &application;
}

// The plug-in gets the address of connection_ itself, so it sees the null written there when the
// connection is destroyed.
void **TnmqDLL::GetConnection() { return reinterpret_cast<void **>(&connection_); }

void *TnmqDLL::QueryInterface(const QString &iid) {
  // Asking for the callback or the base interface hands out the Host with one more reference. Any
  // other iid goes to the context controller, with no reference count.
  if (sameInterface(iid, NMQ_IID_DLL_CALLBACK) || sameInterface(iid, NMQ_IID_UNKNOWN)) {
    hostAddRef(&host_->callback);
    return &host_->callback;
  }
  return contextInterface(iid);
}
