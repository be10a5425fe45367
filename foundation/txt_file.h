// TTxtFile: one text file read or written sequentially, through a file
// stream held open for the object's lifetime or from a copy of the whole
// file in memory; both are byte devices read by the same code. Writes CR LF lines and timestamped log lines, reads fixed
// numbers of characters, integers and counted strings (the value format of
// transport files), counts the bytes that pass and keeps the last error as a
// German text. Also the one-line appends OpenTxtFile / AppendTextLine /
// AppendLogLine.
//
// All text is Windows-1252 on disk: one character is one byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

class TTxtFile {
 public:
  // Opens or loads the file. Missing name, empty memory copy, missing file
  // with ErrorIfMissing: a box and bOpen false. A file that cannot be opened
  // or created raises EFOpenError / EFCreateError.
  TTxtFile(const QString &fileName, bool CreateNew, bool ReadOnly, bool AppendAtEnd,
           bool ErrorIfMissing, bool LoadToMemory);
  // A read-only memory copy of contents, as LoadToMemory makes of a file
  // holding these bytes; fileName only names it (no name, no name parts).
  // Empty contents: a box and bOpen false.
  explicit TTxtFile(const QByteArray &contents, const QString &fileName = QString());
  // Reads device, which is open for reading only and stands for the file
  // fileName (its name parts; GetFileSize asks the file): for a reading
  // that passes through a device of the caller's, such as one that checks
  // what it hands out. The device's size is the data's end; a read it
  // refuses is an I/O error (HasError).
  TTxtFile(std::unique_ptr<QIODevice> device, const QString &fileName);
  // Releases a stream that was never closed; a written file whose final
  // flush fails there is reported as an internal warning (callers that
  // wrote call Close and check it).
  virtual ~TTxtFile();
  TTxtFile(const TTxtFile &) = delete;
  TTxtFile &operator=(const TTxtFile &) = delete;

  // Releases the memory copy or the stream; a file is flushed and closed.
  // False when a write since opening was refused or cut short (also one
  // that HasError has since read), when the final flush or close failed,
  // or when an I/O error was pending: then the file on disk may not hold
  // what was written, and a writer must fail.
  [[nodiscard]] bool Close();
  bool Eof() const;

  // Bytes written (added to iBytePos), or -1 on a memory copy (with a box)
  // or a stream that refused the write.
  qint64 Write(const QString &text);
  qint64 WriteBytes(const QByteArray &bytes);
  // From now on every byte that reaches the file is also handed to tap, in
  // order (an empty tap ends that); what tap refers to must outlive it.
  void SetWriteTap(std::function<void(const char *data, qint64 size)> tap) { tap_ = std::move(tap); }
  // From now on every byte read from the file or memory copy is also handed
  // to tap, once and in the order of the data (read-ahead included, so the
  // tap may be ahead of the reader's position); set before the first read,
  // the tap sees the data from its start. What tap refers to must outlive it.
  void SetReadTap(std::function<void(const char *data, qint64 size)> tap) { readTap_ = std::move(tap); }
  // The bytes that every TTxtFile of the process has read from files since
  // it started (memory copies count when they are loaded): what tests and
  // benchmarks count of a reading.
  static qint64 FileBytesRead();
  // The text and CR LF; a text already ending in CR LF is written as it is,
  // an empty text as one blank and CR LF.
  qint64 WriteLine(const QString &text);
  // "--> ", the current date and time, " " and the text, as a line.
  qint64 WriteLogLine(const QString &text);

  // Up to n characters (fewer at the end of the data); the count read is
  // added to iBytePos.
  QString Read(qint64 n);
  QByteArray ReadBytes(qint64 n);
  // n characters taken as a decimal integer; anything else sets the format
  // error text and gives 0.
  int ReadInt(int n);
  // One digit w, w digits of the length L, then L characters. Empty when an
  // error is pending at any step; a width of 0, a negative length or data
  // ending before L characters are format errors.
  QString ReadCountedString();
  QByteArray ReadCountedBytes();
  // The same into bytes, which keeps its room for the next value; false
  // (bytes empty) when ReadCountedBytes would answer empty for an error.
  bool ReadCountedBytes(QByteArray &bytes);
  // Passes over what ReadCountedBytes would answer without reading it, with
  // the same errors and the same position after it.
  void SkipCountedBytes();
  // The width and length of the next counted value, as ReadCountedBytes
  // reads them; -1 with the format error text after an error. Its bytes
  // follow, for ReadInto.
  int ReadCountedLength();
  // Up to n bytes into data (fewer at the end of the data); the count read,
  // also added to iBytePos.
  qint64 ReadInto(char *data, qint64 n);
  // Passes over up to n bytes (fewer at the end of the data); the count
  // passed, also added to iBytePos.
  qint64 Skip(qint64 n);

