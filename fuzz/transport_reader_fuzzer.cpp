// Fuzz target: a transport file of any bytes read block by block through
// both import paths (the bulk header reader and the row-wise prefix and
// item reader, each followed by the row reader) must end, without a crash
// or a read past the data. The input is read from memory through the same
// reader code as a file on disk.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/nmq_exceptions.h"
#include "foundation/txt_file.h"
#include "platform/ui_service.h"
#include "replication/file/transport_file.h"

namespace {

// Reads rows until the count is reached or a row fails.
void readRows(TTxtFile &file, int fieldCount, int rowCount) {
  for (int r = 0; r < rowCount; ++r) {
    QList<QByteArray> values;
    QString error;
    if (!readTransportValues(file, fieldCount, values, error)) return;
  }
}

void readBulk(TTxtFile &file) {
  try {
    while (!file.Eof()) {
      TnmqTransImpHeader header;
      const QStringList names = readTransportHeader(file, header);
      if (header.Version == 1) return;
      if (header.Mode != 5) readRows(file, static_cast<int>(names.size()), header.RecordCount);
      if (file.HasError()) return;
    }
  } catch (const EnmqException &) {
  }
}

void readRowWise(TTxtFile &file) {
  for (;;) {
    QString header, error, item;
    if (!readTransportBlockHeader(file, header, error) || header.isEmpty()) return;
    getTransportHeaderItem(header, 0, item);
    const qint64 count = item.toLongLong() + 1;
    getTransportHeaderItem(header, 2, item);
    const int fields = static_cast<int>(item.split(QLatin1Char(';')).size());
    getTransportHeaderItem(header, 3, item);
    if (item.toInt() != 5) readRows(file, fields, static_cast<int>(qBound(qint64(0), count, qint64(1) << 30)));
    if (file.HasError()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  installUiService(std::make_unique<UnattendedUiService>([](const QString &) {}));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  for (bool bulk : {true, false}) {
    TTxtFile file(bytes);
    if (!file.bOpen) return 0;
    if (bulk)
      readBulk(file);
    else
      readRowWise(file);
  }
  return 0;
}
