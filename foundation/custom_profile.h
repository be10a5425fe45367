// TnmqCustomProfile: the typed settings of one user (Boolean, integer, text)
// under a section, an ident and an extra part, held in memory while the
// profile is open and stored as one blob (profile_blob.h) by a storage
// variant. A master profile is read first, so a template user's defaults
// show through until the user stores his own value.
//
// Open: DoBeforeOpen, Load, Version := GetVersion, Active, DoAfterOpen.
// Close(discard): DoBeforeClose, Save unless ReadOnly or discard, inactive,
// DoAfterClose. The entries stay in memory after closing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "foundation/profile_blob.h"

class QIODevice;

class TnmqCustomProfile : public QObject {
  Q_OBJECT

 public:
  using TProfileEvent = std::function<void(QObject *sender)>;

  explicit TnmqCustomProfile(QObject *owner = nullptr);
  // Closes discarding; an exception there shows the box Name + ": Beim
  // Schließen des Profils ist ein Fehler aufgetreten." and is not passed on.
  ~TnmqCustomProfile() override;

  // ---- State ---------------------------------------------------------------
  bool Active() const { return active_; }
  // Setting the current value does nothing.
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close(bool discard);
  bool DiscardOnClose() const { return discardOnClose_; }
  bool ReadOnly() const { return readOnly_; }
  // Ignored while the profile is open.
  void SetReadOnly(bool value);
  double Version() const { return version_; }

  // Read before this profile; cleared when the master is destroyed.
  TnmqCustomProfile *Master() const { return master_; }
  void SetMaster(TnmqCustomProfile *master) { master_ = master; }
  bool OverrideMaster() const { return overrideMaster_; }
  void SetOverrideMaster(bool value) { overrideMaster_ = value; }

  TProfileEvent OnBeforeOpen, OnAfterOpen, OnBeforeClose, OnAfterClose;

  // ---- Typed access ----------------------------------------------------------
  // The stored value when ReadData delivers the type's size (any bytes for
  // a text), else def. Raise on a closed profile.
  bool ReadBool(const QString &section, const QString &ident, const QString &extra, bool def);
  int ReadInteger(const QString &section, const QString &ident, const QString &extra, int def);
  QString ReadString(const QString &section, const QString &ident, const QString &extra, const QString &def);
  // Raise on a closed or read-only profile, and "Der Versuch ins Profil zu
  // schreiben ist gescheitert: ..." when the stored size is not the value's.
  void WriteBool(const QString &section, const QString &ident, const QString &extra, bool value);
  void WriteInteger(const QString &section, const QString &ident, const QString &extra, int value);
  void WriteString(const QString &section, const QString &ident, const QString &extra, const QString &value);

  // The master's value first (when it is open); this profile's own entry
  // when the master had none or OverrideMaster is set. An own entry of
  // another type shows the box "Falscher Datentyp: ..." and the master's
  // value stands. Answers the number of bytes delivered into buffer.
  int ReadData(const QString &section, const QString &ident, const QString &extra, quint8 type,
               QByteArray &buffer);
  // Finds or appends the entry and replaces its data; answers its size.
  // Never writes the master.
  virtual int WriteData(const QString &section, const QString &ident, const QString &extra, quint8 type,
                        const QByteArray &data);
  TnmqProfileData *FindEntry(const QString &section, const QString &ident, const QString &extra) const;
  // Works also while closed.
  virtual bool EntryExists(const QString &section, const QString &ident, const QString &extra) const;
  virtual void DeleteEntry(const QString &section, const QString &ident, const QString &extra);
  // Every entry of that section and ident, whatever its extra.
  virtual void DeleteEntries(const QString &section, const QString &ident);
  const TnmqProfileList &Entries() const { return entries_; }

  // ---- Storage of the blob ---------------------------------------------------
  // ReadOnly becomes true (when closed) when the file lacks the owner's
  // write permission. Raises EFOpenError when the file cannot be read.
  virtual void LoadFromFile(const QString &fileName);
  virtual void LoadFromStream(QIODevice &stream);
  // Raises "Profildatei ist als Schreibgeschützt markiert" for an existing
  // file without the owner's write permission, EFCreateError when the file
  // cannot be created.
  virtual void SaveToFile(const QString &fileName);
  virtual void SaveToStream(QIODevice &stream);

 protected:
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void Load() = 0;
  virtual double GetVersion() = 0;
  virtual void Save() = 0;
  // Close(true) for destructors, which must run it while the variant's own
  // parts still exist; reports an exception instead of passing it on.
  void closeDiscarding();

 private:
  void requireOpen() const;
  void writeTyped(const QString &section, const QString &ident, const QString &extra, quint8 type,
                  const QByteArray &data);

  bool active_ = false;
  bool discardOnClose_ = false;
  bool readOnly_ = false;
  bool overrideMaster_ = false;
  double version_ = 0;
  QPointer<TnmqCustomProfile> master_;
  TnmqProfileList entries_;
};
