// Profile entries, their list, and the blob reader and writer.
#include "foundation/profile_blob.h"

#include <QBuffer>
#include <QtEndian>

#include "platform/ansi_codec.h"

namespace {

// Upper bound of one read: a declared size of 1,000,000 with 10 bytes left makes one read of 65536
// that returns 10 bytes, then an empty read ends it with false.
constexpr qint64 kReadPiece = 64 * 1024;

void writeInt32(QIODevice &device, qint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  device.write(bytes, 4);
}

// Exactly count bytes, read piece by piece so that a count beyond the data
// never allocates more than the data holds; false when the data ends first.
bool readExactly(QIODevice &device, qint64 count, QByteArray &out) {
  out.clear();
  while (out.size() < count) {
    const QByteArray piece = device.read(qMin(kReadPiece, count - out.size()));
    if (piece.isEmpty()) return false;
    out += piece;
  }
  return true;
}

bool readInt32(QIODevice &device, qint32 &value) {
  QByteArray bytes;
  // Integers are four raw bytes in little-endian order, matching writeInt32.
  if (!readExactly(device, 4, bytes)) return false;
  value = qFromLittleEndian<qint32>(bytes.constData());
  return true;
}

// One entry; nullptr when the end mark is reached or the entry is damaged.
std::unique_ptr<TnmqProfileData> readEntry(QIODevice &device) {
  qint32 keyLength = 0;
  // A key length of 0 is the end mark and a negative one is damage; both end the read the same
  // way.
  if (!readInt32(device, keyLength) || keyLength <= 0) return nullptr;
  QByteArray key, type, data;
  qint32 size = 0;
  // A size of 0 is allowed and gives an entry with empty data.
  if (!readExactly(device, keyLength, key) || !readExactly(device, 1, type) || !readInt32(device, size) ||
      size < 0 || !readExactly(device, size, data))
    return nullptr;
  auto entry = std::make_unique<TnmqProfileData>();
  // A key without two ";" also ends the load, dropping this entry and every one after it.
  if (!entry->SetKeyText(fromAnsi(key))) return nullptr;
  // The type byte is stored as read, whatever its value.
  entry->SetData(quint8(type[0]), data);
  return entry;
}

}  // namespace

QString TnmqProfileData::KeyText() const {
  return Section + QLatin1Char(';') + Ident + QLatin1Char(';') + Extra;
}

bool TnmqProfileData::SetKeyText(const QString &key) {
  // "A;B;C;D" gives Section "A", Ident "B", Extra "C;D"; "A;B;" gives an empty Extra; "A;B" fails
  // and leaves the fields untouched.
  const qsizetype first = key.indexOf(QLatin1Char(';'));
  const qsizetype second = first < 0 ? -1 : key.indexOf(QLatin1Char(';'), first + 1);
  if (second < 0) return false;
  Section = key.left(first);
  Ident = key.mid(first + 1, second - first - 1);
  Extra = key.mid(second + 1);
  return true;
}

void TnmqProfileData::SetData(quint8 type, const QByteArray &data) {
  data_ = data;
  type_ = type;
}

QString profileKey(const QString &section, const QString &ident, const QString &extra) {
  return asciiUpperCase(section + QLatin1Char(';') + ident + QLatin1Char(';') + extra);
}

void TnmqProfileList::Add(std::unique_ptr<TnmqProfileData> entry) { entries_.push_back(std::move(entry)); }

TnmqProfileData *TnmqProfileList::AddKey(const QString &key) {
  auto entry = std::make_unique<TnmqProfileData>();
  // Neither AddKey nor AddEntry looks for an existing entry with the same key; IndexOf then finds
  // the first of them.
  if (!entry->SetKeyText(key)) return nullptr;
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

TnmqProfileData *TnmqProfileList::AddEntry(const QString &section, const QString &ident, const QString &extra) {
  auto entry = std::make_unique<TnmqProfileData>();
  // Fields are set unchecked, so a ";" in Section or Ident moves the split when the key is read
  // back through SetKeyText.
  entry->Section = section;
  entry->Ident = ident;
  entry->Extra = extra;
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

// Delete needs an index in 0..Count()-1; Insert also accepts Count(), which appends.
void TnmqProfileList::Delete(int index) { entries_.erase(entries_.begin() + index); }

void TnmqProfileList::Insert(int index, std::unique_ptr<TnmqProfileData> entry) {
  entries_.insert(entries_.begin() + index, std::move(entry));
}

int TnmqProfileList::IndexOf(const QString &section, const QString &ident, const QString &extra) const {
  const QString key = profileKey(section, ident, extra);
  for (int i = 0; i < Count(); ++i)
    if (asciiUpperCase(entries_[size_t(i)]->KeyText()) == key) return i;
  return -1;
}

void writeProfileBlob(const TnmqProfileList &list, QIODevice &device) {
  for (int i = 0; i < list.Count(); ++i) {
    const TnmqProfileData &entry = *list.Items(i);
    const QByteArray key = toAnsi(entry.KeyText());
    // The length written is that of the converted bytes, the same bytes written next, so the
    // reader splits exactly at the key's end.
    writeInt32(device, qint32(key.size()));
    device.write(key);
    const char type = char(entry.Type());
    device.write(&type, 1);
    writeInt32(device, entry.Size());
    device.write(entry.Data());
  }
  // The end mark follows even an empty list, which thus gives just four zero bytes.
  writeInt32(device, 0);
}

QByteArray profileBlobBytes(const TnmqProfileList &list) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writeProfileBlob(list, buffer);
  return bytes;
}

void readProfileBlob(QIODevice &device, TnmqProfileList &list) {
  // Clearing first means a damaged or empty blob leaves only the entries read before the stop.
  list.Clear();
  while (auto entry = readEntry(device)) list.Add(std::move(entry));
}

void readProfileBlob(const QByteArray &bytes, TnmqProfileList &list) {
  // QBuffer takes a non-const QByteArray, hence the local copy of the const input.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  readProfileBlob(buffer, list);
}
