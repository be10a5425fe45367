// What the check of a transport file saw of it: its length and a CRC-32 of
// each chunk of 64 KB, taken from the bytes the check read (its checksum
// and the scan of its blocks), against which the load compares each chunk
// it reads (TCheckedFileDevice). The sum guards against a file changed
// under the import, not against a forger: whoever can rewrite the file can
// rewrite its sidecar too.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

class TTransportFileChunks {
 public:
  static constexpr qint64 kChunkSize = 64 * 1024;

  // Takes the next bytes of the check's reading, in the order of the file.
  void Add(const char *data, qint64 size);
  // The bytes the check read: where the file ends as it saw it.
  qint64 Size() const { return size_; }
  // Whether size bytes from offset, the start of a chunk, are that chunk as
  // the check read it: as long, and with its sum.
  bool Matches(qint64 offset, const char *data, qint64 size) const;

  // Set by a reading that found the file other than the check saw it;
  // stays set for every later reading of the same import.
  void NoteChanged() { changed_ = true; }
  bool Changed() const { return changed_; }

 private:
  std::vector<quint32> sums_;  // of each whole chunk, in order
  quint32 open_ = 0;           // of the chunk being added to (the last, when short); 0 starts a CRC-32
  qint64 size_ = 0;
  bool changed_ = false;
};

// "Die Datei " + shownName + " wurde während ihres Imports verändert.": the
// failure of a file whose load found it other than its check saw it.
QString transportFileChangedText(const QString &shownName);
