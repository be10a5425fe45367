// The reading of a transport file before its import: its MD5 and the sums
// of its chunks taken from the bytes as the block scan reads them, the rest
// read to the end.
#include "replication/file/transport_file_scan.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <functional>
#include <memory>

#include "foundation/txt_file.h"
#include "platform/exceptions.h"
#include "replication/file/transport_file.h"

namespace {

// Skips the rows of a block by their counts; false on damage.
bool skipRows(TTxtFile &file, int rows, int fields) {
  for (int r = 0; r < rows; ++r) {
    for (int f = 0; f < fields; ++f) {
      file.SkipCountedBytes();
      if (file.HasError()) return false;
    }
    if (file.Skip(2) != 2) return false;
  }
  return true;
}

// Reads the blocks up to the file's end, or up to the first that does not
// merge; whether every block merges. firstMode receives the first block's
// mode item when it had the magic.
bool everyBlockMerges(TTxtFile &file, QString &firstMode) {
  try {
    for (bool first = true; !file.Eof(); first = false) {
      TnmqTransImpHeader header;
      QString text;
      const QStringList names = readTransportHeader(file, header, &text);
      if (first && header.Version == 2) getTransportHeaderItem(text, 3, firstMode);
      if (header.Version != 2 || header.Mode < 7 || header.Mode > 9) return false;
      // The MERGE joins on ID: a block without it goes row by row.
      if (!names.contains(QStringLiteral("ID"), Qt::CaseInsensitive)) return false;
      if (!skipRows(file, header.RecordCount, int(names.size()))) return false;
    }
  } catch (const Exception &) {
    return false;
  }
  return true;
}

}  // namespace

void TTransportFileScan::scan() {
  if (scanned_) return;
  scanned_ = true;
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!QFileInfo::exists(fileName_)) return;  // opened for reading, a missing file would be made
  std::unique_ptr<TTxtFile> file;
  try {
    file = std::make_unique<TTxtFile>(fileName_, false, true, false, false, false);
  } catch (const Exception &) {
    return;
  }
  if (!file->bOpen) return;
  opened_ = true;
  file->SetReadTap([&](const char *data, qint64 size) {
    hash.addData(QByteArrayView(data, size));
    chunks_.Add(data, size);
  });
  everyBlockMerges_ = everyBlockMerges(*file, firstMode_);
  // The sum covers every byte, also those after a block that does not merge.
  while (file->Skip(1 << 20) > 0) {
  }
  // A read that failed or a file that changed while it was read leaves
  // fewer or other bytes than the file holds: it counts as unreadable.
  if (chunks_.Size() != file->GetFileSize()) {
    everyBlockMerges_ = false;
    return;
  }
  md5_ = QString::fromLatin1(hash.result().toHex());
}

const QString &TTransportFileScan::Md5() {
  scan();
  return md5_;
}

bool TTransportFileScan::EveryBlockMerges() {
  scan();
  return everyBlockMerges_;
}

TTransportFileChunks *TTransportFileScan::Chunks() { return opened_ ? &chunks_ : nullptr; }

QString TTransportFileScan::FirstMode() {
  scan();
  if (!firstMode_.isEmpty()) return firstMode_;
  // A first block without the exact magic: its header alone, as the
  // row-wise import reads it.
  QString header, error, mode;
  if (!QFileInfo::exists(fileName_)) return mode;
  try {
    TTxtFile file(fileName_, false, true, false, false, false);
    if (file.bOpen && readTransportBlockHeader(file, header, error)) getTransportHeaderItem(header, 3, mode);
  } catch (const Exception &) {
    return QString();
  }
  return mode;
}

bool walkTransportHeaders(const QString &fileName, const std::function<void(const TnmqTransImpHeader &)> &visit) {
  if (!QFileInfo(fileName).isFile()) return false;
  try {
    TTxtFile file(fileName, false, true, false, false, false);
    if (!file.bOpen) return false;
    while (!file.Eof()) {
      TnmqTransImpHeader header;
      const QStringList names = readTransportHeader(file, header);
      if (header.Version != 2) return false;
      visit(header);
      if (!skipRows(file, header.RecordCount, int(names.size()))) return false;
    }
  } catch (const Exception &) {
    return false;
  }
  return true;
}

bool transportFileTables(const QString &fileName, QStringList &tables) {
  tables.clear();
  bool named = true;
  const bool read = walkTransportHeaders(fileName, [&](const TnmqTransImpHeader &header) {
    // Those before a block that names none.
    if (!named || header.TableName.isEmpty()) {
      named = false;
      return;
    }
    const QString table = header.TableName.toLower();
    if (!tables.contains(table)) tables << table;
  });
  return read && named;
}
