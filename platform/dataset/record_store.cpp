// Packed rows: reading and writing cells, and the change log of a store.
#include "platform/dataset/record_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The high bit of a text cell's length word marks UTF-16 storage; the other 31 bits count
// characters.
constexpr quint32 kWideFlag = 0x80000000u;

int headerSizeFor(size_t columns) {
  // The header is a 4-byte row size and one null bit per column, rounded up to a multiple of 8 so
  // the 8-byte slots stay aligned: 10 columns give 4 + 2 = 6, so 8; 61 columns give 12, so 16.
  const size_t raw = 4 + (columns + 7) / 8;
  return int((raw + 7) & ~size_t(7));
}

template <typename T>
T load(const char *p) {
  T v;
  // memcpy reads and writes slots that need not be aligned for T, without breaking aliasing rules.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(char *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

bool fitsLatin1(QStringView text) {
  const char16_t *p = text.utf16();
  const qsizetype n = text.size();
  char16_t any = 0;
  // The OR of all code units is below 0x100 exactly when every unit is; an empty text counts as
  // Latin-1.
  for (qsizetype i = 0; i < n; ++i) any |= p[i];
  return any < 0x100;
}

}  // namespace

bool Cell::operator==(const Cell &o) const {
  // Kinds are compared first, so Int 5 and Float 5.0 differ; floats compare with ==, so a NaN
  // never equals itself.
  if (kind != o.kind) return false;
  switch (kind) {
    case Null: return true;
    case Int: return i == o.i;
    case Float: return f == o.f;
    case Text: return text == o.text;
    case Bytes: return bytes == o.bytes;
  }
  return false;
}

// ---- RowReader -------------------------------------------------------------

bool RowReader::IsNull(int column) const {
  // A set bit means NULL; column c is bit c % 8 of byte 4 + c / 8, so column 10 is bit 2 of byte
  // 5.
  return (quint8(row_[4 + column / 8]) >> (column % 8)) & 1;
}

static const char *slotOf(const std::vector<StorageKind> &kinds, const char *row, int column) {
  // Every column has an 8-byte slot after the header: the number itself, or for Text and Bytes a
  // 4-byte offset from the row start followed by the length word.
  return row + headerSizeFor(kinds.size()) + 8 * column;
}

qint64 RowReader::Int(int column) const {
  if (IsNull(column)) return 0;
  const char *slot = slotOf(kinds_, row_, column);
  // A Float column read as an integer truncates toward zero: 2.9 gives 2.
  return kinds_[size_t(column)] == StorageKind::Float ? qint64(load<double>(slot)) : load<qint64>(slot);
}

double RowReader::Float(int column) const {
  if (IsNull(column)) return 0.0;
  const char *slot = slotOf(kinds_, row_, column);
  return kinds_[size_t(column)] == StorageKind::Int ? double(load<qint64>(slot)) : load<double>(slot);
}

int RowReader::Length(int column) const {
  if (IsNull(column)) return 0;
  const StorageKind kind = kinds_[size_t(column)];
  if (kind != StorageKind::Text && kind != StorageKind::Bytes) return 0;
  // The count is in characters for Text, with the wide flag masked off, and in bytes for Bytes.
  return int(load<quint32>(slotOf(kinds_, row_, column) + 4) & ~kWideFlag);
}

bool RowReader::Stored(int column, const char *&data, qsizetype &size, bool &wide) const {
  const StorageKind kind = kinds_[size_t(column)];
  if (IsNull(column) || (kind != StorageKind::Text && kind != StorageKind::Bytes)) return false;
  const char *slot = slotOf(kinds_, row_, column);
  const quint32 length = load<quint32>(slot + 4);
  wide = kind == StorageKind::Text && (length & kWideFlag);
  data = row_ + load<quint32>(slot);
  // The size is in bytes: a length word of 0x80000003 gives 6 bytes of UTF-16.
  size = wide ? 2 * qsizetype(length & ~kWideFlag) : qsizetype(length);
  return true;
}

