// TTxtFile: sequential text file over a file stream or an in-memory copy,
// and the one-line appends built on it.
#include "foundation/txt_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/error_number_text.h"
#include "foundation/message_output.h"
#include "foundation/small_text_routines.h"
#include "platform/ansi_codec.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/fault_point.h"
#include "platform/stream_exceptions.h"
#include "platform/system_error_text.h"
#include "foundation/file_errors.h"
#include "foundation/file_routines.h"
#include "platform/ui_service.h"

namespace {

// Run-time I/O results the stream can leave pending.
constexpr int ioReadError = 100;
constexpr int ioWriteError = 101;

// Bytes read ahead at a time from a file that is only read.
constexpr qint64 aheadSize = 64 * 1024;

std::atomic<qint64> fileBytesRead{0};

const QString formatErrorText =
    QStringLiteral("Die Importdatei hat nicht das richtige Format oder ist beschädigt.");

void showOpenError(const QString &fileName, int code) {
  showError(QStringLiteral("Fehler beim Öffnen der Datei: \r\n") + fileName +
            QStringLiteral("\r\n") + ErrorNumberText(code));
}

QString lineOf(const QString &text) {
  if (text.isEmpty()) return QStringLiteral(" \r\n");
  if (text.endsWith(QStringLiteral("\r\n"))) return text;
  return text + QStringLiteral("\r\n");
}

bool toInteger(const QString &text, int &value) {
  if (!isInteger(text, true)) return false;
  value = text.trimmed().toInt();
  return true;
}

// Nine digits at most with an optional sign, so the value fits an int; other
// texts take the general way.
bool plainDigits(const char *text, qint64 size, int &value) {
  qint64 i = size > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == size) return false;
  int result = 0;
  for (qint64 k = i; k < size; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    result = result * 10 + (text[k] - '0');
  }
  value = text[0] == '-' ? -result : result;
  return true;
}

}  // namespace

// --- Opening and closing ------------------------------------------------------

TTxtFile::TTxtFile(const QString &fileName, bool CreateNew, bool ReadOnly, bool AppendAtEnd,
                   bool ErrorIfMissing, bool LoadToMemory) {
  if (fileName.isEmpty()) {
    showInfo(QStringLiteral("Kein Dateiname angegeben."));
    return;
  }
  if (LoadToMemory)
    loadToMemory(fileName);
  else
    openFile(fileName, CreateNew, ReadOnly, AppendAtEnd, ErrorIfMissing);
}

TTxtFile::TTxtFile(const QByteArray &contents, const QString &fileName) {
  openMemoryCopy(contents, fileName);
}

TTxtFile::TTxtFile(std::unique_ptr<QIODevice> device, const QString &fileName) : device_(std::move(device)) {
  setNameParts(fileName);
  bOpen = device_ && device_->isReadable() && !device_->isWritable();
}

TTxtFile::~TTxtFile() {
  if (memoryCopy_ || !device_ || closeDevice()) return;
  LogInternalWarning(QStringLiteral("TTxtFile: Die Datei ") + sFileName +
                     QStringLiteral(" wurde ohne Close freigegeben und nicht vollständig geschrieben."));
}

void TTxtFile::loadToMemory(const QString &fileName) {
  QFile file(fileName);
  errno = 0;
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht geöffnet werden: ") +
                      systemErrorText(systemErrorOf(file)));
  const QByteArray contents = file.readAll();
  fileBytesRead += contents.size();
  openMemoryCopy(contents, fileName);
}

void TTxtFile::openMemoryCopy(const QByteArray &contents, const QString &fileName) {
  memoryCopy_ = true;
  if (contents.isEmpty()) {
    showOpenError(fileName, iErrorCode);
    return;
  }
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(contents);
  buffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  device_ = std::move(buffer);
  if (!fileName.isEmpty()) setNameParts(fileName);
  bOpen = true;
}

