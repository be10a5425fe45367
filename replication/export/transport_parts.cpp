// TTransportParts: the files of one definition line, opened, cut, moved on
// and delivered (flushed, renamed from the temporary folder, checksummed).
#include "replication/export/transport_parts.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "foundation/file_routines.h"
#include "foundation/txt_file.h"
#include "platform/fault_point.h"
#include "platform/parallel_deflate.h"
#include "platform/protocol_text.h"
#include "platform/system_error_text.h"
#include "replication/export/transport_export.h"
#include "replication/file/md5_sidecar.h"

namespace {

// Where a block's count stands: after the 20 characters of the magic and
// version and the 10 of the header's length.
constexpr qint64 kCountOffset = 30;

// A block's count as intToStr10 writes it.
QByteArray countDigits(int count) { return QByteArray::number(count).rightJustified(10, '0', true); }

}  // namespace

TTransportParts::TTransportParts(const QString &fileName, qint64 maxBytes,
                                 std::function<QString(const QString &)> shown)
    : fileName_(fileName), maxBytes_(maxBytes), shown_(std::move(shown)) {}

TTransportParts::~TTransportParts() {
  const bool partial = !finished_;
  if (file_) (void)file_->Close();
  file_.reset();
  deflate_.reset();
  if (!partial) return;
  for (const QString &name : {working_, requested_}) {
    if (name.isEmpty()) continue;
    QFile::remove(name);
    QFile::remove(md5FileName(name));
  }
  for (const QString &name : delivered_) {
    QFile::remove(name);
    QFile::remove(md5FileName(name));
  }
}

QString TTransportParts::partName(int number) const {
  if (!cut_) return fileName_;
  const int dot = int(fileName_.lastIndexOf(QLatin1Char('.')));
  const QString suffix = QStringLiteral("_%1").arg(number, 5, 10, QLatin1Char('0'));
  return dot < 0 ? fileName_ + suffix : fileName_.left(dot) + suffix + fileName_.mid(dot);
}

QString TTransportParts::ShownName() const {
  const QString name = requested_.isEmpty() ? fileName_ : requested_;
  return shown_ ? shown_(name) : name;
}

bool TTransportParts::Open(QString &error) {
  part_ = 0;
  return openPart(error);
}

// The next file, routed through the temporary folder when the data layer
// asks for it, with a deflate stream made as it is written: the run packs
// it.
bool TTransportParts::openPart(QString &error) {
  ++part_;
  QString file = partName(part_);
  QString requested;
  if (!copyToTempPath(file, requested, false)) {
    error = QStringLiteral("Die Ausgabedatei konnte nicht im Temporär-Verzeichnis erzeugt werden.\r\n") +
            (shown_ ? shown_(file) : file);
    return false;
  }
  working_ = file;
  requested_ = requested;
  // Made before the file, so that it outlives the file's last flush.
  deflate_ = std::make_unique<TStreamingDeflate>();
  if (!OpenTxtFile(file_, working_, true, false, false, false, false, false)) {
    error = transportFileNotCreated(ShownName()) + QStringLiteral("\r\n") + ShownName();
    return false;
  }
  file_->SetWriteTap([stream = deflate_.get()](const char *data, qint64 size) { stream->Append(data, size); });
  used_ = 0;
  blockStart_ = -1;
  unitStart_ = unitDepth_ > 0 ? 0 : -1;
  return true;
}

bool TTransportParts::Take(qint64 bytes) {
  if (used_ + bytes > maxBytes_) return false;
  used_ += bytes;
  return true;
}

void TTransportParts::BeginBlock(bool mayCut) {
  blockStart_ = used_;
  mayCut_ = mayCut;
}

void TTransportParts::BeginUnit() {
  if (unitDepth_++ == 0) unitStart_ = used_;
}

void TTransportParts::EndUnit() {
  if (unitDepth_ > 0 && --unitDepth_ == 0) unitStart_ = -1;
}

void TTransportParts::SetOverflow(const QString &table, const QString &key) {
  overflowed_ = true;
  overflowTable_ = table;
  overflowKey_ = key;
}

void TTransportParts::SetBlockRows(int rows) {
  if (blockStart_ >= 0) patches_.push_back({blockStart_ + kCountOffset, rows - 1});
}

bool TTransportParts::CutBlock(int rows, QString &error) {
  // A block none of whose rows is here goes whole into the next file.
  if (rows > 0) patches_.push_back({blockStart_ + kCountOffset, rows - 1});
  if (!closePart(rows > 0 ? -1 : blockStart_, false, error)) return false;
  return openPart(error);
}