QString RowReader::Text(int column) const {
  if (IsNull(column)) return QString();
  const StorageKind kind = kinds_[size_t(column)];
  const char *slot = slotOf(kinds_, row_, column);
  if (kind == StorageKind::Int) return QString::number(load<qint64>(slot));
  if (kind == StorageKind::Float) return QString::number(load<double>(slot));
  const quint32 offset = load<quint32>(slot);
  const quint32 length = load<quint32>(slot + 4);
  // Bytes columns read one character per byte; narrow texts were stored as Latin-1 and wide ones
  // as raw UTF-16.
  if (kind == StorageKind::Bytes) return QString::fromLatin1(row_ + offset, qsizetype(length));
  if (length & kWideFlag)
    return QString(reinterpret_cast<const QChar *>(row_ + offset), qsizetype(length & ~kWideFlag));
  return QString::fromLatin1(row_ + offset, qsizetype(length));
}

QByteArray RowReader::Bytes(int column) const {
  if (IsNull(column)) return QByteArray();
  const StorageKind kind = kinds_[size_t(column)];
  // Other columns give the UTF-8 of their text form, so Int 42 gives "42".
  if (kind != StorageKind::Bytes) return Text(column).toUtf8();
  const char *slot = slotOf(kinds_, row_, column);
  return QByteArray(row_ + load<quint32>(slot), qsizetype(load<quint32>(slot + 4)));
}

Cell RowReader::Read(int column) const {
  if (IsNull(column)) return Cell();
  switch (kinds_[size_t(column)]) {
    case StorageKind::Int: return Cell::OfInt(Int(column));
    case StorageKind::Float: return Cell::OfFloat(Float(column));
    case StorageKind::Text: return Cell::OfText(Text(column));
    case StorageKind::Bytes: return Cell::OfBytes(Bytes(column));
  }
  return Cell();
}

// ---- RowWriter -------------------------------------------------------------

namespace {
// The largest first guess of a row's buffer.
constexpr size_t kMaxHint = 64 * 1024;
}  // namespace

RowWriter::RowWriter(const std::vector<StorageKind> &kinds)
    : kinds_(kinds), headerSize_(headerSizeFor(kinds.size())) {
  // The fixed part is the header plus one slot per column; Begin zeroes it before each row.
  fixed_.resize(size_t(headerSize_) + 8 * kinds.size());
}

RowWriter::~RowWriter() { std::free(buf_); }

void RowWriter::Begin() {
  // The sizes are rebuilt when the column count no longer matches the fixed part.
  if (fixed_.size() != size_t(headerSize_) + 8 * kinds_.size()) {
    headerSize_ = headerSizeFor(kinds_.size());
    fixed_.resize(size_t(headerSize_) + 8 * kinds_.size());
  }
  std::fill(fixed_.begin(), fixed_.end(), char(0));
  // Every column starts NULL and only the Set calls clear its bit, so columns never set stay NULL;
  // Begin must run before each row.
  for (size_t c = 0; c < kinds_.size(); ++c) fixed_[4 + c / 8] |= char(1 << (c % 8));
  varSize_ = 0;
}

// Room in the row's buffer for more bytes of the variable part, which
// follows the room of the fixed part; the finished row is this buffer.
char *RowWriter::varRoom(size_t at, size_t more) {
  const size_t need = fixed_.size() + at + more;
  if (need > cap_) {
    // The last row's size is the first guess: most rows need one allocation.
    const size_t cap = std::max({need, cap_ + cap_ / 2, std::min(hint_, kMaxHint)});
    auto *grown = static_cast<char *>(std::realloc(buf_, cap));
    // When realloc fails, buf_ still holds the old block and its bytes.
    if (!grown) throw std::bad_alloc();
    buf_ = grown;
    cap_ = cap;
  }
  varSize_ = std::max(varSize_, at + more);
  // The pointer holds only until the next varRoom call, which may move the buffer.
  return buf_ + fixed_.size() + at;
}

