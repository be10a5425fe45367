// TnmqCustomProfile: lifecycle, master-first typed reads, writes, and the
// blob's file and stream storage.
#include "foundation/custom_profile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "foundation/message_output.h"
#include "foundation/nmq_exceptions.h"
#include "platform/ansi_codec.h"
#include "platform/durable_file.h"
#include "platform/stream_exceptions.h"

namespace {

bool ownerMayWrite(const QString &fileName) {
  // Only the owner's write bit is tested, not group or other permissions.
  return QFileInfo(fileName).permissions().testFlag(QFileDevice::WriteOwner);
}

}  // namespace

TnmqCustomProfile::TnmqCustomProfile(QObject *owner) : QObject(owner) {}

// Destruction closes with discard, so changes not saved by an earlier Close(false) are lost.
TnmqCustomProfile::~TnmqCustomProfile() { closeDiscarding(); }

void TnmqCustomProfile::closeDiscarding() {
  // Only Exception is caught: a close error becomes a shown message rather than an exception
  // escaping the destructor.
  try {
    Close(true);
  } catch (const Exception &) {
    showError(objectName() + QStringLiteral(": Beim Schließen des Profils ist ein Fehler aufgetreten."));
  }
}

void TnmqCustomProfile::SetActive(bool value) {
  if (value == active_) return;
  // active_ is set only after Load and GetVersion succeed, so a throw from either leaves the
  // profile closed. Setting the state it already has does nothing at all.
  if (value) {
    DoBeforeOpen();
    Load();
    version_ = GetVersion();
    active_ = true;
    DoAfterOpen();
    return;
  }
  DoBeforeClose();
  // If Save throws, active_ stays true and the after-close hook does not run.
  if (!readOnly_ && !discardOnClose_) Save();
  active_ = false;
  DoAfterClose();
}

void TnmqCustomProfile::Close(bool discard) {
  // The flag is stored even when the profile is already closed, and then the next close uses it
  // instead.
  discardOnClose_ = discard;
  SetActive(false);
}

void TnmqCustomProfile::SetReadOnly(bool value) {
  // Requests made while the profile is open are silently ignored.
  if (!active_) readOnly_ = value;
}

void TnmqCustomProfile::DoBeforeOpen() {
  if (OnBeforeOpen) OnBeforeOpen(this);
}
void TnmqCustomProfile::DoAfterOpen() {
  if (OnAfterOpen) OnAfterOpen(this);
}
void TnmqCustomProfile::DoBeforeClose() {
  if (OnBeforeClose) OnBeforeClose(this);
}
void TnmqCustomProfile::DoAfterClose() {
  if (OnAfterClose) OnAfterClose(this);
}

void TnmqCustomProfile::requireOpen() const {
  if (!active_) throw EnmqException(QStringLiteral("Profil kann nicht gelesen werden: Profil nicht geöffnet"));
}

// ---- Typed access -------------------------------------------------------------

bool TnmqCustomProfile::ReadBool(const QString &section, const QString &ident, const QString &extra, bool def) {
  QByteArray data;
  // Only an entry of exactly one byte counts; any other size answers the default.
  if (ReadData(section, ident, extra, ptBoolean, data) != 1) return def;
  return data[0] != 0;
}

int TnmqCustomProfile::ReadInteger(const QString &section, const QString &ident, const QString &extra, int def) {
  QByteArray data;
  if (ReadData(section, ident, extra, ptInteger, data) != 4) return def;
  // Four little-endian bytes, so 2A 00 00 00 reads as 42.
  return qFromLittleEndian<qint32>(data.constData());
}

QString TnmqCustomProfile::ReadString(const QString &section, const QString &ident, const QString &extra,
                                      const QString &def) {
  QByteArray data;
  // Strings are stored as ANSI text with a trailing NUL. "ab" is therefore 3 bytes and left(2)
  // drops the NUL. A stored empty string is 1 byte and reads as empty, while a missing entry reads
  // as 0 bytes and answers def.
  if (ReadData(section, ident, extra, ptString, data) <= 0) return def;
  return fromAnsi(data.left(data.size() - 1));
}

void TnmqCustomProfile::writeTyped(const QString &section, const QString &ident, const QString &extra,
                                   quint8 type, const QByteArray &data) {
  // WriteData answers the stored size, and any size other than the one sent raises.
  if (WriteData(section, ident, extra, type, data) != data.size())
    throw EnmqException(QStringLiteral(
        "Der Versuch ins Profil zu schreiben ist gescheitert: Falscher Datentyp oder falsche Datengröße"));
}

void TnmqCustomProfile::WriteBool(const QString &section, const QString &ident, const QString &extra,
                                  bool value) {
  writeTyped(section, ident, extra, ptBoolean, QByteArray(1, value ? '\1' : '\0'));
}