bool TTransportParts::MoveUnit(QString &error) {
  overflowed_ = false;
  if (!closePart(unitStart_, false, error)) return false;
  return openPart(error);
}

// Cuts the working file back to truncateAt (when not -1) and writes the
// counts of its patches there, as intToStr10 writes a block's count.
bool TTransportParts::rewrite(qint64 truncateAt) const {
  QFile f(working_);
  if (!f.open(QIODevice::ReadWrite) || (truncateAt >= 0 && !f.resize(truncateAt))) return false;
  for (const Patch &patch : patches_) {
    if (truncateAt >= 0 && patch.at >= truncateAt) continue;
    const QByteArray digits = countDigits(patch.count);
    if (!f.seek(patch.at) || f.write(digits) != digits.size()) return false;
  }
  return f.flush();
}

// Whether the deflate stream made while the file was written takes the
// counts rewritten in it: those in the file's first piece it does, and a
// file cut back it does not.
bool TTransportParts::streamTakesPatches(qint64 truncateAt) {
  if (truncateAt >= 0) return false;
  for (const Patch &patch : patches_)
    if (!deflate_->Rewrite(patch.at, countDigits(patch.count))) return false;
  return true;
}

// Closes the open file, cut back or with counts rewritten where needed,
// and delivers it under its part's name; the last file of the line, or
// one that another follows.
bool TTransportParts::closePart(qint64 truncateAt, bool last, QString &error) {
  const QString shown = ShownName();
  const bool closed = file_->Close();
  const QString unclosed = file_->SystemErrorText();
  file_.reset();
  // A file changed after it was written, where its stream cannot follow,
  // is packed from what it holds.
  const bool changed = truncateAt >= 0 || !patches_.empty();
  const bool streamValid = closed && streamTakesPatches(truncateAt);
  errno = 0;
  const bool whole = closed && (!changed || rewrite(truncateAt));
  patches_.clear();
  if (!whole) {
    // Why, as the system says it: the write or close that failed, else the
    // rewrite.
    error = transportFileNotWritten(shown, closed || unclosed.isEmpty() ? lastSystemErrorText() : unclosed);
    return false;
  }
  if (!last) cut_ = true;  // from now on every file of the line carries its number
  return deliver(partName(part_), streamValid, error);
}

bool TTransportParts::deliver(const QString &finalName, bool streamValid, QString &error) {
  QString delivered = working_;
  errno = 0;
  const bool moved = moveFromTempPath(delivered, requested_);
  if (moved && requested_ != finalName && !renameFile(requested_, finalName)) delivered.clear();
  else if (moved) delivered = finalName;
  const QString shown = shown_ ? shown_(finalName) : finalName;
  if (!moved || delivered.isEmpty()) {
    error = transportFileNotCreated(shown) + QStringLiteral(": ") + lastSystemErrorText();
    return false;
  }
  // The working copy in the temporary folder goes once it is delivered.
  if (working_ != delivered && working_ != requested_) QFile::remove(working_);
  working_.clear();
  requested_.clear();
  delivered_ << delivered;
  // Kept before the sidecar is written, which then takes the MD5 summed
  // while the file was written instead of reading the file again.
  if (streamValid) keepDeflatedStream(delivered, std::move(deflate_));
  deflate_.reset();
  faultPoint("export-sidecar");
  QString reason;
  if (!writeMd5File(delivered, &reason)) {
    error = QStringLiteral("Prüfsummen-Datei ") + md5FileName(shown) +
            QStringLiteral(" konnte nicht geschrieben werden: ") + reason;
    return false;
  }
  faultPoint("export-done");
  names_ << QFileInfo(delivered).fileName();
  return true;
}

bool TTransportParts::Finish(QString &error) {
  if (!file_) return false;
  if (!closePart(-1, true, error)) return false;
  finished_ = true;
  return true;
}

QString transportBoundText(qint64 bytes) {
  if (bytes % (qint64(1) << 20) == 0) return QString::number(bytes >> 20) + QStringLiteral(" MB");
  return QString::number(bytes) + QStringLiteral(" Bytes");
}

QString transportFileNotCreated(const QString &file) {
  return protocolText(u"Datei %1 konnte nicht erstellt werden", file);
}

QString transportFileNotWritten(const QString &file, const QString &reason) {
  return protocolText(u"Datei %1 konnte nicht vollständig geschrieben werden: %2", file,
                      reason.isEmpty() ? systemErrorText(EIO) : reason);
}