void RowWriter::SetNull(int column) {
  // Marking NULL leaves any bytes already written for the column in the variable part; nothing
  // refers to them any more.
  fixed_[size_t(4 + column / 8)] |= char(1 << (column % 8));
}

static void markSet(std::vector<char> &fixed, int column) {
  fixed[size_t(4 + column / 8)] &= char(~(1 << (column % 8)));
}

void RowWriter::SetInt(int column, qint64 value) {
  markSet(fixed_, column);
  char *slot = fixed_.data() + headerSize_ + 8 * column;
  if (kinds_[size_t(column)] == StorageKind::Float)
    store(slot, double(value));
  else
    store(slot, value);
}

void RowWriter::SetFloat(int column, double value) {
  markSet(fixed_, column);
  char *slot = fixed_.data() + headerSize_ + 8 * column;
  if (kinds_[size_t(column)] == StorageKind::Int)
    store(slot, qint64(value));
  else
    store(slot, value);
}

void RowWriter::SetText(int column, QStringView text) {
  if (kinds_[size_t(column)] == StorageKind::Bytes) {
    const QByteArray latin = text.toLatin1();
    SetBytes(column, latin.constData(), latin.size());
    return;
  }
  markSet(fixed_, column);
  const qsizetype n = text.size();
  size_t at = varSize_;
  quint32 length = quint32(n);
  if (fitsLatin1(text)) {
    char *out = varRoom(at, size_t(n));
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) out[i] = char(in[i]);
  } else {
    // fixed_.size() is a multiple of 8, so an even offset in the variable part is also even in the
    // row.
    if (at & 1) *varRoom(at++, 1) = 0;  // UTF-16 stays 2-aligned in the row
    std::memcpy(varRoom(at, 2 * size_t(n)), text.utf16(), 2 * size_t(n));
    length |= kWideFlag;
  }
  char *slot = fixed_.data() + headerSize_ + 8 * column;
  // Finish adds the fixed part's size to this offset.
  store(slot, quint32(at));  // relative to the variable part until Finish
  store(slot + 4, length);
}

void RowWriter::SetTextUtf8(int column, const char *data, qsizetype size) {
  const auto *in = reinterpret_cast<const unsigned char *>(data);
  // The characters, when each is at most U+00FF: one byte or a lead byte
  // C2 or C3 and its continuation.
  qsizetype chars = 0;
  bool latin1 = kinds_[size_t(column)] == StorageKind::Text;
  // The loop checks and counts in one pass: "café" as 63 61 66 C3 A9 is 5 bytes and 4 characters.
  for (qsizetype i = 0; latin1 && i < size; ++chars) {
    if (in[i] < 0x80) ++i;
    else if ((in[i] == 0xC2 || in[i] == 0xC3) && i + 1 < size && (in[i + 1] & 0xC0) == 0x80) i += 2;
    else latin1 = false;
  }
  // Bytes columns start with latin1 false, so they also go through SetText, which hands them on to
  // SetBytes.
  if (!latin1) {
    SetText(column, QString::fromUtf8(data, size));
    return;
  }
  markSet(fixed_, column);
  const size_t at = varSize_;
  char *out = varRoom(at, size_t(chars));
  // Equal counts mean pure ASCII, which is already Latin-1.
  if (chars == size) {
    std::memcpy(out, data, size_t(size));
  } else {
    for (qsizetype i = 0; i < size; ++out) {
      if (in[i] < 0x80) {
        *out = char(in[i++]);
      } else {
        *out = char(((in[i] & 0x1F) << 6) | (in[i + 1] & 0x3F));
        i += 2;
      }
    }
  }
  char *slot = fixed_.data() + headerSize_ + 8 * column;
  store(slot, quint32(at));
  store(slot + 4, quint32(chars));
}

