// TTransportRowWriter: rows are gathered as raw values in batches; a full
// batch goes to the writing thread, which encodes each row and writes it.
// At most kQueued batches wait, so memory stays flat however many rows a
// block has. A block smaller than one batch starts no thread: its rows are
// written by Finish on the caller's thread. A long value is encoded and
// written in pieces, and its row waits until it is written.
#include "replication/export/transport_row_writer.h"

#include <algorithm>
#include <system_error>

#include "foundation/message_output.h"
#include "foundation/txt_file.h"
#include "foundation/uu_code.h"
#include "platform/exceptions.h"
#include "replication/export/transport_parts.h"
#include "replication/file/transport_file.h"

namespace {

constexpr qsizetype kBatchBytes = 256 * 1024;
constexpr size_t kQueued = 2;
// A row whose values pass this is long: written before the next is read.
constexpr qsizetype kLongRowBytes = kBatchBytes;
// A value is encoded in pieces of this many bytes (whole lines of 45),
// and the row goes to the file whenever it holds kFlushBytes.
constexpr qsizetype kPieceBytes = 45 * 4096;
constexpr qsizetype kFlushBytes = 1 << 20;

void reportRowException(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception &e) {
    ReportException(e, nullptr, QStringLiteral("TransportExportRecord()"));
  }
}

}  // namespace

void TTransportRowWriter::Batch::clear() {
  if (values.capacity() > 2 * kBatchBytes) values = QByteArray();
  else values.resize(0);
  sizes.clear();
  rows = 0;
}

TTransportRowWriter::~TTransportRowWriter() { Close(); }

bool TTransportRowWriter::Add(const TTransportRecordSource &dataset, int lastFieldIndex) {
  noRoom_ = false;
  if (dataset.Eof() || valueError_) return false;
  const qsizetype valuesMark = filling_.values.size();
  const size_t sizesMark = filling_.sizes.size();
  const int last = std::min(lastFieldIndex, dataset.FieldCount() - 1);
  qsizetype rowBytes = 2;  // the row's end
  try {
    for (int i = 0; i <= last; ++i) {
      const qsizetype start = filling_.values.size();
      dataset.AppendFieldBytes(i, filling_.values);
      const qsizetype size = filling_.values.size() - start;
      transportEncodedLength(size, dataset, i);
      filling_.sizes.push_back(size);
      rowBytes += transportFieldLength(size);
    }
  } catch (const Exception &) {
    filling_.values.truncate(valuesMark);
    filling_.sizes.resize(sizesMark);
    valueError_ = std::current_exception();
    return false;
  }
  if (parts_ && !parts_->Take(rowBytes)) {
    filling_.values.truncate(valuesMark);
    filling_.sizes.resize(sizesMark);
    if (filling_.values.capacity() > 2 * kBatchBytes) filling_.values.squeeze();
    noRoom_ = true;
    return false;
  }
  filling_.fieldsPerRow = last + 1;
  ++filling_.rows;
  if (filling_.values.size() - valuesMark >= kLongRowBytes) return drain();
  return filling_.values.size() < kBatchBytes || submit();
}

// Hands the filled batch to the writing thread, started with the first;
// waits while kQueued batches wait. Without a thread the batch is written
// here. False once a row has failed: the rows read since are dropped.
bool TTransportRowWriter::submit() {
  if (filling_.rows == 0) return true;
  if (!thread_.joinable() && !writeFailed_) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
      QByteArray row;
      writeFailed_ = !writeBatch(filling_, row);
      filling_.clear();
      return !writeFailed_;
    }
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kQueued || writeFailed_; });
  const bool queued = !writeFailed_;
  if (queued) queue_.push_back(std::move(filling_));
  filling_ = spare_.empty() ? Batch{} : std::move(spare_.back());
  if (!spare_.empty()) spare_.pop_back();
  lock.unlock();
  changed_.notify_all();
  filling_.clear();
  filling_.values.reserve(kBatchBytes * 2);  // a batch ends after the row that passes kBatchBytes
  return queued;
}

// Hands on what is filled and waits until it is written: the caller reads
// no further while a long row is under way.
bool TTransportRowWriter::drain() {
  if (!submit()) return false;
  if (!thread_.joinable()) return !writeFailed_;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (queue_.empty() && !writing_) || writeFailed_; });
  return !writeFailed_;
}

void TTransportRowWriter::run() {
  QByteArray row;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
    if (queue_.empty()) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    const bool ok = writeBatch(batch, row);
    if (row.capacity() > 2 * kFlushBytes) row = QByteArray();
    batch.clear();
    lock.lock();
    writing_ = false;
    spare_.push_back(std::move(batch));
    if (!ok) {
      writeFailed_ = true;
      queue_.clear();
    }
    changed_.notify_all();
    if (!ok) return;
  }
}

// Appends one value to the row; a long one in pieces, the row going to the
// file as it fills. False when a piece is not written whole.
bool TTransportRowWriter::appendValue(QByteArray &row, const char *value, qsizetype size) {
  if (size <= kPieceBytes) {
    appendTransportValue(row, value, size);
    return true;
  }
  appendTransportLength(row, size);
  for (qsizetype at = 0; at < size; at += kPieceBytes) {
    UUEncodeLinesAppend(row, value + at, std::min(kPieceBytes, size - at));
    if (row.size() < kFlushBytes) continue;
    if (file_.WriteBytes(row) != row.size()) return false;
    row.resize(0);
  }
  UUEncodeEndAppend(row);
  return true;
}

// Encodes and writes the batch's rows one by one; false at the first row
// that is not written whole (its exception, if any, kept). Counted once a
// batch: the count shares no cache line with the reading side per row.
bool TTransportRowWriter::writeBatch(const Batch &batch, QByteArray &row) {
  const char *value = batch.values.constData();
  size_t field = 0;
  int r = 0;
  for (; r < batch.rows; ++r) {
    try {
      row.resize(0);
      bool whole = true;
      for (int f = 0; f < batch.fieldsPerRow && whole; ++f, ++field) {
        whole = appendValue(row, value, batch.sizes[field]);
        value += batch.sizes[field];
      }
      row += "\r\n";
      if (!whole || file_.WriteBytes(row) != row.size()) break;
    } catch (...) {
      writeError_ = std::current_exception();
      break;
    }
  }
  written_ += r;
  return r == batch.rows;
}

void TTransportRowWriter::Close() {
  if (thread_.joinable()) {
    submit();
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  } else if (!writeFailed_ && filling_.rows > 0) {
    QByteArray row;
    writeFailed_ = !writeBatch(filling_, row);
  }
  filling_.clear();
}

bool TTransportRowWriter::Finish() {
  Close();
  if (writeError_) {
    reportRowException(std::exchange(writeError_, nullptr));
    return false;
  }
  if (writeFailed_) return false;
  if (valueError_) {
    reportRowException(std::exchange(valueError_, nullptr));
    return false;
  }
  return true;
}
