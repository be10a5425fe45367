// TnmqDBProfile: the profile blob in KVD_S50, and its factory for the
// application context.
#include "data/db_profile.h"

#include <QBuffer>
#include <memory>

#include "data/apply_updates.h"
#include "data/custom_connection.h"
#include "data/datasource.h"
#include "data/default_datasource.h"
#include "foundation/internal_warning.h"
#include "foundation/nmq_exceptions.h"
#include "platform/clock.h"
#include "platform/dataset/field.h"

TnmqDBProfile::TnmqDBProfile(QObject *owner) : TnmqCustomProfile(owner) {}

TnmqDBProfile::~TnmqDBProfile() { closeDiscarding(); }

// Raises an EnmqException naming the property while the profile is active. The four setters call
// it first.
void TnmqDBProfile::requireClosed(const char *property) const {
  if (TnmqCustomProfile::Active())
    throw EnmqException(QStringLiteral("Eigenschaft %1 kann nicht geändert werden, wenn Profil geöffnet ist.")
                            .arg(QLatin1String(property)));
}

void TnmqDBProfile::SetConnection(QObject *connection) {
  requireClosed("Connection");
  connection_ = qobject_cast<TnmqCustomConnection *>(connection);
}

void TnmqDBProfile::SetUserSID(int userSID) {
  requireClosed("UserSID");
  userSID_ = userSID;
}

void TnmqDBProfile::SetDataField(const QString &name) {
  requireClosed("DataField");
  dataField_ = name;
}

void TnmqDBProfile::SetVersionField(const QString &name) {
  requireClosed("VersionField");
  versionField_ = name;
}

// The base steps run before the connection check.
void TnmqDBProfile::DoBeforeOpen() {
  TnmqCustomProfile::DoBeforeOpen();
  if (!connection_) throw EnmqException(QStringLiteral("Fehlender Datenprovider"));
}

// Shared tail of both statements. UserSID 42 gives " FROM KVD_S50 S50 WHERE SID = 42".
QString TnmqDBProfile::userCondition() const {
  return QStringLiteral(" FROM KVD_S50 S50 WHERE SID = ") + QString::number(userSID_);
}

void TnmqDBProfile::Load() {
  // The temporary datasource is owned here and freed on every return path.
  std::unique_ptr<TnmqDatasource> ds(CreateDefaultDatasource(connection_));
  // With the default fields and UserSID 42 this reads "SELECT PROFILEVERSION, PROFILEDATA FROM
  // KVD_S50 S50 WHERE SID = 42".
  const QString sql = QStringLiteral("SELECT ") + versionField_ + QStringLiteral(", ") + dataField_ + userCondition();
  // A failed request returns before the version is reset and before anything is loaded.
  if (!DatasourceRequest(ds.get(), sql, objectName() + QStringLiteral(" Profil laden"))) return;
  QByteArray blob;
  versionValue_ = 0;  // no row: an empty profile without a version
  if (ds->RecordCount() > 0) {
    versionValue_ = ds->asDateTime(versionField_);
    // A missing data column leaves the blob empty.
    if (TField *field = ds->FindField(dataField_)) blob = field->AsBytes();
  }
  QBuffer stream(&blob);
  stream.open(QIODevice::ReadOnly);
  // An empty blob still goes through LoadFromStream as an empty buffer.
  LoadFromStream(stream);
}

void TnmqDBProfile::Save() {
  // -1 is the initial UserSID, meaning no user is set.
  if (userSID_ == -1) return;
  std::unique_ptr<TnmqDatasource> ds(CreateDefaultDatasource(connection_));
  ds->nmqStandardFieldParams()->HasFieldSID = true;
  if (!DatasourceRequest(ds.get(), QStringLiteral("SELECT *") + userCondition(),
                         objectName() + QStringLiteral(" Profil speichern")))
    return;
  if (ds->RecordCount() < 1) {
    LogInternalWarning(QStringLiteral("Kritischer Fehler: Benutzer für Profil nicht gefunden."));
    return;
  }
  ds->asDateTime(versionField_, Now(), true);
  // The version is read back from the row, so VersionValue matches the value being stored.
  versionValue_ = ds->asDateTime(versionField_);
  QByteArray blob;
  QBuffer stream(&blob);
  stream.open(QIODevice::WriteOnly);
  SaveToStream(stream);
  // Without the data column the blob is dropped, while the new version is still posted and
  // applied.
  if (TField *field = ds->FindField(dataField_)) field->SetAsBytes(blob);
  ds->post();
  // The row is posted first, then applied through the connection with the system columns.
  apply_updates_sysfields(connection_, ds.get());
}

// Reports whether the base Open left the profile active, so a failed open returns false.
bool TnmqDBProfile::Open() {
  TnmqCustomProfile::Open();
  return TnmqCustomProfile::Active();
}

// This and the other Read and Write methods pass the interface calls straight to the
// TnmqCustomProfile implementations.
QString TnmqDBProfile::ReadString(const QString &section, const QString &ident, const QString &extra,
                                  const QString &def) {
  return TnmqCustomProfile::ReadString(section, ident, extra, def);
}

int TnmqDBProfile::ReadInteger(const QString &section, const QString &ident, const QString &extra, int def) {
  return TnmqCustomProfile::ReadInteger(section, ident, extra, def);
}

bool TnmqDBProfile::ReadBool(const QString &section, const QString &ident, const QString &extra, bool def) {
  return TnmqCustomProfile::ReadBool(section, ident, extra, def);
}

void TnmqDBProfile::WriteString(const QString &section, const QString &ident, const QString &extra,
                                const QString &value) {
  TnmqCustomProfile::WriteString(section, ident, extra, value);
}

void TnmqDBProfile::WriteInteger(const QString &section, const QString &ident, const QString &extra, int value) {
  TnmqCustomProfile::WriteInteger(section, ident, extra, value);
}

void TnmqDBProfile::WriteBool(const QString &section, const QString &ident, const QString &extra, bool value) {
  TnmqCustomProfile::WriteBool(section, ident, extra, value);
}

// The factory sets only the fields, the master and the override flag. The connection and UserSID
// must be set before Open, since DoBeforeOpen raises without a connection. A master that is no
// TnmqCustomProfile becomes null through the dynamic_cast.
void installDBProfiles() {
  setContextProfileFactory([](const QString &dataField, const QString &versionField, InmqContextProfile *master,
                              bool masterOverrides) -> std::unique_ptr<InmqContextProfile> {
    auto profile = std::make_unique<TnmqDBProfile>();
    profile->SetDataField(dataField);
    profile->SetVersionField(versionField);
    profile->SetMaster(dynamic_cast<TnmqCustomProfile *>(master));
    profile->SetOverrideMaster(masterOverrides);
    return profile;
  });
}
