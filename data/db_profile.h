// TnmqDBProfile: a user profile stored as a blob in the user's row of
// KVD_S50 (columns DataField and VersionField, the row by UserSID), and the
// profile the application context opens for its users.
//
// Load: "SELECT <VersionField>, <DataField> FROM KVD_S50 S50 WHERE SID = <UserSID>";
// no row gives an empty profile, a failed request keeps the entries.
// Save (never for UserSID -1): "SELECT * FROM KVD_S50 S50 WHERE SID = <UserSID>",
// then VersionField := now, DataField := the blob, saved with the system
// columns; no row is the internal warning "Kritischer Fehler: Benutzer für
// Profil nicht gefunden." and nothing is saved.
#pragma once

#include <QPointer>

#include "foundation/context_profile.h"
#include "foundation/custom_profile.h"
#include "platform/date_time.h"

class TnmqCustomConnection;

class TnmqDBProfile : public TnmqCustomProfile, public InmqContextProfile {
  Q_OBJECT

 public:
  explicit TnmqDBProfile(QObject *owner = nullptr);
  ~TnmqDBProfile() override;

  // Connection, UserSID, DataField and VersionField raise "Eigenschaft %s
  // kann nicht geändert werden, wenn Profil geöffnet ist." while open.
  TnmqCustomConnection *Connection() const { return connection_; }
  // Cleared when the connection is destroyed. Anything but a data-layer
  // connection counts as none.
  void SetConnection(QObject *connection) override;
  int UserSID() const { return userSID_; }
  void SetUserSID(int userSID) override;
  QString DataField() const { return dataField_; }
  void SetDataField(const QString &name);
  QString VersionField() const { return versionField_; }
  void SetVersionField(const QString &name);
  // The version value read at the last load or written at the last save.
  TDateTime VersionValue() const { return versionValue_; }

  // ---- The context's profile interface --------------------------------------
  bool Open() override;
  void Close(bool discard) override { TnmqCustomProfile::Close(discard); }
  bool Active() const override { return TnmqCustomProfile::Active(); }
  QString ReadString(const QString &section, const QString &ident, const QString &extra,
                     const QString &def) override;
  int ReadInteger(const QString &section, const QString &ident, const QString &extra, int def) override;
  bool ReadBool(const QString &section, const QString &ident, const QString &extra, bool def) override;
  void WriteString(const QString &section, const QString &ident, const QString &extra,
                   const QString &value) override;
  void WriteInteger(const QString &section, const QString &ident, const QString &extra, int value) override;
  void WriteBool(const QString &section, const QString &ident, const QString &extra, bool value) override;

 protected:
  // Raises "Fehlender Datenprovider" without a connection.
  void DoBeforeOpen() override;
  void Load() override;
  double GetVersion() override { return versionValue_; }
  void Save() override;

 private:
  void requireClosed(const char *property) const;
  QString userCondition() const;

  QPointer<TnmqCustomConnection> connection_;
  int userSID_ = -1;
  QString dataField_ = QStringLiteral("PROFILEDATA");
  QString versionField_ = QStringLiteral("PROFILEVERSION");
  TDateTime versionValue_ = 0;
};

// Installs the factory that gives every context storer created afterwards
// database profiles. The program calls it once at start-up.
void installDBProfiles();