void RowWriter::SetBytes(int column, const char *data, qsizetype size) {
  markSet(fixed_, column);
  const size_t at = varSize_;
  char *out = varRoom(at, size_t(size));
  // A zero-size value still gets an offset and a length of 0.
  if (size) std::memcpy(out, data, size_t(size));
  char *slot = fixed_.data() + headerSize_ + 8 * column;
  store(slot, quint32(at));
  store(slot + 4, quint32(size));
}

void RowWriter::Set(int column, const Cell &cell) {
  switch (cell.kind) {
    case Cell::Null: SetNull(column); break;
    case Cell::Int: SetInt(column, cell.i); break;
    case Cell::Float: SetFloat(column, cell.f); break;
    case Cell::Text:
      if (kinds_[size_t(column)] == StorageKind::Int) SetInt(column, cell.text.toLongLong());
      else if (kinds_[size_t(column)] == StorageKind::Float) SetFloat(column, cell.text.toDouble());
      else SetText(column, cell.text);
      break;
    case Cell::Bytes:
      // Bytes written into a Text column are read as UTF-8.
      if (kinds_[size_t(column)] == StorageKind::Text) SetText(column, QString::fromUtf8(cell.bytes));
      else SetBytes(column, cell.bytes.constData(), cell.bytes.size());
      break;
  }
}

// The values were written into the row's own buffer behind the room of
// the fixed part: a long value is never copied a second time. The buffer
// goes with the row, cut to its size; the next row starts a new one.
RowBuffer RowWriter::Finish() {
  const size_t fixedSize = fixed_.size();
  // This call makes sure buf_ exists with room for the fixed part, even when the variable part is
  // empty.
  varRoom(varSize_, 0);  // a row of numbers alone has no buffer yet
  const size_t total = fixedSize + varSize_;
  // The first 4 bytes hold the row's total size, which RecordStore::Copy reads back.
  store(fixed_.data(), quint32(total));
  std::memcpy(buf_, fixed_.data(), fixedSize);
  // Offsets were relative to the variable part.
  for (size_t c = 0; c < kinds_.size(); ++c) {
    if (kinds_[c] != StorageKind::Text && kinds_[c] != StorageKind::Bytes) continue;
    // NULL columns are skipped because their slot holds no offset.
    if ((quint8(buf_[4 + c / 8]) >> (c % 8)) & 1) continue;
    char *slot = buf_ + headerSize_ + 8 * c;
    // With a 24-byte fixed part, a text at variable offset 5 is stored at row offset 29.
    store(slot, quint32(load<quint32>(slot) + fixedSize));
  }
  char *row = buf_;
  hint_ = total;
  if (cap_ > total) {
    // When shrinking fails, the larger block is returned as it is.
    if (auto *cut = static_cast<char *>(std::realloc(buf_, total))) row = cut;
  }
  // The caller now owns the row and frees it with RecordStore::Free; the next row starts from an
  // empty buffer.
  buf_ = nullptr;
  cap_ = 0;
  varSize_ = 0;
  return row;
}

// ---- RecordStore -----------------------------------------------------------

RowBuffer RecordStore::Copy(const char *row) {
  if (!row) return nullptr;
  const quint32 size = load<quint32>(row);
  // The copy takes exactly the size stored in the row's header.
  auto *copy = static_cast<char *>(std::malloc(size));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, row, size);
  return copy;
}

void RecordStore::Free(RowBuffer row) { std::free(row); }

void RecordStore::SetColumns(std::vector<StorageKind> kinds) {
  // Existing rows are freed first, since their layout belongs to the old columns.
  Clear();
  kinds_ = std::move(kinds);
}

int RecordStore::HeldRowCount() const {
  // Removed rows leave null slots, so the count skips them.
  return int(std::count_if(rows_.begin(), rows_.end(), [](RowBuffer row) { return row != nullptr; }));
}

void RecordStore::Clear() {
  for (RowBuffer row : rows_) Free(row);
  rows_.clear();
  for (auto &entry : log_) {
    // Only modified and deleted entries own an original; inserted entries hold nullptr.
    if (entry.second.status != usModified && entry.second.status != usDeleted) continue;
    Free(entry.second.original);
  }
  log_.clear();
  sequence_ = 0;
}

