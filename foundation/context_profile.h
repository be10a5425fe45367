// The seam between the application context and the user profiles: what the
// context storer needs of a profile (open for a user, close with or without
// saving, typed reads and writes by section, ident and extra). The database
// profiles implement it; until a factory is installed, profiles never open.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;

class InmqContextProfile {
 public:
  virtual ~InmqContextProfile() = default;
  virtual void SetConnection(QObject *connection) = 0;
  virtual void SetUserSID(int userSID) = 0;
  // Opens the profile for its user; answers whether it is open afterwards.
  virtual bool Open() = 0;
  // Closes it, saving unless discard is set.
  virtual void Close(bool discard) = 0;
  virtual bool Active() const = 0;
  virtual QString ReadString(const QString &section, const QString &ident, const QString &extra,
                             const QString &def) = 0;
  virtual int ReadInteger(const QString &section, const QString &ident, const QString &extra, int def) = 0;
  virtual bool ReadBool(const QString &section, const QString &ident, const QString &extra, bool def) = 0;
  virtual void WriteString(const QString &section, const QString &ident, const QString &extra,
                           const QString &value) = 0;
  virtual void WriteInteger(const QString &section, const QString &ident, const QString &extra, int value) = 0;
  virtual void WriteBool(const QString &section, const QString &ident, const QString &extra, bool value) = 0;
};

// Creates one profile over the given data and version columns, reading the
// master first (null for none); with masterOverrides the profile's own
// entries win over the master's.
using ContextProfileFactory = std::function<std::unique_ptr<InmqContextProfile>(
    const QString &dataField, const QString &versionField, InmqContextProfile *master,
    bool masterOverrides)>;

// Installs the factory that context storers created afterwards use, and
// answers the previous one. An empty factory gives profiles that never open.
ContextProfileFactory setContextProfileFactory(ContextProfileFactory factory);
std::unique_ptr<InmqContextProfile> createContextProfile(const QString &dataField,
                                                         const QString &versionField,
                                                         InmqContextProfile *master,
                                                         bool masterOverrides);