void TTxtFile::openFile(const QString &fileName, bool CreateNew, bool ReadOnly,
                        bool AppendAtEnd, bool ErrorIfMissing) {
  auto file = std::make_unique<QFile>(fileName);
  errno = 0;
  if (CreateNew) {
    deleteFileQuiet(fileName);
    errno = 0;
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
      throw EFCreateError(QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht erstellt werden: ") +
                          systemErrorText(systemErrorOf(*file)));
  } else if (file->exists()) {
    if (!file->open(ReadOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite))
      throw EFOpenError(QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht geöffnet werden: ") +
                        systemErrorText(systemErrorOf(*file)));
    if (AppendAtEnd) {
      file->seek(file->size());
      iBytePos = file->size();
    }
  } else if (ErrorIfMissing) {
    showInfo(QStringLiteral("Die Datei ") + fileName + QStringLiteral(" wurde nicht gefunden."));
    return;
  } else if (!file->open(QIODevice::ReadWrite)) {
    throw EFCreateError(QStringLiteral("Datei ") + fileName + QStringLiteral(" kann nicht erstellt werden: ") +
                        systemErrorText(systemErrorOf(*file)));
  }
  device_ = std::move(file);
  iErrorCode = takeIoResult();
  sFileName = fileName;
  if (iErrorCode != 0) {
    showOpenError(fileName, iErrorCode);
    return;
  }
  setNameParts(fileName);
  bOpen = true;
}

void TTxtFile::setNameParts(const QString &fileName) {
  const QFileInfo info(fileName);
  sFileName = fileName;
  sFilePath = info.absolutePath() + QLatin1Char('/');
  sFileExt = info.suffix();
}

// Flushes and closes the file stream; false when a write failed on the
// way or the flush or close did. (A close that succeeds clears the
// stream's own error state, hence the sticky flag.)
bool TTxtFile::closeDevice() {
  bool ok = !writeFailed_;
  if (device_->isOpen()) {
    errno = 0;
    device_->close();
    const auto *file = qobject_cast<const QFileDevice *>(device_.get());
    if (file && file->error() != QFileDevice::NoError) {
      noteSystemError();
      ok = false;
    }
  }
  return ok;
}

void TTxtFile::noteSystemError() {
  if (systemError_ != 0) return;
  const auto *file = qobject_cast<const QFileDevice *>(device_.get());
  systemError_ = file ? systemErrorOf(*file) : (errno != 0 ? errno : EIO);
}

QString TTxtFile::SystemErrorText() const { return systemError_ == 0 ? QString() : systemErrorText(systemError_); }

bool TTxtFile::Close() {
  bool ok = true;
  if (!memoryCopy_ && device_ && !closeDevice()) {
    ok = false;
    ioResult_ = ioWriteError;
  }
  device_.reset();
  ahead_.reset();
  aheadAt_ = aheadEnd_ = 0;
  knownSize_ = 0;
  memoryCopy_ = false;
  writeFailed_ = false;
  return takeIoResult() == 0 && ok;
}

// The size is asked anew only where the data seems to end: asking a file
// for its size costs a system call, and rows are read a few bytes at a time.
qint64 TTxtFile::dataSize(qint64 wanted) const {
  if (!device_) return 0;
  if (streamPosition() + wanted > knownSize_) knownSize_ = device_->size();
  return knownSize_;
}

bool TTxtFile::Eof() const {
  return !device_ || (buffered() == 0 && streamPosition() >= dataSize(1));
}

// --- Writing ----------------------------------------------------------------------

bool TTxtFile::refuseMemoryWrite() {
  if (!memoryCopy_) return false;
  showError(QStringLiteral("Das Schreiben in eine Memory-Datei ist nicht möglich."));
  return true;
}

qint64 TTxtFile::WriteBytes(const QByteArray &bytes) {
  if (refuseMemoryWrite() || !device_ || !device_->isOpen()) return -1;
  errno = 0;
  const qint64 written = device_->write(bytes);
  if (written != bytes.size()) {
    noteSystemError();
    ioResult_ = ioWriteError;
    writeFailed_ = true;
  }
  faultPoint("file-write");
  if (written < 0) return -1;
  if (tap_) tap_(bytes.constData(), written);
  iBytePos += written;
  return written;
}

qint64 TTxtFile::Write(const QString &text) { return WriteBytes(toAnsi(text)); }

qint64 TTxtFile::WriteLine(const QString &text) {
  if (refuseMemoryWrite()) return -1;
  HasError();  // takes a pending I/O result into the object first
  return WriteBytes(toAnsi(lineOf(text)));
}

qint64 TTxtFile::WriteLogLine(const QString &text) {
  return WriteLine(QStringLiteral("--> ") + DateTimeToStr(Now()) + QLatin1Char(' ') + text);
}

