// The entries of a user profile and the blob they are stored in.
//
// Blob format (one stream, little-endian, no header), per entry:
//   int32  key length (> 0)
//   bytes  key: Section + ";" + Ident + ";" + Extra, Windows-1252, no terminator
//   uint8  type: 2 Boolean, 5 integer, 6 text (others are kept as read)
//   int32  size: number of data bytes
//   bytes  data: Boolean 1 byte (0/1, non-zero reads True); integer 4 bytes
//          int32 little-endian; text the Windows-1252 bytes and one 0 byte
// and after the last entry the end mark: int32 0.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;

enum TnmqProfileType : quint8 { ptBoolean = 2, ptInteger = 5, ptString = 6 };

// One typed value under its three-part key; owns its bytes.
class TnmqProfileData {
 public:
  QString Section;
  QString Ident;
  QString Extra;  // may be empty, may hold ";"

  // Section + ";" + Ident + ";" + Extra.
  QString KeyText() const;
  // Splits at the first and the second ";"; false (and nothing changed)
  // when the text has fewer than two.
  bool SetKeyText(const QString &key);
  // Replaces the bytes, type and size.
  void SetData(quint8 type, const QByteArray &data);
  const QByteArray &Data() const { return data_; }
  quint8 Type() const { return type_; }
  qint32 Size() const { return qint32(data_.size()); }

 private:
  QByteArray data_;
  quint8 type_ = 0;
};

// The ASCII-upper-cased key text under which entries are compared.
QString profileKey(const QString &section, const QString &ident, const QString &extra);

// An ordered list that owns its entries.
class TnmqProfileList {
 public:
  void Add(std::unique_ptr<TnmqProfileData> entry);
  // A new entry from a key text; nullptr (nothing added) when it has fewer
  // than two ";".
  TnmqProfileData *AddKey(const QString &key);
  TnmqProfileData *AddEntry(const QString &section, const QString &ident, const QString &extra);
  void Delete(int index);
  void Clear() { entries_.clear(); }
  int Count() const { return int(entries_.size()); }
  void Insert(int index, std::unique_ptr<TnmqProfileData> entry);
  TnmqProfileData *Items(int index) const { return entries_.at(size_t(index)).get(); }
  // Index of the entry with that key (ASCII case ignored), -1 for none.
  int IndexOf(const QString &section, const QString &ident, const QString &extra) const;

 private:
  std::vector<std::unique_ptr<TnmqProfileData>> entries_;
};

// Writes every entry in list order and the end mark.
void writeProfileBlob(const TnmqProfileList &list, QIODevice &device);
QByteArray profileBlobBytes(const TnmqProfileList &list);
// Clears the list and reads entries until the end mark or the end of the
// data. An entry cut short, or with a key length or size below 0, ends the
// load without an error; the entries before it stay. Reads in bounded
// pieces, so a size beyond the data allocates no more than is there.
void readProfileBlob(QIODevice &device, TnmqProfileList &list);
void readProfileBlob(const QByteArray &bytes, TnmqProfileList &list);
