// The packed rows of a dataset and its change log.
//
// One heap buffer per row:
//   [u32 total size][null bits, one per column][pad to 8]
//   [one 8-byte slot per column][variable part]
// A number slot holds the int64 or the double (dates as day counts). A
// text or bytes slot holds u32 offset (from the row start) and u32 length;
// texts are stored as Latin-1 (one byte per character) when every
// character fits, otherwise as UTF-16 (2-aligned), marked by the top bit
// of the length, which then counts characters. A QString is built only
// when a text is read.
//
// Rows have stable identities 1..n (0 is none). The change log keeps, for
// every row changed since the last save, its status and its original
// buffer (none for an inserted row) exactly once.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dataset/dataset_types.h"

// How a column is stored.
enum class StorageKind : quint8 { Int, Float, Text, Bytes };

// One unpacked value: what an edit buffer and the row writer hold.
struct Cell {
  enum Kind : quint8 { Null, Int, Float, Text, Bytes };
  Kind kind = Null;
  qint64 i = 0;
  double f = 0.0;
  QString text;
  QByteArray bytes;

  static Cell OfInt(qint64 v) { Cell c; c.kind = Int; c.i = v; return c; }
  static Cell OfFloat(double v) { Cell c; c.kind = Float; c.f = v; return c; }
  static Cell OfText(QString v) { Cell c; c.kind = Text; c.text = std::move(v); return c; }
  static Cell OfBytes(QByteArray v) { Cell c; c.kind = Bytes; c.bytes = std::move(v); return c; }
  bool IsNull() const { return kind == Null; }
  bool operator==(const Cell &o) const;
};

using RowBuffer = char *;

// Reads the cells of one packed row.
class RowReader {
 public:
  RowReader(const std::vector<StorageKind> &kinds, const char *row) : kinds_(kinds), row_(row) {}
  bool IsNull(int column) const;
  qint64 Int(int column) const;
  double Float(int column) const;
  QString Text(int column) const;
  QByteArray Bytes(int column) const;
  // Length of a text in characters or of bytes.
  int Length(int column) const;
  // The stored bytes of a text or bytes column without building its value:
  // data and size in bytes, wide when the text is held as UTF-16 (else
  // Latin-1, or bytes). False for NULL and for number columns.
  bool Stored(int column, const char *&data, qsizetype &size, bool &wide) const;
  Cell Read(int column) const;

 private:
  const std::vector<StorageKind> &kinds_;
  const char *row_;
};

// Builds packed rows; reuses its scratch space from row to row.
class RowWriter {
 public:
  explicit RowWriter(const std::vector<StorageKind> &kinds);
  ~RowWriter();
  RowWriter(const RowWriter &) = delete;
  RowWriter &operator=(const RowWriter &) = delete;
  // Starts a row with every column NULL.
  void Begin();
  void SetNull(int column);
  void SetInt(int column, qint64 value);
  void SetFloat(int column, double value);
  void SetText(int column, QStringView text);
  // A text given as UTF-8, stored as SetText stores it; one that fits
  // Latin-1 is never built as a text of its own on the way.
  void SetTextUtf8(int column, const char *data, qsizetype size);
  void SetBytes(int column, const char *data, qsizetype size);
  // Sets a cell, converted to the column's storage.
  void Set(int column, const Cell &cell);
  // The finished row, allocated with malloc; the caller owns it.
  RowBuffer Finish();

 private:
  char *varRoom(size_t at, size_t more);

  const std::vector<StorageKind> &kinds_;
  int headerSize_ = 0;
  std::vector<char> fixed_;  // header and slots
  // The row being built: room for the fixed part, then the variable part
  // (varSize_ bytes of cap_); null until a value needs it.
  char *buf_ = nullptr;
  size_t cap_ = 0;
  size_t varSize_ = 0;
  size_t hint_ = 256;  // the size of the row before
};

// The rows of a dataset and its change log.
class RecordStore {
 public:
  struct Change {
    TUpdateStatus status = usUnmodified;
    RowBuffer original = nullptr;  // none for an inserted row
    quint64 sequence = 0;          // order of first change
  };

  RecordStore() = default;
  RecordStore(const RecordStore &) = delete;
  RecordStore &operator=(const RecordStore &) = delete;
  ~RecordStore() { Clear(); }

  void SetColumns(std::vector<StorageKind> kinds);
  const std::vector<StorageKind> &Kinds() const { return kinds_; }
  int ColumnCount() const { return int(kinds_.size()); }
  // Frees every row and the change log; keeps the columns.
  void Clear();
  void Reserve(size_t rows) { rows_.reserve(rows); }

  // Live row buffer of an identity; nullptr for a deleted or unknown one.
  const char *Row(quint32 id) const { return id && id <= rows_.size() ? rows_[id - 1] : nullptr; }
  quint32 IdLimit() const { return quint32(rows_.size()); }  // identities are 1..IdLimit
  // Live rows held in memory.
  int HeldRowCount() const;
  RowReader Reader(quint32 id) const { return RowReader(kinds_, Row(id)); }
  RowReader ReaderOf(const char *row) const { return RowReader(kinds_, row); }

  // Hands a live row's buffer to the caller, who owns it then; the row is
  // gone from the store (not logged). nullptr for an unknown one.
  RowBuffer Take(quint32 id) {
    if (!id || id > rows_.size()) return nullptr;
    return std::exchange(rows_[id - 1], nullptr);
  }
  // Adds a loaded row (not logged); answers its identity.
  quint32 Load(RowBuffer row) {
    rows_.push_back(row);
    return quint32(rows_.size());
  }
  // Adds an inserted row; logged when log is set.
  quint32 Insert(RowBuffer row, bool log);
  // Replaces a row's buffer; the replaced one is kept as the row as read when
  // the row is not logged yet and log is set, else it is freed.
  void Replace(quint32 id, RowBuffer row, bool log);
  // Removes a live row; logged as deleted when log is set (an inserted row
  // simply vanishes).
  void Remove(quint32 id, bool log);

  // ---- The change log ----
  int ChangeCount() const { return int(log_.size()); }
  const Change *FindChange(quint32 id) const;
  TUpdateStatus Status(quint32 id) const;
  // A logged row as read before its first change; the live row when it is
  // not logged.
  const char *Original(quint32 id) const;
  // The logged identities in the order of their first change.
  std::vector<quint32> LoggedIds() const;
  // The row's current form becomes its original (the entry leaves the log).
  void Merge(quint32 id);
  void MergeAll();
  // The row goes back to its original.
  void Revert(quint32 id);
  void RevertAll();
  // A logged row takes a new original and stays logged as modified.
  void SetOriginal(quint32 id, RowBuffer original);

  static RowBuffer Copy(const char *row);
  static void Free(RowBuffer row);

 private:
  std::vector<StorageKind> kinds_;
  std::vector<RowBuffer> rows_;
  std::unordered_map<quint32, Change> log_;
  quint64 sequence_ = 0;
};