// --- Reading ----------------------------------------------------------------------

// How many of the next n bytes the data holds. Never more than is left: a
// damaged length must not allocate beyond the data.
qint64 TTxtFile::countOf(qint64 n) const {
  if (n > 0 && n <= buffered()) return n;
  if (n <= 0 || !device_ || !device_->isOpen()) return 0;
  return qMin(n, dataSize(n) - streamPosition());
}

qint64 TTxtFile::ReadInto(char *data, qint64 n) {
  const qint64 count = countOf(n);
  if (count <= 0) return 0;
  const qint64 got = takeBytes(data, count);
  iBytePos += got;
  return got;
}

// Hands out count bytes that the data holds: first what was read ahead,
// the rest from the device. Values are a few bytes each, and a device read
// per value costs more than the value; so a device that is only read is
// read in large pieces. One that is also written is read as asked, where
// the next write expects its position.
qint64 TTxtFile::takeBytes(char *data, qint64 count) {
  const qint64 early = qMin(count, buffered());
  if (early > 0) std::memcpy(data, ahead_.get() + aheadAt_, size_t(early));
  aheadAt_ += early;
  const qint64 rest = count - early;
  if (rest == 0) return count;
  if (device_->isWritable() || rest >= aheadSize) {
    const qint64 read = readDevice(data + early, rest);
    if (read != rest) ioResult_ = ioReadError;
    return early + qMax<qint64>(read, 0);
  }
  if (!ahead_) ahead_.reset(new char[aheadSize]);
  // knownSize_ covers this value, so at least rest bytes are asked for.
  const qint64 wanted = qMax(rest, qMin(aheadSize, knownSize_ - device_->pos()));
  aheadEnd_ = qMax<qint64>(readDevice(ahead_.get(), wanted), 0);
  aheadAt_ = qMin(rest, aheadEnd_);
  if (aheadAt_ != rest) ioResult_ = ioReadError;
  std::memcpy(data + early, ahead_.get(), size_t(aheadAt_));
  return early + aheadAt_;
}

// Reads from the device, counting what a file gives and handing it to the
// read tap.
qint64 TTxtFile::readDevice(char *data, qint64 n) {
  const qint64 read = device_->read(data, n);
  if (read <= 0) return read;
  if (!memoryCopy_) fileBytesRead += read;
  if (readTap_) readTap_(data, read);
  return read;
}

qint64 TTxtFile::FileBytesRead() { return fileBytesRead; }

QByteArray TTxtFile::ReadBytes(qint64 n) {
  const qint64 count = countOf(n);
  if (count <= 0) return {};
  QByteArray bytes(count, Qt::Uninitialized);
  bytes.truncate(ReadInto(bytes.data(), count));
  return bytes;
}

QString TTxtFile::Read(qint64 n) { return fromAnsi(ReadBytes(n)); }

void TTxtFile::setFormatError() { sErrorText = formatErrorText; }

int TTxtFile::ReadInt(int n) {
  // Lengths of a transport file are plain digits: read without a text.
  char digits[9];
  if (n > 0 && n <= int(sizeof digits)) {
    const qint64 got = ReadInto(digits, n);
    int value = 0;
    if (plainDigits(digits, got, value)) return value;
    if (!toInteger(fromAnsi(digits, got), value)) {
      setFormatError();
      return 0;
    }
    return value;
  }
  int value = 0;
  if (!toInteger(Read(n), value)) {
    setFormatError();
    return 0;
  }
  return value;
}

int TTxtFile::ReadCountedLength() {
  // The common count taken straight from the read-ahead: a width digit and
  // that many plain digits; anything else goes the long way from the start.
  if (!HasError() && buffered() >= 2) {
    const char *at = ahead_.get() + aheadAt_;
    const int width = at[0] - '0';
    int length = -1;
    if (width >= 1 && width <= 9 && buffered() > width && plainDigits(at + 1, width, length) && length >= 0) {
      aheadAt_ += 1 + width;
      iBytePos += 1 + width;
      return length;
    }
  }
  const int width = ReadInt(1);
  if (HasError()) return -1;
  const int length = ReadInt(width);
  if (HasError()) return -1;
  if (width < 1 || length < 0) {
    setFormatError();
    return -1;
  }
  return length;
}