quint32 RecordStore::Insert(RowBuffer row, bool log) {
  const quint32 id = Load(row);
  // An insert logs the id as usInserted, replacing any earlier entry for it.
  if (log) log_[id] = Change{usInserted, nullptr, ++sequence_};
  return id;
}

void RecordStore::Replace(quint32 id, RowBuffer row, bool log) {
  // Ids are 1-based positions in rows_ and are not range-checked.
  RowBuffer &slot = rows_[id - 1];
  const auto it = log_.find(id);
  // Only the first logged change keeps the old row as the original; after that the current row is
  // freed, so the original stays the row as first read.
  if (log && it == log_.end()) {
    log_[id] = Change{usModified, slot, ++sequence_};
  } else {
    Free(slot);
  }
  slot = row;
}

void RecordStore::Remove(quint32 id, bool log) {
  RowBuffer &slot = rows_[id - 1];
  const auto it = log_.find(id);
  if (it != log_.end()) {
    // A row inserted and then removed leaves no trace in the log.
    if (it->second.status == usInserted) {
      log_.erase(it);
    } else {
      it->second.status = usDeleted;  // keeps the values as read that it has
    }
    Free(slot);
  } else if (log) {
    log_[id] = Change{usDeleted, slot, ++sequence_};
  } else {
    Free(slot);
  }
  // The slot stays as a null, so later ids keep their positions.
  slot = nullptr;
}

const RecordStore::Change *RecordStore::FindChange(quint32 id) const {
  const auto it = log_.find(id);
  return it == log_.end() ? nullptr : &it->second;
}

TUpdateStatus RecordStore::Status(quint32 id) const {
  const Change *change = FindChange(id);
  return change ? change->status : usUnmodified;
}

const char *RecordStore::Original(quint32 id) const {
  const Change *change = FindChange(id);
  // For an id with no log entry, the current row stands for the original.
  return change ? change->original : Row(id);
}

std::vector<quint32> RecordStore::LoggedIds() const {
  std::vector<std::pair<quint64, quint32>> order;
  order.reserve(log_.size());
  for (const auto &entry : log_) order.emplace_back(entry.second.sequence, entry.first);
  // Pairs sort by sequence, giving the order in which ids were first logged; a status change in
  // Remove keeps its sequence.
  std::sort(order.begin(), order.end());
  std::vector<quint32> ids;
  ids.reserve(order.size());
  for (const auto &o : order) ids.push_back(o.second);
  return ids;
}

void RecordStore::Merge(quint32 id) {
  const auto it = log_.find(id);
  if (it == log_.end()) return;
  // Merging makes the current row the base; for a deleted row the slot is already null, so the row
  // is gone.
  Free(it->second.original);
  log_.erase(it);
}

void RecordStore::MergeAll() {
  for (auto &entry : log_) Free(entry.second.original);
  log_.clear();
}

void RecordStore::Revert(quint32 id) {
  const auto it = log_.find(id);
  if (it == log_.end()) return;
  RowBuffer &slot = rows_[id - 1];
  Free(slot);
  // Reverting a deleted row puts the original back into its null slot.
  slot = it->second.original;  // nullptr for an inserted row: it vanishes
  log_.erase(it);
}

void RecordStore::RevertAll() {
  // LoggedIds returns its own vector, so each Revert erasing its log entry does not disturb the
  // loop.
  for (const quint32 id : LoggedIds()) Revert(id);
}

void RecordStore::SetOriginal(quint32 id, RowBuffer original) {
  const auto it = log_.find(id);
  if (it == log_.end()) {
    // An unlogged id becomes modified with the given original, and its current row stays as it is.
    log_[id] = Change{usModified, original, ++sequence_};
    return;
  }
  // The store takes ownership of the new original and frees the one it replaces.
  Free(it->second.original);
  it->second.original = original;
  // An inserted row that is given an original becomes modified.
  if (it->second.status == usInserted) it->second.status = usModified;
}