  // The system's error number (errno: ENOSPC for a full disk) of the first
  // write, flush or close of the file that failed; 0 while none did. It
  // stays after Close, so a writer whose Close failed can say why.
  int SystemError() const { return systemError_; }
  // That reason as the system words it (systemErrorText); empty while
  // nothing failed.
  QString SystemErrorText() const;

  // Reads and clears the pending I/O result into iErrorCode; a result above
  // 0 replaces sErrorText. Answers sErrorText.
  QString GetErrorText();
  // GetErrorText is not blank. Sticky: once an error was set it stays.
  bool HasError();
  // iBytePos; a mismatch with the stream's position is an internal warning.
  qint64 txtPos();
  // The size of sFileName on disk, read anew; -1 when it is not found.
  qint64 GetFileSize() const;

  QString sErrorText;
  int iErrorCode = 0;
  bool bOpen = false;
  QString sFileName;
  QString sFilePath;  // absolute folder with a trailing "/"
  QString sFileExt;   // without the dot
  qint64 iBytePos = 0;

 protected:
  bool hasMemoryCopy() const { return memoryCopy_; }

 private:
  void openFile(const QString &fileName, bool CreateNew, bool ReadOnly, bool AppendAtEnd,
                bool ErrorIfMissing);
  void loadToMemory(const QString &fileName);
  void openMemoryCopy(const QByteArray &contents, const QString &fileName);
  void setNameParts(const QString &fileName);
  void setFormatError();
  bool refuseMemoryWrite();
  qint64 streamPosition() const;
  qint64 dataSize(qint64 wanted) const;
  qint64 countOf(qint64 n) const;
  qint64 takeBytes(char *data, qint64 count);
  qint64 readDevice(char *data, qint64 n);
  qint64 buffered() const { return aheadEnd_ - aheadAt_; }
  int takeIoResult();
  bool closeDevice();
  // Keeps errno (set by the write or close that just failed) as the
  // file's system error, once.
  void noteSystemError();

  // The open file or memory copy; none before opening and after Close.
  std::unique_ptr<QIODevice> device_;
  bool memoryCopy_ = false;
  int ioResult_ = 0;
  bool writeFailed_ = false;  // sticky: a write was refused or cut short
  int systemError_ = 0;
  mutable qint64 knownSize_ = 0;  // the device's size when last asked
  std::function<void(const char *, qint64)> tap_;
  std::function<void(const char *, qint64)> readTap_;
  // Read-ahead of a device that is only read: ahead_[aheadAt_, aheadEnd_)
  // was taken from the device and not yet handed out, so the position in
  // the data lies that many bytes before the device's.
  std::unique_ptr<char[]> ahead_;
  qint64 aheadAt_ = 0;
  qint64 aheadEnd_ = 0;
};

// Creates a TTxtFile into F. True when it opened without an I/O error;
// otherwise, with ShowError, the file-access error box for its code; then F
// is freed and reset and the result is false. Exceptions of the
// constructor reach the caller.
bool OpenTxtFile(std::unique_ptr<TTxtFile> &F, const QString &fileName, bool CreateNew,
                 bool ReadOnly, bool AppendAtEnd, bool ErrorIfMissing, bool ShowError,
                 bool LoadToMemory);
// Appends one line / one log line to the file, creating it when missing.
// False when the file cannot be opened or the line did not reach it whole;
// then reason (when given) holds why, as the system says it.
bool AppendTextLine(const QString &fileName, const QString &text, QString *reason = nullptr);
bool AppendLogLine(const QString &fileName, const QString &text, QString *reason = nullptr);