QByteArray TTxtFile::ReadCountedBytes() {
  QByteArray bytes;
  return ReadCountedBytes(bytes) && !bytes.isEmpty() ? bytes : QByteArray();
}

bool TTxtFile::ReadCountedBytes(QByteArray &bytes) {
  bytes.resize(0);
  const int length = ReadCountedLength();
  if (length < 0) return false;
  const qint64 count = countOf(length);
  bytes.resize(count);
  bytes.resize(count > 0 ? ReadInto(bytes.data(), count) : 0);
  if (bytes.size() < length) {
    setFormatError();
    bytes.resize(0);
    return false;
  }
  return true;
}

void TTxtFile::SkipCountedBytes() {
  const int length = ReadCountedLength();
  if (length > 0 && Skip(length) < length) setFormatError();  // the data ends before the value
}

qint64 TTxtFile::Skip(qint64 n) {
  // Read through a small buffer: a seek would cost a system call and the
  // file's read buffer, and the read tap would miss the bytes.
  char scratch[4096];
  qint64 passed = 0;
  while (passed < n) {
    const qint64 got = ReadInto(scratch, qMin<qint64>(n - passed, qint64(sizeof scratch)));
    if (got <= 0) break;
    passed += got;
  }
  return passed;
}

QString TTxtFile::ReadCountedString() { return fromAnsi(ReadCountedBytes()); }

// --- Errors and positions -------------------------------------------------------

int TTxtFile::takeIoResult() {
  const int code = ioResult_;
  ioResult_ = 0;
  return code;
}

QString TTxtFile::GetErrorText() {
  iErrorCode = takeIoResult();
  if (iErrorCode > 0) sErrorText = ErrorNumberText(iErrorCode);
  return sErrorText;
}

bool TTxtFile::HasError() {
  // The common answer without GetErrorText's trimmed copy of the text.
  if (ioResult_ == 0 && sErrorText.isEmpty()) {
    iErrorCode = 0;
    return false;
  }
  return !isEmpty(GetErrorText());
}

qint64 TTxtFile::streamPosition() const { return device_ ? device_->pos() - buffered() : 0; }

qint64 TTxtFile::txtPos() {
  const qint64 position = streamPosition();
  if (position != iBytePos)
    LogInternalWarning(QStringLiteral("txtPos: iBytePos=") + QString::number(iBytePos) +
                       QStringLiteral(" fFile.Position=") + QString::number(position));
  return iBytePos;
}

qint64 TTxtFile::GetFileSize() const {
  const QFileInfo info(sFileName);
  return info.exists() ? info.size() : -1;
}

// --- One-line appends ---------------------------------------------------------------

bool OpenTxtFile(std::unique_ptr<TTxtFile> &F, const QString &fileName, bool CreateNew,
                 bool ReadOnly, bool AppendAtEnd, bool ErrorIfMissing, bool ShowError,
                 bool LoadToMemory) {
  F = std::make_unique<TTxtFile>(fileName, CreateNew, ReadOnly, AppendAtEnd, ErrorIfMissing,
                                 LoadToMemory);
  if (F->iErrorCode == 0 && F->bOpen) return true;
  if (ShowError && F->iErrorCode != 0) {
    int code = F->iErrorCode;
    fileErrorBox(fileName, QString(), code);
  }
  F.reset();
  return false;
}

namespace {

// A file that cannot be made says why in its exception's text.
bool appendWith(const QString &fileName, const QString &text, bool logLine, QString *reason) {
  std::unique_ptr<TTxtFile> file;
  try {
    if (!OpenTxtFile(file, fileName, false, false, true, false, true, false)) {
      if (reason) *reason = lastSystemErrorText();
      return false;
    }
  } catch (const Exception &e) {
    if (reason) *reason = e.Message();
    return false;
  }
  if (logLine)
    file->WriteLogLine(text);
  else
    file->WriteLine(text);
  if (file->Close()) return true;
  if (reason) *reason = file->SystemError() != 0 ? file->SystemErrorText() : systemErrorText(EIO);
  return false;
}

}  // namespace

bool AppendTextLine(const QString &fileName, const QString &text, QString *reason) {
  return appendWith(fileName, text, false, reason);
}

bool AppendLogLine(const QString &fileName, const QString &text, QString *reason) {
  return appendWith(fileName, text, true, reason);
}