void TnmqCustomProfile::WriteInteger(const QString &section, const QString &ident, const QString &extra,
                                     int value) {
  QByteArray data(4, '\0');
  qToLittleEndian(qint32(value), data.data());
  writeTyped(section, ident, extra, ptInteger, data);
}

void TnmqCustomProfile::WriteString(const QString &section, const QString &ident, const QString &extra,
                                    const QString &value) {
  writeTyped(section, ident, extra, ptString, toAnsi(value) + '\0');
}

int TnmqCustomProfile::ReadData(const QString &section, const QString &ident, const QString &extra,
                                quint8 type, QByteArray &buffer) {
  requireOpen();
  int result = 0;
  QByteArray data;
  // The master is consulted first, and only while it is open. Its result stands unless it found
  // nothing (0 bytes) or overrideMaster_ is set. For example, if the master holds 7 and the
  // profile holds 9, the read gives 7 by default and 9 with the override.
  if (master_ && master_->Active()) result = master_->ReadData(section, ident, extra, type, data);
  if (result == 0 || overrideMaster_) {
    if (const TnmqProfileData *entry = FindEntry(section, ident, extra)) {
      // An own entry of the wrong type is reported and skipped, and the master's value or 0 then
      // stands.
      if (entry->Type() == type) {
        result = entry->Size();
        data = entry->Data();
      } else {
        showError(QStringLiteral("Falscher Datentyp: %1 - %2 - %3").arg(section, ident, extra));
      }
    }
  }
  buffer = data;
  return result;
}

int TnmqCustomProfile::WriteData(const QString &section, const QString &ident, const QString &extra,
                                 quint8 type, const QByteArray &data) {
  requireOpen();
  // A read-only profile raises, so nothing is changed.
  if (readOnly_) throw EnmqException(QStringLiteral("Profil ist Schreibgeschützt"));
  TnmqProfileData *entry = FindEntry(section, ident, extra);
  // A missing key is created, and an existing one is overwritten, type included.
  if (!entry) entry = entries_.AddEntry(section, ident, extra);
  entry->SetData(type, data);
  return entry->Size();
}

TnmqProfileData *TnmqCustomProfile::FindEntry(const QString &section, const QString &ident,
                                              const QString &extra) const {
  const int index = entries_.IndexOf(section, ident, extra);
  return index < 0 ? nullptr : entries_.Items(index);
}

bool TnmqCustomProfile::EntryExists(const QString &section, const QString &ident, const QString &extra) const {
  return FindEntry(section, ident, extra) != nullptr;
}

void TnmqCustomProfile::DeleteEntry(const QString &section, const QString &ident, const QString &extra) {
  const int index = entries_.IndexOf(section, ident, extra);
  if (index >= 0) entries_.Delete(index);
}

void TnmqCustomProfile::DeleteEntries(const QString &section, const QString &ident) {
  // Iteration runs backwards so that each Delete shifts only entries already visited. Every extra
  // under the section and ident is removed.
  for (int i = entries_.Count() - 1; i >= 0; --i) {
    const TnmqProfileData &entry = *entries_.Items(i);
    if (sameTextAscii(entry.Section, section) && sameTextAscii(entry.Ident, ident)) entries_.Delete(i);
  }
}

// ---- Storage ------------------------------------------------------------------------

void TnmqCustomProfile::LoadFromFile(const QString &fileName) {
  // Read-only is taken from the file's owner write bit, but only when loading into a closed
  // profile.
  if (!active_) readOnly_ = !ownerMayWrite(fileName);
  QFile file(fileName);
  // The file is opened before anything is read, so an open failure leaves the entries untouched.
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht geöffnet werden"));
  LoadFromStream(file);
}

void TnmqCustomProfile::LoadFromStream(QIODevice &stream) { readProfileBlob(stream, entries_); }

void TnmqCustomProfile::SaveToFile(const QString &fileName) {
  // An existing file without an owner write bit is refused before anything is serialized.
  if (QFileInfo::exists(fileName) && !ownerMayWrite(fileName))
    throw EnmqException(QStringLiteral("Profildatei ist als Schreibgeschützt markiert"));
  QBuffer bytes;
  // The whole blob is built in memory first, so a serialization error never touches the file.
  // writeFileDurably then writes it, and its reason text goes into the raised error.
  bytes.open(QIODevice::WriteOnly);
  SaveToStream(bytes);
  QString reason;
  if (!writeFileDurably(fileName, bytes.data(), reason))
    throw EFCreateError(QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht erstellt werden: ") + reason);
}

void TnmqCustomProfile::SaveToStream(QIODevice &stream) { writeProfileBlob(entries_, stream); }
