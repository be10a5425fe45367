// The rows of a block, encoded and written on a thread of their own while
// the caller reads and formats the next ones. The file gets the same bytes
// in the same order as TransportExportRecord writes them; only the
// caller's thread touches the dataset. A row of long values is written
// before the next is read, in pieces: of a long value the row holds one
// copy and the writer one more, whatever the rows before and after.
#pragma once

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TTransportParts;
class TTransportRecordSource;
class TTxtFile;

class TTransportRowWriter {
 public:
  // The file must outlive the writer; nothing else may touch it between
  // the first Add and Finish. With parts, every row is first promised to
  // the file (TTransportParts::Take).
  explicit TTransportRowWriter(TTxtFile &file, TTransportParts *parts = nullptr) : file_(file), parts_(parts) {}
  // Writes what is queued and ends the thread, reporting nothing.
  ~TTransportRowWriter();
  TTransportRowWriter(const TTransportRowWriter &) = delete;
  TTransportRowWriter &operator=(const TTransportRowWriter &) = delete;

  // Queues fields 0 to lastFieldIndex of the current record. False at the
  // dataset's end, when a value cannot travel (its exception is kept for
  // Finish; the row is not queued), when a row written before has failed,
  // or when the row would take the file beyond its parts' bound (NoRoom;
  // the row is not queued and may be added again to another writer).
  bool Add(const TTransportRecordSource &dataset, int lastFieldIndex);
  // The last Add was refused for want of room.
  bool NoRoom() const { return noRoom_; }
  // Writes what is queued, in order up to a row that fails, and ends the
  // thread; no row is written after a failure. Reports nothing.
  void Close();
  // Close, then false when a row failed: an exception of the failing row
  // is reported as TransportExportRecord reports it (a failed write leaves
  // its text in the file).
  bool Finish();
  // The rows written whole; valid after Close or Finish.
  int Written() const { return written_; }

 private:
  // Raw values of whole rows, one after the other, and their sizes.
  struct Batch {
    QByteArray values;
    std::vector<qsizetype> sizes;
    int fieldsPerRow = 0;
    int rows = 0;
    // Keeps the memory of an ordinary batch for the next rows; that of a
    // long row goes.
    void clear();
  };

  bool submit();
  bool drain();
  void run();
  bool writeBatch(const Batch &batch, QByteArray &row);
  bool appendValue(QByteArray &row, const char *value, qsizetype size);

  TTxtFile &file_;
  TTransportParts *parts_;
  Batch filling_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_ while the thread runs.
  std::deque<Batch> queue_;
  std::vector<Batch> spare_;
  bool closing_ = false, writeFailed_ = false, writing_ = false;
  // The writing side's; read after the thread is joined.
  std::exception_ptr writeError_;
  int written_ = 0;
  std::exception_ptr valueError_;
  bool noRoom_ = false;
};
